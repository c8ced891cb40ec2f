#include "app/useroptions.h"

#include "app/appstate.h"
#include "app/settings.h"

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
