#include "app/appstate.h"
#include "app/startup.h"
#include "platform/widgetservices.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

namespace {

bool displayAvailable() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty()) {
        return true;
    }
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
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
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VelmoraQX"));

    WidgetServices services;
    ProgramState& app = App();
    app.Services = &services;
    app.ProgramFolder = QCoreApplication::applicationDirPath();

    if (!RunStartup()) {
        return 0;
    }
    // The session form and the login window take over from here once they exist.
    return 0;
}
