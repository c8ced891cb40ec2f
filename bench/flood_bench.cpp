// End-to-end flood: the client's own session objects and windows (as the start routine builds
// them, on the offscreen platform or a real display) log in to a scripted loopback server in a
// child process, which opens one room and floods it with N room lines, at full speed or paced.
// After the last line the server half-closes; the client's close marks the end, as lines are
// handled in order. Reports lines per CPU-second of the client, wall time, RSS after login,
// peak RSS and KB per kept line; with --idle it first measures the client at rest.
//
//   bench_flood [--lines N] [--rate LINES_PER_S] [--idle SECONDS [--minimise 1] [--still 1]]
#include "app/appstate.h"
#include "session/windowregistry.h"
#include "conversation/frmchannel.h"
#include "conversation/transcript.h"
#include "mainwindow/desktopwindows.h"
#include "mainwindow/statuspanel.h"
#include "platform/widgetservices.h"
#include "protocol/clsquorvix.h"
#include "loginwindow/frmlogin.h"
#include "session/frmruvadov.h"
#include "session/logincontroller.h"
#include "platform/webenginestart.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr const char* kRoom = "Flut";

struct Options {
    int lines = 100000;
    int rate = 0;  // lines per second; 0 = as fast as the socket takes them
    int idleSeconds = 0;
    int xServerPid = 0;      // its CPU time counts into the idle figure
    bool minimised = false;  // the frame minimised while idle
    bool still = false;      // the status panel stopped by a click before the idle figure
};

Options parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (key == "--lines") o.lines = value > 0 ? value : o.lines;
        if (key == "--rate") o.rate = value > 0 ? value : 0;
        if (key == "--idle") o.idleSeconds = value > 0 ? value : 0;
        if (key == "--xserver-pid") o.xServerPid = value > 0 ? value : 0;
        if (key == "--minimise") o.minimised = value > 0;
        if (key == "--still") o.still = value > 0;
    }
    return o;
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// CPU seconds another process has used (the X server), 0 when unknown.
double processCpuSeconds(int pid) {
    if (pid <= 0) return 0;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = stat.readAll().split(')').value(1).split(' ');
    // After the name: state is field 1, utime 12 and stime 13 (in clock ticks).
    return (fields.value(12).toDouble() + fields.value(13).toDouble()) / sysconf(_SC_CLK_TCK);
}

double rssMegabytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1048576.0);
}

// Bytes handed out by malloc and not yet freed.
double heapMegabytes() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / 1048576.0;
}

double peakRssMegabytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// Child processes of this one (web-engine helpers would show here).
int childProcesses() {
    int count = 0;
    const QString self = QString::number(getpid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QList<QByteArray> fields = stat.readAll().split(')').value(1).split(' ');
        if (fields.value(2) == self.toLatin1()) ++count;
    }
    return count;
}

// ---- The scripted server (child process) ----

std::string floodLine(int i) {
    static const char* const nicks[] = {"J\xfcrgen", "anna_b", "Bob",   "xXdarkXx",
                                        "M\xfcller", "Kiki",   "op_tom"};
    // About 100 characters of talk, so that a wire line is about 125 bytes.
    static const char* const talk[] = {
        "hallo zusammen, wie geht es euch heute? Bei uns regnet es schon den ganzen Tag, und ihr "
        "habt Sonne?",
        "schaut mal hier http://www.example.de/forum/thread.php?id=4711, echt witzig, vor allem "
        "der letzte Teil",
        "/me holt sich einen Kaffee und setzt sich wieder an den Rechner, gleich geht es mit dem "
        "Spiel weiter",
        "ja genau  das meine ich auch {nicht} wirklich \\o/ aber lassen wir das, sonst streiten "
        "wir uns wieder",
        "Gr\xfc\xdf"
        "e aus K\xf6ln an alle \xc4pfel und \xd6"
        "fen, heute Abend gibt es hier Reibekuchen mit Apfelmus und K\xf6lsch",
        "lol, das war jetzt wirklich der beste Witz des ganzen Abends, ich kann nicht mehr vor "
        "Lachen, echt nicht",
        "wer kommt morgen mit ins Kino? Treffpunkt 20 Uhr am Bahnhof, Karten habe ich schon f\xfcr "
        "sechs Leute",
    };
    return std::string("*") + kRoom + "#G#" + nicks[i % 7] + '#' + talk[(i / 7) % 7] + ' ' +
           std::to_string(i) + '\n';
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool writeAll(int fd, const std::string& s) {
    return writeAll(fd, s.data(), s.size());
}

void flood(int peer, const std::string& all, const std::vector<size_t>& ends, int rate) {
    if (rate <= 0) {
        writeAll(peer, all);
        return;
    }
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    size_t sent = 0;
    while (sent < ends.size()) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        const size_t due = std::min(ends.size(), static_cast<size_t>(elapsed * rate) + 1);
        if (due > sent) {
            const size_t from = sent == 0 ? 0 : ends[sent - 1];
            writeAll(peer, all.data() + from, ends[due - 1] - from);
            sent = due;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Serves one client: handshake, one room, then the flood on the parent's word. Writes the wall
// time from the first flood line to the client's close to `report`.
[[noreturn]] void runServer(int listener, int go, int report, const Options& o) {
    std::string all;
    std::vector<size_t> ends;
    for (int i = 0; i < o.lines; ++i) {
        all += floodLine(i);
        ends.push_back(all.size());
    }
    const int peer = ::accept(listener, nullptr, nullptr);
    if (peer < 0) _exit(1);
    writeAll(peer, std::string("&\n@1000\n]bench#x#1\n1") + kRoom + "#x#1#0xbench\n");
    char byte = 0;
    if (::read(go, &byte, 1) != 1) _exit(1);
    const auto start = std::chrono::steady_clock::now();
    flood(peer, all, ends, o.rate);
    ::shutdown(peer, SHUT_WR);
    char sink[65536];
    while (::read(peer, sink, sizeof sink) > 0) {
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    writeAll(report, reinterpret_cast<const char*>(&wall), sizeof wall);
    _exit(0);
}

int listenLoopback(quint16* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::listen(fd, 1) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        return -1;
    }
    *port = ntohs(addr.sin_port);
    return fd;
}

// ---- The client side ----

struct Figures {
    double rssAfterLogin = 0;
    int helpersAfterLogin = 0;
    double idleCpu = 0;
    double idleXServerCpu = 0;
    double cpuStart = 0;
    double rssBeforeFlood = 0;
    double rssAtEnd = 0;
    double heapBeforeFlood = 0;
    double heapAtEnd = 0;
    double cpuEnd = 0;
    qint64 transcriptBytes = 0;
    int linesKept = 0;
    size_t storeBytes = 0;
};

qint64 logBytes(const QString& folder) {
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

void printFigures(const Options& o, const Figures& f, double wall) {
    const double cpu = f.cpuEnd - f.cpuStart;
    std::printf(
        "flood, whole program (%s): %d room lines, %s\n",
        qPrintable(QGuiApplication::platformName()), o.lines,
        o.rate > 0 ? qPrintable(QStringLiteral("paced at %1 lines/s").arg(o.rate)) : "max rate");
    std::printf("  RSS after login, one room open: %.1f MB; child processes: %d\n", f.rssAfterLogin,
                f.helpersAfterLogin);
    if (o.idleSeconds > 0) {
        std::printf("  idle, logged in, %d s%s: %.2f %% of a CPU (client), %.2f %% (X server)\n",
                    o.idleSeconds,
                    o.minimised ? ", frame minimised"
                    : o.still   ? ", status panel stopped"
                                : "",
                    100.0 * f.idleCpu / o.idleSeconds, 100.0 * f.idleXServerCpu / o.idleSeconds);
    }
    std::printf("  wall time, first line to client close: %.2f s\n", wall);
    std::printf("  client CPU: %.2f s = %.0f lines per CPU-second\n", cpu, o.lines / cpu);
    double wireBytes = 0;
    for (int i = 0; i < o.lines; ++i) wireBytes += double(floodLine(i).size());
    const double perLine = (f.rssAtEnd - f.rssBeforeFlood) * 1048576.0 / o.lines;
    std::printf("  RSS before flood %.1f MB, after %.1f MB, peak %.1f MB: %.3f KB per kept line\n",
                f.rssBeforeFlood, f.rssAtEnd, peakRssMegabytes(), perLine / 1024.0);
    std::printf(
        "  a wire line is %.0f bytes; a kept line costs %.2f times that (%.0f bytes of "
        "RSS, %.0f of them on the heap)\n",
        wireBytes / o.lines, perLine / (wireBytes / o.lines), perLine,
        (f.heapAtEnd - f.heapBeforeFlood) * 1048576.0 / o.lines);
    std::printf(
        "  lines in the room's transcript: %d, kept in %.0f bytes each; transcript "
        "file: %.1f MB\n",
        f.linesKept, f.linesKept ? double(f.storeBytes) / f.linesKept : 0.0,
        f.transcriptBytes / 1e6);
}

// As a user's click on the status panel does.
void stopStatusPanel(QWidget* frame) {
    auto* panel = frame->findChild<StatusPanel*>();
    if (!panel) return;
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, panel->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, panel->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &press);
    QCoreApplication::sendEvent(panel, &release);
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    quint16 port = 0;
    const int listener = listenLoopback(&port);
    int go[2];
    int report[2];
    if (listener < 0 || ::pipe(go) != 0 || ::pipe(report) != 0) {
        std::fprintf(stderr, "bench_flood: no loopback socket\n");
        return 1;
    }
    const pid_t server = ::fork();
    if (server == 0) {
        runServer(listener, go[0], report[1], options);
    }
    ::close(listener);

    QTemporaryDir home;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        qputenv(name, home.filePath(QString::fromLatin1(name)).toLocal8Bit());
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    PrepareWebEngine();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    WidgetServices services;
    App().Services = &services;
    App().ProgramFolder = home.path();
    QDir(home.path()).mkpath(QStringLiteral("logs/channels"));

    auto ruvadov = std::make_unique<frmRuvadov>();
    clsQuorvix* client = ruvadov->Quorvix();
    Figures figures;
    // Connected before the router's handler: the lines are measured while still kept.
    QObject::connect(client, &clsQuorvix::ConnectionError, [&figures, &ruvadov] {
        IChannelWindow* room =
            ruvadov->registry().getChannelWindow(QString::fromLatin1(kRoom), false);
        if (auto* window = dynamic_cast<frmChannel*>(room)) {
            figures.linesKept = window->transcript()->lineCount();
            figures.storeBytes = window->transcript()->lines().memoryUse();
            // Measured with the transcript saved, as it is after every autosave.
            window->AutoSaveLog();
        }
        figures.rssAtEnd = rssMegabytes();
        figures.heapAtEnd = heapMegabytes();
        QTimer::singleShot(0, [&figures] {
            figures.cpuEnd = cpuSeconds();
            QCoreApplication::quit();
        });
    });
    auto windows =
        std::make_unique<DesktopWindows>(ruvadov->session(), DesktopWindows::DesktopWebViews());
    auto login = std::make_unique<LoginController>(client);
    ruvadov->attachWindows(windows.get(), login.get());
    auto loginWindow = std::make_unique<frmLogin>(login.get());
    login->Load();
    login->setServers({ServerEntry{QStringLiteral("Bench"), QStringLiteral("127.0.0.1"), port}});
    login->showWindow();
    login->nickNameEdited(QStringLiteral("bench"));
    login->serverChosen(0);
    login->OKClicked();

    // Once the room's window is there, settle, measure at rest, then start the flood.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!ruvadov->registry().getChannelWindow(QString::fromLatin1(kRoom), false)) return;
        poll.stop();
        QTimer::singleShot(1000, [&] {
            if (options.minimised) {
                windows->main()->showMinimized();
            }
            if (options.still) {
                stopStatusPanel(windows->main());
            }
            figures.rssAfterLogin = rssMegabytes();
            figures.helpersAfterLogin = childProcesses() - 1;  // the server is ours too
            const double idleStart = cpuSeconds();
            const double xStart = processCpuSeconds(options.xServerPid);
            QTimer::singleShot(options.idleSeconds * 1000, [&, idleStart, xStart] {
                figures.idleCpu = cpuSeconds() - idleStart;
                figures.idleXServerCpu = processCpuSeconds(options.xServerPid) - xStart;
                if (options.minimised) {
                    windows->main()->showNormal();
                }
                figures.rssBeforeFlood = rssMegabytes();
                figures.heapBeforeFlood = heapMegabytes();
                figures.cpuStart = cpuSeconds();
                const char byte = 'g';
                writeAll(go[1], &byte, 1);
            });
        });
    });
    poll.start(20);
    QApplication::exec();

    double wall = 0;
    if (::read(report[0], &wall, sizeof wall) != sizeof wall) wall = -1;
    ::waitpid(server, nullptr, 0);
    figures.transcriptBytes = logBytes(home.filePath(QStringLiteral("logs")));
    printFigures(options, figures, wall);
    return 0;
}
