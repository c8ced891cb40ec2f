/*
 * Carries the program from a prepared App() to the login window in a fixed order: folder check,
 * INI entries and paths, system detection with its questions, log folders, then the two hooks. The
 * detected system ID travels through App(), so detection has to run before the warning that
 * depends on it. Each of the two system dialogs is governed by its own flag in the main INI file,
 * which is set to "False" once the dialog has been shown.
 */
#include "app/startup.h"

#include "app/appstate.h"
#include "app/misc.h"
#include "app/settings.h"
#include "buildsettings.h"
#include "platform/services.h"

#include <QDate>
#include <QDir>

namespace {

using Icon = IPlatformServices::Icon;
using Buttons = IPlatformServices::Buttons;
using Answer = IPlatformServices::Answer;

const QString kCRLF = QStringLiteral("\r\n");

QString supportMail() {
    return QLatin1String(buildsettings::kSupportMail);
}

void detectOperatingSystem(OSDetection& detection) {
    ProgramState& app = App();
    app.OperatingSystemID = detection.DetectOperatingSystem();
    DebugTrace(QStringLiteral("OperatingSystemID: ") + QString::number(app.OperatingSystemID));
    // The flag is only raised here, never cleared, so for other IDs it keeps the value it had
    // before.
    if (app.OperatingSystemID == 8 || app.OperatingSystemID == 9) {
        DebugTrace(QStringLiteral("OperatingSystem is Win2000/WinXP."));
        app.IsWin2000OrXP = true;
    }
}

void askAboutOperatingSystem(OSDetection& detection) {
    const QString ini = MainIniPath();
    // A missing entry reads as "True", so the first start asks. The comparison is exact: "true" or
    // "1" written by hand turns the question off.
    if (ReadIniString(ini, QStringLiteral("Debug"), QStringLiteral("AskOS"),
                      QStringLiteral("True")) != QLatin1String("True")) {
        return;
    }
    const QString name = detection.OperatingSystemName();
    DebugTrace(QStringLiteral("Detected OS: ") + name);
    const QString title = QStringLiteral("Betriebssystemerkennung");
    const Answer answer = App().Services->messageBox(
        QStringLiteral("Es wurde folgendes Betriebssystem erkannt:") + kCRLF + name + kCRLF +
            QStringLiteral(
                "Ist das korrekt? Beachten Sie bitte, dass Win95/98/98SE/NT3/NT4/2000/XP "
                "unterschieden werden."),
        Icon::Question, Buttons::YesNo, title);
    // A "No" only brings up the request to write; the detected ID stays in force for this run.
    if (answer == Answer::No) {
        DebugTrace(QStringLiteral("Detected OS is wrong."));
        App().Services->messageBox(
            QStringLiteral("Bitte schreiben Sie eine E-Mail an ") + supportMail() +
                QStringLiteral(". Schreiben Sie bitte dazu, welches Betriebssystem erkannt wurde "
                               "und welches Betriebssystem Sie verwenden. Vielen Dank!"),
            Icon::Information, Buttons::Ok, title);
    }
    // Written after either answer, so the question comes once per main INI file and not once per
    // nickname.
    WriteIniString(ini, QStringLiteral("Debug"), QStringLiteral("AskOS"), QStringLiteral("False"));
}

void warnAboutUntestedSystem() {
    const quint8 id = App().OperatingSystemID;
    // Other IDs leave before the INI file is touched. ShowOSBox thus stays unset, and the warning
    // can still appear if one of these four IDs is detected on a later start.
    if (id != 1 && id != 2 && id != 3 && id != 7) {
        return;
    }
    const QString ini = MainIniPath();
    if (ReadIniString(ini, QStringLiteral("Debug"), QStringLiteral("ShowOSBox"),
                      QStringLiteral("True")) != QLatin1String("True")) {
        return;
    }
    App().Services->messageBox(
        QStringLiteral("VelmoraQX wurde auf diesem Betriebssystem noch nicht getestet und "
                       "funktioniert möglicherweise nicht fehlerfrei. Bitte senden Sie einen "
                       "Bericht, egal ob VelmoraQX funktioniert oder nicht, an ") +
            supportMail() + QStringLiteral(". Vielen Dank!"),
        Icon::Warning, Buttons::Ok, QStringLiteral("Ungetestetes Betriebssystem"));
    WriteIniString(ini, QStringLiteral("Debug"), QStringLiteral("ShowOSBox"),
                   QStringLiteral("False"));
}

}  // namespace

void CreateLogFolders() {
    const QString folder = App().ProgramFolder;
    if (folder.isEmpty()) {
        return;
    }
    // Paths from the program folder, not from the current folder: when the program folder
    // cannot be entered, nothing may be created wherever the process happens to be.
    const QDir program(folder);
    // QDir::mkdir makes a single level, so "logs" must come before its subfolders. It reports
    // failure for a folder that already exists, which is the normal case on later starts and is
    // why the results are not checked.
    program.mkdir(QStringLiteral("logs"));
    const QDir logs(program.filePath(QStringLiteral("logs")));
    logs.mkdir(QStringLiteral("channels"));
    logs.mkdir(QStringLiteral("dias"));
    // From here on, relative paths resolve against the program folder, provided it can be entered.
    QDir::setCurrent(folder);
}

bool RunStartup(const StartupHooks& hooks, const OSDetection::Query& query) {
    ProgramState& app = App();
    DebugTrace(QStringLiteral("VelmoraQX started."));
    // The test looks only at the last character, so ProgramFolder has to be given without a
    // trailing slash: "/" is refused, but so would "/opt/app/" be. It comes before the first
    // write, so a refused start leaves no INI entry or folder behind.
    if (app.ProgramFolder.endsWith(QLatin1Char('/'))) {
        DebugTrace(QStringLiteral("VelmoraQX started from root-dir."));
        app.Services->messageBox(
            QStringLiteral("VelmoraQX kann nicht im Stammverzeichnis eines Laufwerks ausgeführt "
                           "werden."),
            Icon::Error, Buttons::Ok, QStringLiteral("VelmoraQX - Fehler"));
        return false;
    }
    WriteIniString(MainIniPath(), QStringLiteral("Info"), QStringLiteral("LastUsed"),
                   ShortDateText(QDate::currentDate()));
    app.QuickButtonsIniPath = ProgramFile(QStringLiteral("QuickButtons.ini"));
    app.MP3PlayerIniPath = ProgramFile(QStringLiteral("MP3Player.ini"));

    // One detection object serves both the ID and the name shown in the question.
    OSDetection detection(*app.Services, app.ProgramFolder, query);
    detectOperatingSystem(detection);
    askAboutOperatingSystem(detection);
    warnAboutUntestedSystem();
    CreateLogFolders();

    // Calling an empty std::function throws, hence the test before each hook. With the default
    // StartupHooks both are skipped and the routine still returns true.
    if (hooks.loadSessionForm) {
        DebugTrace(QStringLiteral("Loading ruvadov..."));
        hooks.loadSessionForm();
    }
    // Assigned between the two hooks: the login window starts with this address, and one set by
    // loadSessionForm would be overwritten.
    app.ChatServerAddress = QStringLiteral("127.0.0.1");
    if (hooks.showLoginWindow) {
        DebugTrace(QStringLiteral("Loading loginwindow..."));
        hooks.showLoginWindow();
    }
    return true;
}
