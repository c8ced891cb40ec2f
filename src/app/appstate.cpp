/*
 * Holds the one shared program state and derives from it the paths of files in the program folder.
 */
#include "app/appstate.h"

#include "platform/services.h"

namespace {
ConsoleServices g_consoleServices;
ProgramState g_state;
}  // namespace

ProgramState& App() {
    // A reset clears this pointer too, so the next access falls back to the console services.
    if (!g_state.Services) {
        g_state.Services = &g_consoleServices;
    }
    return g_state;
}

void ResetProgramState() {
    g_state = ProgramState{};
}

QString ProgramFile(const QString& name) {
    const QString& folder = App().ProgramFolder;
    if (folder.endsWith(QLatin1Char('/'))) {
        return folder + name;
    }
    return folder + QLatin1Char('/') + name;
}

QString MainIniPath() {
    return ProgramFile(QStringLiteral("VelmoraQX.ini"));
}
