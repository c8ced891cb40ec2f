// Lines per second through the whole receive path: bytes arriving on the socket, framing,
// Windows-1252 decoding, parsing and one connected slot per event.
#include "protocol/clsquorvix.h"
#include "support/fakechatsocket.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

int g_events = 0;

void connectNoOps(clsQuorvix* c) {
    using S = const QString&;
    // One slot for every event, as the session router has.
    QObject::connect(c, &clsQuorvix::EventReceived, c, [](const ServerMessage&) { ++g_events; });
    QObject::connect(c, &clsQuorvix::DataReceived, c, [](S) {});
}

// What a busy room looks like on the wire.
QByteArray mixedTraffic(int lines) {
    static const char* const kinds[] = {
        "*Lobby#G#anna#Hallo zusammen, wie geht's? Schaut mal auf http://example.org/x\n",
        "*Lobby#G#J\xf6rg#Gr\xfc\xdf"
        "e aus K\xf6ln #1 und noch ein bisschen mehr Text\n",
        "*Technik#G#bob#Hat jemand Erfahrung mit Qt 6 und WebEngine?\n",
        "+Lobby#a#newcomer\n",
        "+Lobby#A#leaver\n",
        "-carl#G#Hi, kurze Frage zu morgen\n",
        "*Lobby#o#anna#op#3\n",
        "s1234\n",
        "Jp\n",
        ":banna\n",
        "-bob#k#w#1.2.3.4#120000#VelmoraQX#0#1#0#0#0#Lobby#Technik\n",
        "1Lobby#0#3#30anna#21bob#00carl#\n",
    };
    constexpr int kindCount = sizeof kinds / sizeof kinds[0];
    QByteArray out;
    for (int i = 0; i < lines; ++i) {
        // Weighted towards talk, as real traffic is.
        const int k = (i % 10 < 6) ? i % 3 : 3 + (i * 7) % (kindCount - 3);
        out.append(kinds[k]);
    }
    return out;
}

void BM_ReceivePath(benchmark::State& state) {
    constexpr int kLines = 20000;
    const QByteArray traffic = mixedTraffic(kLines);
    // Socket reads arrive in chunks that cut lines anywhere.
    constexpr qsizetype kChunk = 16 * 1024;
    FakeChatSocket socket;
    clsQuorvix client(&socket);
    connectNoOps(&client);
    client.Login(QStringLiteral("h"), 1, QStringLiteral("me"), QString());
    socket.acceptConnection();
    for (auto _ : state) {
        for (qsizetype pos = 0; pos < traffic.size(); pos += kChunk) {
            socket.serverSend(traffic.mid(pos, kChunk));
        }
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    state.counters["lines_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kLines), benchmark::Counter::kIsRate);
    benchmark::DoNotOptimize(g_events);
}
BENCHMARK(BM_ReceivePath)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
