/*
 * Translates the option pages of a nickname to and from text values in the store's "Options"
 * section. Tables pair a stored name with a bool member, and comparing, loading and saving all
 * walk the same tables, so a flag entered there is covered by all three. Defaults come from the
 * page structs themselves: loading starts with a default-constructed page and keeps what the store
 * does not override. The RunOnStart list does not fit the tables and is handled separately in the
 * comparison, loading and saving of the start page.
 */
#include "app/useroptions.h"

#include "app/appstate.h"
#include "app/settings.h"

namespace {

const QString kSection = QStringLiteral("Options");

// Value names in the store, one per check box (named after it).
template <typename Page>
struct Flag {
    // This text is the key in saved data; changing it makes values saved under the former name
    // unreachable.
    const char* name;
    // A pointer to member lets one loop read or write the flags of whichever page type it is
    // given.
    bool Page::*member;
};

// A bool of a page that has no row in its table is neither loaded, saved nor compared.
const Flag<StartOptions> kStartFlags[] = {
    {"AutoStartWithWindows", &StartOptions::AutoStartWithWindows},
    {"AutoStartWhenOnline", &StartOptions::AutoStartWhenOnline},
    {"CheckForUpdates", &StartOptions::CheckForUpdates},
    {"TrayIcon", &StartOptions::TrayIcon},
    {"CloseToTray", &StartOptions::CloseToTray},
};
const Flag<LoginOptions> kLoginFlags[] = {
    {"SaveNickname", &LoginOptions::SaveNickname},
    {"SavePassword", &LoginOptions::SavePassword},
    {"AutoLogin", &LoginOptions::AutoLogin},
    {"Reconnect", &LoginOptions::Reconnect},
};
// The stored name "CompleteDebuglog" differs in case from its member, so the names cannot be
// derived from the members.
const Flag<DebugOptions> kDebugFlags[] = {
    {"LogLoginErrors", &DebugOptions::LogLoginErrors},
    {"CompleteDebuglog", &DebugOptions::CompleteDebugLog},
    {"EnableDebugConsole", &DebugOptions::EnableDebugConsole},
};
const Flag<ChatOptions> kChatFlags[] = {
    {"Notify", &ChatOptions::Notify},
    {"SpellCheck", &ChatOptions::SpellCheck},
    {"TextLogs", &ChatOptions::TextLogs},
};
const Flag<DialogOptions> kDialogFlags[] = {
    {"DialogTextLogs", &DialogOptions::DialogTextLogs},
};

QString boolText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Hand-edited values other than the two texts keep the default.
bool readFlag(const QString& nick, const char* name, bool fallback) {
    // The default is passed as text, so a missing value comes back as that default and passes the
    // same tests. With a default of true, a missing value gives "True" and so true, "False" gives
    // false, and a hand-written "false" matches neither text and gives true again.
    const QString text = GetUserSetting(kSection, QLatin1String(name), boolText(fallback), nick);
    if (text == QLatin1String("True")) return true;
    if (text == QLatin1String("False")) return false;
    return fallback;
}

// Settles the nickname before any access, so that callers can test for "no user at all" and use
// one name throughout.
QString ownerOf(const QString& nickName) {
    return nickName.isEmpty() ? App().CurrentNickName : nickName;
}

// The array is taken by reference so that N is deduced and the loop follows the table's length
// without a separate count.
template <typename Page, size_t N>
bool sameFlags(const Flag<Page> (&flags)[N], const Page& a, const Page& b) {
    for (const Flag<Page>& flag : flags) {
        if (a.*flag.member != b.*flag.member) return false;
    }
    return true;
}

template <typename Page, size_t N>
Page loadFlags(const Flag<Page> (&flags)[N], const QString& nick) {
    Page page;
    // Without a user the page keeps its defaults and the store is not asked.
    if (nick.isEmpty()) return page;
    for (const Flag<Page>& flag : flags) {
        // The member still holds its default when it is passed as the fallback; only then is it
        // overwritten.
        page.*flag.member = readFlag(nick, flag.name, page.*flag.member);
    }
    return page;
}

// Flags that equal their default are written too. A default changed later therefore does not reach
// users whose options have been saved.
template <typename Page, size_t N>
void saveFlags(const Flag<Page> (&flags)[N], const Page& page, const QString& nick) {
    for (const Flag<Page>& flag : flags) {
        SaveUserSetting(kSection, QLatin1String(flag.name), boolText(page.*flag.member), nick);
    }
}

}  // namespace

bool StartOptions::operator==(const StartOptions& other) const {
    // The list comparison respects order: the same programs in another order count as a change.
    return sameFlags(kStartFlags, *this, other) && RunOnStart == other.RunOnStart;
}
bool LoginOptions::operator==(const LoginOptions& other) const {
    return sameFlags(kLoginFlags, *this, other);
}
bool DebugOptions::operator==(const DebugOptions& other) const {
    return sameFlags(kDebugFlags, *this, other);
}
bool ChatOptions::operator==(const ChatOptions& other) const {
    return sameFlags(kChatFlags, *this, other);
}
bool DialogOptions::operator==(const DialogOptions& other) const {
    return sameFlags(kDialogFlags, *this, other);
}
bool UserOptions::operator==(const UserOptions& other) const {
    return Start == other.Start && Login == other.Login && Debug == other.Debug &&
           Chat == other.Chat && Dialogs == other.Dialogs;
}

StartOptions LoadStartOptions(const QString& nickName) {
    const QString nick = ownerOf(nickName);
    StartOptions options = loadFlags(kStartFlags, nick);
    if (nick.isEmpty()) return options;
    // Missing or non-numeric text converts to 0, and the bounds catch damaged numbers: "-3" gives
    // 0 and "5000" gives 1000, so the loop stays short.
    const int count = qBound(
        0, GetUserSetting(kSection, QStringLiteral("RunOnStartCount"), {}, nick).toInt(), 1000);
    for (int i = 1; i <= count; ++i) {
        const QString program =
            GetUserSetting(kSection, QStringLiteral("RunOnStart%1").arg(i), {}, nick);
        // Gaps are skipped: with a count of 3 and an empty RunOnStart2, the list holds two
        // programs.
        if (!program.isEmpty()) options.RunOnStart << program;
    }
    return options;
}

LoginOptions LoadLoginOptions(const QString& nickName) {
    return loadFlags(kLoginFlags, ownerOf(nickName));
}

DebugOptions LoadDebugOptions(const QString& nickName) {
    return loadFlags(kDebugFlags, ownerOf(nickName));
}

ChatOptions LoadChatOptions(const QString& nickName) {
    return loadFlags(kChatFlags, ownerOf(nickName));
}

DialogOptions LoadDialogOptions(const QString& nickName) {
    return loadFlags(kDialogFlags, ownerOf(nickName));
}

UserOptions LoadUserOptions(const QString& nickName) {
    // Resolved once so that all five pages belong to the same user; the page loaders return a
    // nickname that is already filled in unchanged.
    const QString nick = ownerOf(nickName);
    return UserOptions{LoadStartOptions(nick), LoadLoginOptions(nick), LoadDebugOptions(nick),
                       LoadChatOptions(nick), LoadDialogOptions(nick)};
}

void SaveUserOptions(const UserOptions& options, const QString& nickName) {
    const QString nick = ownerOf(nickName);
    if (nick.isEmpty()) {
        return;
    }
    saveFlags(kStartFlags, options.Start, nick);
    saveFlags(kLoginFlags, options.Login, nick);
    saveFlags(kDebugFlags, options.Debug, nick);
    saveFlags(kChatFlags, options.Chat, nick);
    saveFlags(kDialogFlags, options.Dialogs, nick);
    const QStringList& programs = options.Start.RunOnStart;
    // The count decides what is read back. When the list shrinks from three programs to one,
    // RunOnStart2 and RunOnStart3 stay in the store, but LoadStartOptions() stops after
    // RunOnStart1.
    SaveUserSetting(kSection, QStringLiteral("RunOnStartCount"), QString::number(programs.size()),
                    nick);
    for (int i = 0; i < programs.size(); ++i) {
        // Stored names count from 1 while the list counts from 0, matching the loop in
        // LoadStartOptions().
        SaveUserSetting(kSection, QStringLiteral("RunOnStart%1").arg(i + 1), programs.at(i), nick);
    }
}

// For options that are kept as free text: the value is not checked against "True" and "False". An
// empty nickname is resolved in GetUserSetting(), which returns the fallback when there is no
// current user either.
QString UserOptionText(const QString& name, const QString& fallback, const QString& nickName) {
    return GetUserSetting(kSection, name, fallback, nickName);
}

// Without a given or current nickname, SaveUserSetting() drops the value silently.
void SaveUserOptionText(const QString& name, const QString& value, const QString& nickName) {
    SaveUserSetting(kSection, name, value, nickName);
}
