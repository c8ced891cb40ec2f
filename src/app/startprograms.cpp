/*
 * Maintains the desktop's autostart entry and launches a list of programs. For the entry, the
 * executable path is first turned into an escaped Exec value, and only if that succeeds is the
 * file written and put in place as a whole. For the list, each path is checked before the launcher
 * gets it, and a failure leads to a message box without ending the loop. That report needs
 * App().Services to be set.
 */
#include "app/startprograms.h"

#include "app/appstate.h"
#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Characters that make a desktop entry's Exec argument need quoting.
bool needsQuoting(const QString& path) {
    // Being in this set only calls for surrounding quotes. Just four of these characters also get
    // a backslash inside them, see DesktopExecValue().
    static const QString reserved = QStringLiteral(" \t\"'\\><~|&;$*?#()`");
    for (const QChar ch : path) {
        if (reserved.contains(ch)) return true;
    }
    return false;
}

}  // namespace

QString AutostartEntryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/velmoraqx.desktop");
}

// The escaping works in layers and their order matters: quoting comes first, because the later
// doubling must also cover the backslashes that quoting adds. For /opt/a$b the quoting gives
// "/opt/a\$b" and the doubling "/opt/a\\$b", quotes included. A path such as /opt/50% needs no
// quotes and becomes /opt/50%%.
QString DesktopExecValue(const QString& executable) {
    if (!QFileInfo(executable).isAbsolute()) {
        return QString();
    }
    // A line break in the path would end the Exec line and let the rest be read as further keys.
    // Tabs are control characters as well, so they are turned away here before quoting is
    // considered.
    for (const QChar ch : executable) {
        if (ch.category() == QChar::Other_Control) return QString();
    }
    QString arg = executable;
    if (needsQuoting(arg)) {
        QString quoted;
        for (const QChar ch : arg) {
            if (ch == QLatin1Char('"') || ch == QLatin1Char('`') || ch == QLatin1Char('$') ||
                ch == QLatin1Char('\\')) {
                quoted += QLatin1Char('\\');
            }
            quoted += ch;
        }
        arg = QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    // Exec is a string value (backslashes escaped once more) and "%" starts a field code.
    arg.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    arg.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return arg;
}

bool SetAutostartEntry(bool on, const QString& executable, QString* error) {
    const QString path = AutostartEntryPath();
    const auto fail = [error](const QString& message) {
        if (error) *error = message;
        return false;
    };
    if (!on) {
        // An entry that does not exist counts as removed, so switching off twice succeeds.
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            return fail(QStringLiteral("Der Autostart-Eintrag \"%1\" konnte nicht gelöscht "
                                       "werden.")
                            .arg(QDir::toNativeSeparators(path)));
        }
        return true;
    }
    const QString exec = DesktopExecValue(executable);
    if (exec.isEmpty()) {
        return fail(QStringLiteral("Der Programmpfad \"%1\" kann nicht in einen Autostart-Eintrag "
                                   "geschrieben werden.")
                        .arg(executable));
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile collects the text in a temporary file and replaces the target only in commit(). If
    // opening or writing fails, an existing entry stays intact.
    QSaveFile file(path);
    const QByteArray entry = QStringLiteral(
                                 "[Desktop Entry]\nType=Application\nName=VelmoraQX\n"
                                 "Comment=Quorvix-Chat-Client\nExec=%1\n"
                                 "Terminal=false\nX-GNOME-Autostart-enabled=true\n")
                                 .arg(exec)
                                 .toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(entry) != entry.size() || !file.commit()) {
        return fail(QStringLiteral("Der Autostart-Eintrag \"%1\" konnte nicht geschrieben "
                                   "werden.")
                        .arg(QDir::toNativeSeparators(path)));
    }
    return true;
}

// The result tells only whether the process could be started, not how it ends.
bool LaunchDetached(const QString& program) {
    return QProcess::startDetached(program, {});
}

void StartRunOnStartPrograms(const QStringList& programs, const ProgramLauncher& launch) {
    for (const QString& program : programs) {
        // The checks go from general to specific so that the user gets the closest reason.
        // isFile() is needed beside isExecutable() because folders usually carry the execute bit
        // too.
        const QFileInfo info(program);
        QString reason;
        if (!info.exists()) {
            reason = QStringLiteral("Die Datei wurde nicht gefunden.");
        } else if (!info.isFile() || !info.isExecutable()) {
            reason = QStringLiteral("Die Datei ist kein ausführbares Programm.");
        } else if (!launch(program)) {
            reason = QStringLiteral("Das System hat den Start abgelehnt.");
        }
        if (!reason.isEmpty()) {
            // Both texts go into one arg() call, which fills the places in a single pass. With two
            // chained calls, a "%2" inside the program path would be taken for the place of the
            // reason.
            App().Services->messageBox(
                QStringLiteral("Das Programm \"%1\" konnte nicht mitgestartet werden.\n%2")
                    .arg(QDir::toNativeSeparators(program), reason),
                IPlatformServices::Icon::Warning, IPlatformServices::Buttons::Ok,
                QStringLiteral("VelmoraQX"));
        }
    }
}
