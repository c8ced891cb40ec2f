#pragma once

#include "app/osdetection.h"

#include <functional>

// What the start routine hands over to the session layer once the core is ready.
struct StartupHooks {
    std::function<void()> loadSessionForm;  // loads the hidden session form
    std::function<void()> showLoginWindow;
};

// Runs the start routine against App() (ProgramFolder and Services must be set). Returns false
// when the program must end at once (started from the root folder).
bool RunStartup(const StartupHooks& hooks = {}, const OSDetection::Query& query = queryOSVersion);

// Creates "logs", "logs/channels" and "logs/dias" in the program folder; errors are ignored.
void CreateLogFolders();
