// Transcript appends up to 100,000 lines (the rate must stay flat as the transcript grows), the
// heap bytes a kept line costs, one RTF save of a 100,000-line transcript, the highlight check
// of a room line, and 2,000 users joining a user list.
#include "conversation/ctluserlist.h"
#include "conversation/highlightrules.h"
#include "conversation/logsaver.h"
#include "conversation/transcript.h"
#include "conversation/transcriptview.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include <malloc.h>
#include <functional>

namespace {

constexpr int kLines = 100000;
constexpr int kWindow = 10000;

const QStringList kNicks = {"Jürgen", "anna_b", "Bob", "xXdarkXx", "Müller", "Kiki", "op_tom"};
const QStringList kTalk = {
    "hallo zusammen, wie geht es euch heute?",
    "schaut mal hier http://www.example.de/forum/thread.php?id=4711, echt witzig",
    "/me holt sich einen Kaffee",
    "ja genau  das meine ich auch {nicht} wirklich \\o/",
    "kennt jemand https://kestrano.example/hilfe oder ftp://files.example/x.zip ?",
    "Grüße aus Köln an alle Äpfel und Öfen",
    "lol",
    "wer kommt morgen mit ins Kino? Treffpunkt 20 Uhr am Bahnhof",
};

// A realistic mix: mostly talk, some with links, actions, joins and leaves, notices, an
// occasional important message and level change.
void appendMixedLine(Transcript& t, int i) {
    const QString& nick = kNicks.at(i % kNicks.size());
    switch (i % 20) {
        case 0: t.AddJoinMessage(nick, QStringLiteral("Plauderecke")); break;
        case 1: t.AddLeaveMessage(nick, QStringLiteral("Plauderecke")); break;
        case 2:
            t.AddWarningMessage(QStringLiteral("Flood-Schutz: bitte langsamer schreiben"));
            break;
        case 3:
            if (i % 200 == 3) {
                t.AddImportantMessage(QStringLiteral("Admin"),
                                      QStringLiteral("Wartung heute Nacht, Infos: http://x.de/w"));
            } else {
                t.AddLevelChangeMessage(nick, QStringLiteral("op_tom"), 0, 1 + i % 9);
            }
            break;
        default: t.AddUserMessage(nick, kTalk.at(i % kTalk.size()));
    }
}

void printOnce(bool& printed, const char* format, double a, double b = 0) {
    if (!printed) {
        std::printf(format, a, b);
        std::fflush(stdout);
        printed = true;
    }
}

void BM_TranscriptAppend(benchmark::State& state) {
    static bool printed = false;
    QList<double> rates;  // lines per second in each window of 10,000 lines
    for (auto _ : state) {
        rates.clear();
        Transcript t;
        QElapsedTimer timer;
        timer.start();
        qint64 windowStart = 0;
        for (int i = 0; i < kLines; ++i) {
            appendMixedLine(t, i);
            if ((i + 1) % kWindow == 0) {
                const qint64 now = timer.nsecsElapsed();
                rates.append(kWindow / ((now - windowStart) / 1e9));
                windowStart = now;
            }
        }
        benchmark::DoNotOptimize(t.lineCount());
    }
    state.counters["first_10k_lines_per_s"] = rates.first();
    state.counters["last_10k_lines_per_s"] = rates.last();
    if (!printed) {
        std::printf(
            "transcript appends: first 10,000 lines %.0f lines/s, last 10,000 %.0f lines/s\n",
            rates.first(), rates.last());
        std::printf("  every 10,000 lines:");
        for (const double r : rates) {
            std::printf(" %.0f", r);
        }
        std::printf("\n");
        printed = true;
    }
}
BENCHMARK(BM_TranscriptAppend)->Unit(benchmark::kMillisecond)->Iterations(1);

// What a kept room line costs on the heap against its own bytes (one byte a character on the
// wire and in the saved logs): 100,000 talk lines of about 125 characters, measured after the
// log was saved, as it is after every autosave (until then the new lines' RTF waits in memory).
size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_BytesPerKeptLine(benchmark::State& state) {
    static bool printed = false;
    const QString filler = QStringLiteral(
        "das ist eine ganz normale Zeile im Raum, wie sie den ganzen Abend lang kommt, mit "
        "ein paar Worten mehr, damit sie lang genug wird");
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("Raum.rtf"));
    for (auto _ : state) {
        auto t = std::make_unique<Transcript>();
        t->AddUserMessage(QStringLiteral("anna"), QStringLiteral("warm"));
        t->saveLog(log);
        qint64 ownBytes = 0;
        const size_t before = heapInUse();
        for (int i = 0; i < kLines; ++i) {
            const QString& nick = kNicks.at(i % kNicks.size());
            const QString text = filler.left(100 + i % 20) + QString::number(i);
            ownBytes += nick.size() + 2 + text.size();
            t->AddUserMessage(nick, text);
        }
        t->saveLog(log);
        const size_t after = heapInUse();
        const double perLine = double(after - before) / kLines;
        const double ownPerLine = double(ownBytes) / kLines;
        state.counters["bytes_per_line"] = perLine;
        state.counters["own_bytes_per_line"] = ownPerLine;
        state.counters["ratio"] = perLine / ownPerLine;
        printOnce(printed, "kept line: %.0f bytes on the heap for %.0f bytes of text\n", perLine,
                  ownPerLine);
    }
}
BENCHMARK(BM_BytesPerKeptLine)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same with the transcript shown in its view, which lays out every new line and follows it.
void BM_TranscriptAppendShown(benchmark::State& state) {
    static bool printed = false;
    constexpr int kShownLines = 20000;
    constexpr int kShownWindow = 2000;
    double firstRate = 0;
    double lastRate = 0;
    for (auto _ : state) {
        Transcript t;
        TranscriptView view(&t);
        view.resize(600, 400);
        view.show();
        QElapsedTimer timer;
        timer.start();
        qint64 lastStart = 0;
        for (int i = 0; i < kShownLines; ++i) {
            if (i == kShownWindow) {
                firstRate = kShownWindow / (timer.nsecsElapsed() / 1e9);
            }
            if (i == kShownLines - kShownWindow) {
                lastStart = timer.nsecsElapsed();
            }
            appendMixedLine(t, i);
            if (i % 50 == 0) {
                QCoreApplication::processEvents();
            }
        }
        lastRate = kShownWindow / ((timer.nsecsElapsed() - lastStart) / 1e9);
    }
    state.counters["first_2k_lines_per_s"] = firstRate;
    state.counters["last_2k_lines_per_s"] = lastRate;
    printOnce(
        printed,
        "shown transcript (20,000 lines): first 2,000 %.0f lines/s, last 2,000 %.0f lines/s\n",
        firstRate, lastRate);
}
BENCHMARK(BM_TranscriptAppendShown)->Unit(benchmark::kMillisecond)->Iterations(1);

double rssKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

double millisecondsOf(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// A transcript of a million lines in its view: what a line costs in memory, and what paging
// back through it, jumping to its start, selecting and copying it all, and a burst of new lines
// cost the window's thread. Slow spots would show as time growing with the transcript.
void BM_ViewMillionLines(benchmark::State& state) {
    constexpr int kMillion = 1000000;
    for (auto _ : state) {
        const double before = rssKilobytes();
        Transcript t;
        for (int i = 0; i < kMillion; ++i) {
            appendMixedLine(t, i);
        }
        const double perLine = (rssKilobytes() - before) / kMillion;
        TranscriptView view(&t);
        view.resize(800, 600);
        view.show();
        QCoreApplication::processEvents();
        QScrollBar* bar = view.verticalScrollBar();
        const int pages = 200;
        const double pageMs = millisecondsOf([&] {
                                  for (int i = 0; i < pages; ++i) {
                                      bar->setValue(bar->value() - bar->pageStep());
                                      view.viewport()->repaint();
                                  }
                              }) /
                              pages;
        const double jumpMs = millisecondsOf([&] {
                                  bar->setValue(0);
                                  view.viewport()->repaint();
                                  bar->setValue(bar->maximum() / 2);
                                  view.viewport()->repaint();
                              }) /
                              2;
        QString copied;
        const double copyMs = millisecondsOf([&] {
            view.selectAll();
            copied = view.selectedText();
            view.copy();
        });
        const double burstMs = millisecondsOf([&] {
            for (int i = 0; i < 100; ++i) {
                appendMixedLine(t, i);
            }
            QCoreApplication::processEvents();
            view.viewport()->repaint();
        });
        state.counters["kb_per_line"] = perLine;
        state.counters["ms_per_page"] = pageMs;
        std::printf(
            "view of 1,000,000 lines: %.3f KB per line; page back %.2f ms, jump %.2f ms, select "
            "all and copy (%.0f MB of text) %.0f ms, a burst of 100 new lines %.2f ms; %d lines "
            "laid out\n",
            perLine, pageMs, jumpMs, copied.size() * 2 / 1e6, copyMs, burstMs,
            view.laidOutLineCount());
    }
}
BENCHMARK(BM_ViewMillionLines)->Unit(benchmark::kMillisecond)->Iterations(1);

// The first save writes the whole transcript; each later one (after one more line) only what
// is new, the rest being copied from the previous file. The window's part of a save is the
// RTF of the new lines; the disk work runs on the saver's thread.
void BM_RtfSave100k(benchmark::State& state) {
    static bool printed = false;
    // A saver of the bench's own, fed as the transcript feeds its own, so that the disk work can
    // be waited for.
    Transcript t;
    LogSaver saver;
    QObject::connect(&t, &Transcript::lineAppended, [&] { saver.lineAppended(t.lines()); });
    for (int i = 0; i < kLines; ++i) {
        appendMixedLine(t, i);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("1.1.2024-0.0.0.rtf"));
    double firstWindow = -1;
    double laterWindow = 0;
    double laterTotal = 0;
    for (auto _ : state) {
        appendMixedLine(t, kLines);
        QElapsedTimer timer;
        timer.start();
        saver.saveInBackground(t.lines(), t.lineCount(), path);
        const double window = timer.nsecsElapsed() / 1e9;
        saver.waitForSaves();
        if (firstWindow < 0) {
            firstWindow = window;
        } else {
            laterWindow = window;
            laterTotal = timer.nsecsElapsed() / 1e9;
        }
    }
    state.counters["megabytes"] = static_cast<double>(QFileInfo(path).size()) / 1e6;
    state.counters["window_s_first_save"] = firstWindow;
    state.counters["window_s_later_save"] = laterWindow;
    state.counters["total_s_later_save"] = laterTotal;
    if (!printed) {
        printed = true;
        std::printf(
            "RTF save of 100,000 lines, time on the window's thread: first save %.4f s, "
            "later ones %.5f s (with the disk work %.3f s)\n",
            firstWindow, laterWindow, laterTotal);
    }
}
BENCHMARK(BM_RtfSave100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every room line is checked against the highlight words: the own nickname and two more, in
// lines of talk that mostly do not contain them.
void BM_HighlightCheck(benchmark::State& state) {
    HighlightRules rules;
    rules.setWords({QStringLiteral("bench"), QStringLiteral("Kuchen"), QStringLiteral("Größe")});
    QStringList lines;
    for (int i = 0; i < 64; ++i) {
        lines.append(kTalk.at(i % kTalk.size()) + QStringLiteral(" und noch etwas mehr Text, "
                                                                 "damit die Zeile lang wird"));
    }
    lines[7] += QStringLiteral(" BENCH!");
    qint64 hits = 0;
    qint64 checked = 0;
    for (auto _ : state) {
        for (const QString& line : lines) {
            hits += rules.matches(line) ? 1 : 0;
        }
        checked += lines.size();
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(checked);
}
BENCHMARK(BM_HighlightCheck);

QStringList joiningUsers() {
    QStringList users;
    for (int i = 0; i < 2000; ++i) {
        // Random-looking order and mixed case, as a room's user list arrives.
        users.append(QStringLiteral("%1user%2").arg(i % 2 ? "X" : "a").arg((i * 7919) % 2000));
    }
    return users;
}

void BM_AddUser2000(benchmark::State& state) {
    static bool printed = false;
    const QStringList users = joiningUsers();
    double seconds = 0;
    for (auto _ : state) {
        ctlUserList list;
        list.resize(150, 400);
        QElapsedTimer timer;
        timer.start();
        for (const QString& u : users) {
            list.AddUser(u, 0);
        }
        seconds = timer.nsecsElapsed() / 1e9;
        benchmark::DoNotOptimize(list.model().count());
    }
    state.counters["seconds_for_2000"] = seconds;
    printOnce(printed, "2,000 AddUser calls on the user list: %.4f s\n", seconds);
}
BENCHMARK(BM_AddUser2000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
