#include "conversation/documentpieces.h"
#include "conversation/logsaver.h"
#include "conversation/rtfreader.h"
#include "conversation/rtfwriter.h"
#include "conversation/savedrtf.h"
#include "conversation/transcript.h"
#include "conversation/transcriptview.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Rounds of lines between saves: later rounds bring colours, styles and escapes the earlier
// ones did not have, so the tables grow between saves; one is a burst of thousands of lines.
const QList<std::function<void(Transcript&)>> kRounds = {
    [](Transcript& t) { t.AddUserMessage(QStringLiteral("bob"), QStringLiteral("eins")); },
    [](Transcript&) {},
    [](Transcript& t) {
        t.AddJoinMessage(QStringLiteral("anna"), QStringLiteral("Lobby"));
        t.AddUserMessage(QStringLiteral("anna"), QStringLiteral("/me winkt http://x.de/ä {}"));
    },
    [](Transcript& t) {
        t.AddImportantMessage(QStringLiteral("Admin"), QStringLiteral("Ω ✓ 😀 tab\there"));
        t.ShowBanlist(QStringLiteral("troll#admin#20021105134502\vx#y#20021105134502"));
        t.AddLevelChangeMessage(QStringLiteral("bob"), QStringLiteral("op"), 3, 0);
    },
    [](Transcript& t) { t.AddWarningMessage(QStringLiteral("\\rtf1 Flood")); },
    // A burst whose RTF fills several of the writer's pieces, between two saves.
    [](Transcript& t) {
        for (int i = 0; i < 4000; ++i) {
            t.AddUserMessage(QStringLiteral("flut%1").arg(i % 7),
                             QStringLiteral("Zeile %1 mit Grüßen {und} http://x.de/%1 ").arg(i) +
                                 QString(90 + i % 40, QLatin1Char('x')));
        }
    },
    [](Transcript& t) { t.AddUserMessage(QStringLiteral("bob"), QStringLiteral("danach")); },
};

// A transcript with a log saver of the test's own, fed and asked as the transcript feeds and
// asks its own, so that a test can wait for a write in the background before it looks at the
// file (the program only waits when the transcript goes). The line count is the revision: it
// changes whenever lines come.
struct LoggedTranscript {
    LoggedTranscript() {
        QObject::connect(&t, &Transcript::lineAppended, [this] { saver.lineAppended(t.lines()); });
    }
    bool save(const QString& path) { return saver.save(t.lines(), t.lineCount(), path); }
    void saveInBackgroundAndWait(const QString& path) {
        saver.saveInBackground(t.lines(), t.lineCount(), path);
        saver.waitForSaves();
    }

    Transcript t;
    LogSaver saver;
};

class SaveWay : public ::testing::TestWithParam<bool> {};

// Each save writes only what came since the last one; the file must still be exactly the RTF
// of the whole transcript, and read back to the same lines.
TEST_P(SaveWay, EverySaveHoldsTheWholeTranscript) {
    const bool background = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("1.1.2024-0.0.0.rtf"));
    LoggedTranscript logged;
    Transcript& t = logged.t;
    for (int round = 0; round < kRounds.size(); ++round) {
        kRounds.at(round)(t);
        if (background) {
            logged.saveInBackgroundAndWait(path);
        } else {
            ASSERT_TRUE(t.saveLog(path));
        }
        const QByteArray saved = fileBytes(path);
        EXPECT_EQ(saved, SavedRtf(t.lines())) << "round " << round;
        const RtfReadResult read = ReadRtf(saved);
        ASSERT_TRUE(read.ok) << read.error.toStdString();
        EXPECT_EQ(read.lines, StoreLines(t.lines())) << "round " << round;
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"1.1.2024-0.0.0.rtf"});
}

INSTANTIATE_TEST_SUITE_P(Ways, SaveWay, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? "Background" : "Now"; });

TEST(AppendingWriter, GrowingTranscriptMatchesAFreshWrite) {
    Transcript t;
    rtf::AppendingWriter writer;
    for (const auto& round : kRounds) {
        round(t);
        writer.update(t.lines());
        EXPECT_EQ(WholeFile(writer), SavedRtf(t.lines()));
    }
}

// An unchanged transcript is not written again (the marker survives); a new line, or another
// file, is.
TEST(SaveLog, NothingNewWritesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.rtf"));
    LoggedTranscript logged;
    Transcript& t = logged.t;
    t.AddUserMessage(QStringLiteral("bob"), QStringLiteral("eins"));
    ASSERT_TRUE(logged.save(path));
    writeBytes(path, "marker");
    ASSERT_TRUE(logged.save(path));
    logged.saveInBackgroundAndWait(path);
    EXPECT_EQ(fileBytes(path), QByteArray("marker"));

    const QString other = dir.filePath(QStringLiteral("b.rtf"));
    ASSERT_TRUE(logged.save(other));
    EXPECT_EQ(fileBytes(other), SavedRtf(t.lines()));

    t.AddUserMessage(QStringLiteral("bob"), QStringLiteral("zwei"));
    logged.saveInBackgroundAndWait(path);
    EXPECT_EQ(fileBytes(path), SavedRtf(t.lines()));
}

// The transcript itself knows whether anything came since its last save.
TEST(SaveLog, TranscriptWithNothingNewWritesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.rtf"));
    Transcript t;
    t.AddUserMessage(QStringLiteral("bob"), QStringLiteral("eins"));
    ASSERT_TRUE(t.saveLog(path));
    writeBytes(path, "marker");
    ASSERT_TRUE(t.saveLog(path));
    EXPECT_EQ(fileBytes(path), QByteArray("marker"));
    t.AddUserMessage(QStringLiteral("bob"), QStringLiteral("zwei"));
    ASSERT_TRUE(t.saveLog(path));
    EXPECT_EQ(fileBytes(path), SavedRtf(t.lines()));
}

// A write that failed in the background is tried again at the next save, new lines or not.
TEST(SaveLog, FailedBackgroundWriteIsRetried) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("later"));
    const QString path = folder + QStringLiteral("/x.rtf");
    LoggedTranscript logged;
    Transcript& t = logged.t;
    t.AddUserMessage(QStringLiteral("bob"), QStringLiteral("eins"));
    logged.saveInBackgroundAndWait(path);
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(QDir().mkpath(folder));
    logged.saveInBackgroundAndWait(path);
    EXPECT_EQ(fileBytes(path), SavedRtf(t.lines()));
}

// Earlier lines are copied from the previous file; when that file is gone (or another one is
// in its place) the transcript is written whole again, at once or at the next save.
TEST_P(SaveWay, LogFileReplacedBetweenSavesIsWrittenWholeAgain) {
    const bool background = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("x.rtf"));
    LoggedTranscript logged;
    Transcript& t = logged.t;
    const auto save = [&] {
        if (background) {
            logged.saveInBackgroundAndWait(path);
        } else {
            EXPECT_TRUE(t.saveLog(path));
        }
    };
    for (const QByteArray& replacement : {QByteArray(), QByteArray("fremd")}) {
        t.AddUserMessage(QStringLiteral("bob"), QStringLiteral("eins"));
        save();
        QFile::remove(path);
        if (!replacement.isEmpty()) {
            writeBytes(path, replacement);
        }
        t.AddUserMessage(QStringLiteral("bob"), QStringLiteral("zwei"));
        save();
        if (background) {
            save();  // the write that found no usable file is tried again, in whole
        }
        EXPECT_EQ(fileBytes(path), SavedRtf(t.lines())) << replacement.constData();
    }
}

// The transcript going away waits for a write still running, so the file is complete.
TEST(SaveLog, BackgroundWriteIsDoneWhenTheTranscriptIsGone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("x.rtf"));
    QByteArray expected;
    {
        Transcript t;
        for (int i = 0; i < 2000; ++i) {
            t.AddUserMessage(QStringLiteral("bob"), QStringLiteral("Zeile %1").arg(i));
        }
        expected = SavedRtf(t.lines());
        t.saveLogInBackground(path);
    }
    EXPECT_EQ(fileBytes(path), expected);
}

// Lines of one burst are followed once, when the event loop runs again: a shown view then lays
// them out and scrolls once. The text is complete at once all the same.
class BurstView : public TranscriptView {
public:
    using TranscriptView::followNewestLine;
    using TranscriptView::TranscriptView;
};

TEST(TranscriptBurst, LinesOfOneBurstAreFollowedOnce) {
    Transcript t;
    BurstView view(&t);
    for (int i = 0; i < 100; ++i) {
        t.AddWarningMessage(QStringLiteral("vorher"));
    }
    QCoreApplication::processEvents();
    const int before = view.caretPosition();
    ASSERT_EQ(before, t.characterCount() - 1);
    for (int i = 0; i < 20; ++i) {
        t.AddUserMessage(QStringLiteral("bob"), QStringLiteral("Zeile %1").arg(i));
    }
    EXPECT_EQ(view.caretPosition(), before);
    EXPECT_TRUE(t.lines().plainText().endsWith(QStringLiteral("bob: Zeile 19")));
    QCoreApplication::processEvents();
    EXPECT_EQ(view.caretPosition(), t.characterCount() - 1);

    t.AddWarningMessage(QStringLiteral("neu"));
    view.followNewestLine();
    EXPECT_EQ(view.caretPosition(), t.characterCount() - 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.caretPosition(), t.characterCount() - 1);
}

// A burst far longer than the transcript it started on is followed once it is over, and
// every line of it is there.
TEST(TranscriptBurst, LongBurstIntoShortTranscriptIsFollowedWhole) {
    Transcript t;
    BurstView view(&t);
    for (int i = 0; i < 5000; ++i) {
        t.AddUserMessage(QStringLiteral("bob"), QStringLiteral("Zeile %1").arg(i));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(view.caretPosition(), t.characterCount() - 1);
    EXPECT_EQ(t.lineCount(), 5000);
}

}  // namespace
