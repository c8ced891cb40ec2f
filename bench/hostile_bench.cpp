// A hostile server's flood of windows: the real session form, router, window factory and frame
// (offscreen, fake page views) take N word echoes and N whois answers for nicknames without a
// window, then one room line, which must reach its room. Reports the time the client needs
// for the whole flood; beyond a burst the windows stay closed.
#include "../tests/shell/fakewebview.h"
#include "app/appstate.h"
#include "mainwindow/desktopwindows.h"
#include "mainwindow/frmmain.h"
#include "protocol/clsquorvix.h"
#include "session/frmruvadov.h"
#include "session/logincontroller.h"
#include "support/fakechatsocket.h"
#include "support/recordingservices.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Session {
    explicit Session(const QString& folder) {
        App().ProgramFolder = folder;
        App().Services = &services;
        socket = new FakeChatSocket;
        ruvadov = std::make_unique<frmRuvadov>(socket);
        windows = std::make_unique<DesktopWindows>(
            ruvadov->session(),
            [](QWidget* parent, const QUrl&) -> IWebView* { return new FakeWebView(parent); });
        login = std::make_unique<LoginController>(ruvadov->Quorvix());
        ruvadov->attachWindows(windows.get(), login.get());
        login->Load();
        ruvadov->Quorvix()->Login(QStringLiteral("127.0.0.1"), 43985, QStringLiteral("me"),
                                  QString());
        socket->acceptConnection();
        socket->serverSendLine(QStringLiteral("&"));
        socket->serverSendLine(QStringLiteral("@1000"));
        socket->serverSendLine(QStringLiteral("]me#x#1"));
        socket->serverSendLine(QStringLiteral("1Treff#x#1#0xme"));
    }
    ~Session() {
        windows.reset();
        login.reset();
        ruvadov.reset();
        App().Services = nullptr;
    }

    RecordingServices services;
    FakeChatSocket* socket = nullptr;  // owned by the session form
    std::unique_ptr<frmRuvadov> ruvadov;
    std::unique_ptr<DesktopWindows> windows;
    std::unique_ptr<LoginController> login;
};

void BM_WindowFlood(benchmark::State& state) {
    const int n = int(state.range(0));
    QByteArray flood;
    for (int i = 0; i < n; ++i) {
        flood += "Jwwort" + QByteArray::number(i) + "\n";
        flood += "-nick" + QByteArray::number(i) + "#k#t#1.2.3.4#5#c#0#0#0#0#0#\n";
    }
    flood += "*Treff#G#anna#nach der Flut\n";
    QTemporaryDir folder;
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<Session>(folder.path());
        state.ResumeTiming();
        session->socket->serverSend(flood);
        QCoreApplication::processEvents();
        state.PauseTiming();
        session.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["lines"] = 2.0 * n + 1;
}
BENCHMARK(BM_WindowFlood)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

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
