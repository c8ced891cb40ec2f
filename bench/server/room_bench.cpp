// Room messages delivered per second by quorvixd to the 100 members of one room. Server and
// clients share this process and its event loop, so the figure includes reading the lines on
// the client side: it is a lower bound for the server alone.
#include "buildsettings.h"
#include "chatserver.h"
#include "credentials.h"
#include "store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Sets the room's capacity, the number of logins and the factor for deliveries, so the three
// cannot drift apart.
constexpr int kMembers = 100;
constexpr int kLinesPerBatch = 50;
const QByteArray kRoom = "Bench";

// Turns the event loop that server and members share until done() holds or the time is up. The
// condition is tested before the clock, so one that already holds succeeds without waiting.
// Neither side advances while other code blocks, so each wait has to go through here.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
    QElapsedTimer clock;
    clock.start();
    QTimer wakeUp;  // so that the time-out is seen even when nothing arrives
    wakeUp.start(100);
    while (!done()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A member that only counts the talk lines it receives.
struct Member {
    QTcpSocket socket;
    // Keeps the start of a line that a read cut off until a later read brings its line feed.
    QByteArray pending;
    // Never reset between batches, so it has to be compared with a running total.
    long long talkLines = 0;
    QList<QByteArray> handshake;

    void onRead() {
        pending += socket.readAll();
        qsizetype lf;
        while ((lf = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(lf);
            pending.remove(0, lf + 1);
            if (line.startsWith("*" + kRoom + "#G#")) {
                ++talkLines;
            } else {
                handshake << line;
            }
        }
    }
    // Takes queued lines up to and including the first match: those before it are lost, those
    // after it stay for the next step.
    bool waitFor(const QByteArray& prefix) {
        return pumpUntil([&] {
            while (!handshake.isEmpty()) {
                if (handshake.takeFirst().startsWith(prefix)) {
                    return true;
                }
            }
            return false;
        });
    }
    void send(const QByteArray& line) { socket.write(line + '\n'); }
};

// Walks one member through greeting, nickname, challenge and room entry, each step waiting for the
// line that permits the next.
bool login(Member& m, quint16 port, const QByteArray& nick) {
    QObject::connect(&m.socket, &QTcpSocket::readyRead, [&m] { m.onRead(); });
    m.socket.connectToHost(QHostAddress::LocalHost, port);
    if (!m.waitFor("&")) return false;
    m.send("]" + nick);
    if (!pumpUntil([&] { return !m.handshake.isEmpty(); })) return false;
    // Whatever line follows the greeting is taken as the challenge; mid(1) below drops its code
    // character.
    const QByteArray challenge = m.handshake.takeFirst();
    const double q = std::fabs(challenge.mid(1).toDouble()) /
                     (double(nick.size()) * buildsettings::kChallengeMultiplier);
    // The fraction has to go before the exclusive-or, which works on integers only.
    const auto answer = static_cast<qint64>(std::floor(q)) ^ buildsettings::kChallengeMask;
    m.send(">" + QByteArray::number(buildsettings::kChallengeMultiplier) + "#" +
           QByteArray::number(answer));
    if (!m.waitFor(":a")) return false;
    m.send("+" + kRoom + "#a");
    return m.waitFor("2" + kRoom + "#");
}

void RoomTalkDelivery(benchmark::State& state) {
    QTemporaryDir dir;
    Store store;
    store.open(dir.filePath(QStringLiteral("bench.sqlite")));
    ServerConfig config;
    config.floodLinesPerSecond = 1000000;
    config.roomCapacity = kMembers;
    ChatServer server(config, &store);
    // Port 0 lets the system pick a free port, which the members then connect to.
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    // The readyRead handler keeps a reference to its Member, so each one lives on the heap and
    // stays put when the vector grows.
    std::vector<std::unique_ptr<Member>> members;
    for (int i = 0; i < kMembers; ++i) {
        members.push_back(std::make_unique<Member>());
        if (!login(*members.back(), port, "Mitglied" + QByteArray::number(i))) {
            state.SkipWithError("login failed");
            return;
        }
    }
    Member& speaker = *members.front();
    long long expected = 0;
    for (auto _ : state) {
        for (int i = 0; i < kLinesPerBatch; ++i) {
            speaker.send("*" + kRoom + "#G#Nachricht Nummer " + QByteArray::number(i) +
                         " mit etwas Text, wie er im Chat vorkommt");
        }
        // A running total: 50 after the first batch, 100 after the second. The speaker is checked
        // too, so it must get its own lines back.
        expected += kLinesPerBatch;
        if (!pumpUntil([&] {
                for (const auto& m : members) {
                    if (m->talkLines < expected) return false;
                }
                return true;
            })) {
            state.SkipWithError("lines were lost");
            return;
        }
    }
    // One batch of 50 lines counts as 5000 deliveries.
    const double deliveries = double(expected) * kMembers;
    state.counters["deliveries_per_s"] =
        benchmark::Counter(deliveries, benchmark::Counter::kIsRate);
    state.counters["room_messages_per_s"] =
        benchmark::Counter(double(expected), benchmark::Counter::kIsRate);
}
// Wall-clock time is the base of the rates, since waiting in the event loop uses little processor
// time.
BENCHMARK(RoomTalkDelivery)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    credentials::initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
