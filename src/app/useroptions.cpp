#include "app/useroptions.h"

#include "app/appstate.h"
#include "app/settings.h"
#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString kSection = QStringLiteral("Options");

struct Flag {
    const char* name;
    bool UserOptions::*member;
};

// Value names in the store, one per check box (named after it).
const Flag kFlags[] = {
    {"AutoStartWithWindows", &UserOptions::AutoStartWithWindows},
    {"AutoStartWhenOnline", &UserOptions::AutoStartWhenOnline},
    {"CheckForUpdates", &UserOptions::CheckForUpdates},
    {"SaveNickname", &UserOptions::SaveNickname},
    {"SavePassword", &UserOptions::SavePassword},
    {"AutoLogin", &UserOptions::AutoLogin},
    {"LogLoginErrors", &UserOptions::LogLoginErrors},
    {"CompleteDebuglog", &UserOptions::CompleteDebugLog},
    {"EnableDebugConsole", &UserOptions::EnableDebugConsole},
    {"Reconnect", &UserOptions::Reconnect},
    {"Notify", &UserOptions::Notify},
    {"SpellCheck", &UserOptions::SpellCheck},
    {"TextLogs", &UserOptions::TextLogs},
    {"DialogTextLogs", &UserOptions::DialogTextLogs},
};

QString boolText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Hand-edited values other than the two texts keep the default.
bool readFlag(const QString& nick, const char* name, bool fallback) {
    const QString text = GetUserSetting(kSection, QLatin1String(name), boolText(fallback), nick);
    if (text == QLatin1String("True")) return true;
    if (text == QLatin1String("False")) return false;
    return fallback;
}

QString masked(const QString& line) {
    return line.left(1) + QStringLiteral("********");
}

// Characters that make a desktop entry's Exec argument need quoting.
bool needsQuoting(const QString& path) {
    static const QString reserved = QStringLiteral(" \t\"'\\><~|&;$*?#()`");
    for (const QChar ch : path) {
        if (reserved.contains(ch)) return true;
    }
    return false;
}

}  // namespace

bool UserOptions::operator==(const UserOptions& other) const {
    for (const Flag& flag : kFlags) {
        if (this->*flag.member != other.*flag.member) return false;
    }
    return RunOnStart == other.RunOnStart;
}

bool UserOptionFlag(bool UserOptions::*member, const QString& nickName) {
    const bool fallback = UserOptions().*member;
    for (const Flag& flag : kFlags) {
        if (flag.member == member) {
            return readFlag(nickName, flag.name, fallback);
        }
    }
    return fallback;
}

QString UserOptionText(const QString& name, const QString& fallback, const QString& nickName) {
    return GetUserSetting(kSection, name, fallback, nickName);
}

void SaveUserOptionText(const QString& name, const QString& value, const QString& nickName) {
    SaveUserSetting(kSection, name, value, nickName);
}

UserOptions LoadUserOptions(const QString& nickName) {
    const QString nick = nickName.isEmpty() ? App().CurrentNickName : nickName;
    UserOptions options;
    if (nick.isEmpty()) {
        return options;
    }
    for (const Flag& flag : kFlags) {
        options.*flag.member = readFlag(nick, flag.name, options.*flag.member);
    }
    const int count = qBound(
        0, GetUserSetting(kSection, QStringLiteral("RunOnStartCount"), {}, nick).toInt(), 1000);
    for (int i = 1; i <= count; ++i) {
        const QString program =
            GetUserSetting(kSection, QStringLiteral("RunOnStart%1").arg(i), {}, nick);
        if (!program.isEmpty()) options.RunOnStart << program;
    }
    return options;
}

void SaveUserOptions(const UserOptions& options, const QString& nickName) {
    const QString nick = nickName.isEmpty() ? App().CurrentNickName : nickName;
    if (nick.isEmpty()) {
        return;
    }
    for (const Flag& flag : kFlags) {
        SaveUserSetting(kSection, QLatin1String(flag.name), boolText(options.*flag.member), nick);
    }
    SaveUserSetting(kSection, QStringLiteral("RunOnStartCount"),
                    QString::number(options.RunOnStart.size()), nick);
    for (int i = 0; i < options.RunOnStart.size(); ++i) {
        SaveUserSetting(kSection, QStringLiteral("RunOnStart%1").arg(i + 1),
                        options.RunOnStart.at(i), nick);
    }
}

QString ProtocolLogLine(const QString& line, bool sent) {
    const bool secret =
        sent ? (line.startsWith(QLatin1Char(')')) || line.startsWith(QLatin1Char('>')))
             : line.startsWith(QLatin1Char('d'));
    return (sent ? QStringLiteral("SND ") : QStringLiteral("REC ")) +
           (secret ? masked(line) : line);
}

QString AutostartEntryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/velmoraqx.desktop");
}

QString DesktopExecValue(const QString& executable) {
    if (!QFileInfo(executable).isAbsolute()) {
        return QString();
    }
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

bool LaunchDetached(const QString& program) {
    return QProcess::startDetached(program, {});
}

void StartRunOnStartPrograms(const QStringList& programs, const ProgramLauncher& launch) {
    for (const QString& program : programs) {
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
            App().Services->messageBox(
                QStringLiteral("Das Programm \"%1\" konnte nicht mitgestartet werden.\n%2")
                    .arg(QDir::toNativeSeparators(program), reason),
                IPlatformServices::Icon::Warning, IPlatformServices::Buttons::Ok,
                QStringLiteral("VelmoraQX"));
        }
    }
}
