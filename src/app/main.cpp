/*
 * Starts the chat client and owns its long-lived objects. The command line is answered first, so
 * version and help work without a display or a Qt application. After that come the display check,
 * the application object, the shared state and the single-instance question. The start routine
 * then calls two hooks that fill one Session object in main: the first creates the session form,
 * the second builds the windows, login controller and login window on top of it. The event loop
 * runs only when the start routine returns true.
 */
#include "app/appstate.h"
#include "app/commandline.h"
#include "app/misc.h"
#include "app/programfolder.h"
#include "app/singleinstance.h"
#include "app/startup.h"
#include "mainwindow/caretblink.h"
#include "mainwindow/desktopwindows.h"
#include "platform/qttranslations.h"
#include "platform/webenginestart.h"
#include "platform/widgetservices.h"
#include "protocol/clsquorvix.h"
#include "loginwindow/frmlogin.h"
#include "session/frmruvadov.h"
#include "session/logincontroller.h"
#include "web/frmupdate.h"

#include <QApplication>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// An explicitly chosen Qt platform is accepted as it is, since one such as "offscreen" needs no
// display. The test has to come before QApplication is constructed, because Qt aborts the process
// there when it cannot reach a display.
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
    // Members are destroyed from last to first, so the login window goes before the controller it
    // was given, and the session form outlives the windows and the controller built from it.
    std::unique_ptr<frmRuvadov> ruvadov;
    std::unique_ptr<DesktopWindows> windows;
    std::unique_ptr<LoginController> login;
    std::unique_ptr<frmLogin> loginWindow;
    QString preselectedServer;  // from the command line
};

void loadSessionForm(Session& session) {
    session.ruvadov = std::make_unique<frmRuvadov>();
}

// Needs loadSessionForm to have run, as the form is dereferenced without a check. The windows and
// the controller must both exist before they are attached to the form.
void showLoginWindow(Session& session) {
    frmRuvadov& ruvadov = *session.ruvadov;
    session.windows =
        std::make_unique<DesktopWindows>(ruvadov.session(), DesktopWindows::DesktopWebViews());
    session.login = std::make_unique<LoginController>(ruvadov.Quorvix());
    ruvadov.attachWindows(session.windows.get(), session.login.get());
    session.windows->setQuitHandler([] { QCoreApplication::quit(); });
    // Only the login window ends the program, at once.
    QObject::connect(session.login.get(), &LoginController::quitRequested,
                     [] { QCoreApplication::quit(); });
    session.loginWindow = std::make_unique<frmLogin>(session.login.get());
    OfferUpdateCheck(*session.login);
    session.login->Load();
    // The name is looked up only after Load(). One that matches no entry is reported on stderr,
    // and the login window still opens.
    if (!session.preselectedServer.isEmpty() &&
        !session.login->preselectServer(session.preselectedServer)) {
        std::fprintf(stderr, "velmoraqx: no server entry named \"%s\"\n",
                     qPrintable(session.preselectedServer));
    }
    session.login->showWindow();
    // After the window has been drawn: programs started along, update check, automatic login.
    QTimer::singleShot(0, session.login.get(), [&session] { session.login->RunStartOptions(); });
}

CommandLine readCommandLine(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return CommandLine::parse(arguments);
}

// Prints what --version and --help ask for; true when the program is done after that.
bool answerCommandLine(const CommandLine& line) {
    switch (line.action) {
        case CommandLine::Action::Run: return false;
        case CommandLine::Action::PrintVersion:
            std::printf("%s\n", qPrintable(VersionBanner()));
            return true;
        case CommandLine::Action::PrintHelp:
            std::printf("%s", qPrintable(HelpText(QStringLiteral("velmoraqx"))));
            return true;
    }
    return false;
}

void raiseVisibleWindows() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            // Only the minimized bit is cleared, so a maximized window comes back maximized.
            window->setWindowState((window->windowState() & ~Qt::WindowMinimized) |
                                   Qt::WindowActive);
            window->raise();
            window->activateWindow();
        }
    }
}

// False when the user chose to bring the running client to the front instead of a second
// login; then this process ends.
bool settleSingleInstance(SingleInstance& instance, IPlatformServices& services) {
    // Only a process whose claim succeeds listens for raise requests; one that the user lets log
    // in a second time runs without that connection.
    if (instance.claim()) {
        QObject::connect(&instance, &SingleInstance::raiseRequested, [] { raiseVisibleWindows(); });
        return true;
    }
    const auto answer = services.messageBox(
        QStringLiteral("VelmoraQX läuft bereits. Möchtest du dich ein weiteres Mal einloggen?"),
        IPlatformServices::Icon::Question, IPlatformServices::Buttons::YesNo,
        QStringLiteral("VelmoraQX"));
    if (answer == IPlatformServices::Answer::Yes) {
        return true;
    }
    instance.askFirstToRaise();
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    const CommandLine commandLine = readCommandLine(argc, argv);
    if (answerCommandLine(commandLine)) {
        return 0;
    }
    if (!displayAvailable()) {
        std::fprintf(stderr,
                     "VelmoraQX needs a graphical display, and none is set (DISPLAY is empty). "
                     "Run it on a desktop, or under a virtual one: xvfb-run -a %s\n",
                     argc > 0 ? argv[0] : "velmoraqx");
        return 2;
    }
    // Comes before the application object, because Qt reads some settings, such as shared OpenGL
    // contexts, while that object is constructed.
    PrepareWebEngine();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VelmoraQX"));
    // A German program: Qt's own texts follow until a language pack says otherwise.
    UseQtTranslations(QLocale(QLocale::German, QLocale::Germany));
    // Between the main window's close and the login window's return no window is visible.
    QApplication::setQuitOnLastWindowClosed(false);
    CaretBlinkTimeout caretBlink;

    WidgetServices services;
    ProgramState& app = App();
    // Replaces the console fallback before the first question can be shown. The pointer refers to
    // a local of main, so it is valid only until main returns.
    app.Services = &services;
    const QString executableFolder = QCoreApplication::applicationDirPath();
    app.ProgramFolder = ChooseProgramFolder(executableFolder, DefaultUserDataFolder());
    // Language packs are seeded only when the chosen folder is not the executable's own.
    if (app.ProgramFolder != executableFolder) {
        SeedLanguagePacks(InstalledDataFolder(executableFolder), app.ProgramFolder);
    }

    SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    if (!settleSingleInstance(instance, services)) {
        return 0;
    }

    // Declared after the application and the services, so the session's windows are destroyed
    // while both still exist. The hooks capture it by reference, which holds because it lives
    // until main returns.
    Session session;
    session.preselectedServer = commandLine.server;
    StartupHooks hooks;
    hooks.loadSessionForm = [&session] { loadSessionForm(session); };
    hooks.showLoginWindow = [&session] { showLoginWindow(session); };
    if (!RunStartup(hooks)) {
        return 0;
    }
    return QApplication::exec();
}
