#include "app/appstate.h"
#include "app/misc.h"
#include "app/startup.h"
#include "mainwindow/desktopwindows.h"
#include "platform/widgetservices.h"
#include "protocol/clsquorvix.h"
#include "session/frmlogin.h"
#include "session/frmruvadov.h"
#include "session/logincontroller.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

bool displayAvailable() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty()) {
        return true;
    }
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The session objects, created by the start routine's hooks and kept until the program ends.
struct Session {
    std::unique_ptr<frmRuvadov> ruvadov;
    std::unique_ptr<DesktopWindows> windows;
    std::unique_ptr<LoginController> login;
    std::unique_ptr<frmLogin> loginWindow;
};

void loadSessionForm(Session& session) {
    session.ruvadov = std::make_unique<frmRuvadov>();
    App().QuorvixClient = session.ruvadov->Quorvix();
}

void showLoginWindow(Session& session) {
    frmRuvadov& ruvadov = *session.ruvadov;
    session.windows =
        std::make_unique<DesktopWindows>(&ruvadov.taskbar(), DesktopWindows::DesktopWebViews());
    session.login = std::make_unique<LoginController>(ruvadov.Quorvix());
    ruvadov.attachWindows(session.windows.get(), session.login.get());
    // Only the login window ends the program, at once.
    QObject::connect(session.login.get(), &LoginController::quitRequested,
                     [] { QCoreApplication::quit(); });
    session.loginWindow = std::make_unique<frmLogin>(session.login.get());
    session.login->Load();
    session.login->showWindow();
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!displayAvailable()) {
        std::fprintf(stderr,
                     "VelmoraQX needs a graphical display, and none is set (DISPLAY is empty). "
                     "Run it on a desktop, or under a virtual one: xvfb-run -a %s\n",
                     argc > 0 ? argv[0] : "velmoraqx");
        return 2;
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VelmoraQX"));
    // Between the main window's close and the login window's return no window is visible.
    QApplication::setQuitOnLastWindowClosed(false);

    WidgetServices services;
    ProgramState& app = App();
    app.Services = &services;
    app.ProgramFolder = QCoreApplication::applicationDirPath();

    Session session;
    StartupHooks hooks;
    hooks.loadSessionForm = [&session] { loadSessionForm(session); };
    hooks.showLoginWindow = [&session] { showLoginWindow(session); };
    if (!RunStartup(hooks)) {
        return 0;
    }
    return QApplication::exec();
}
