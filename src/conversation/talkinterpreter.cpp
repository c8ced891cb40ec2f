/*
 * Turns a typed line into calls on the client or on the window it was typed in. For a channel,
 * ProcessTalkMessage() fills in the placeholders, sends plain text to the room and gives lines
 * with a leading "/" to runCommand(), which tries its own words, then runModeration(), then
 * runPrivileged(). Each of these returns false only for a word it doesn't know, and a line that
 * none of them knows goes to the room as text. The dialog interpreter does the same for a single
 * partner with a shorter list in one method. Command words are matched with regard to letter case.
 */
#include "conversation/talkinterpreter.h"

#include "app/appstate.h"
#include "app/misc.h"
#include "protocol/clsquorvix.h"
#include "protocol/numbers.h"

namespace {

bool isOneOf(const QString& word, std::initializer_list<const char*> commands) {
    for (const char* c : commands) {
        if (word == QLatin1String(c)) {
            return true;
        }
    }
    return false;
}

// An empty text counts as blanks too; a tab does not.
bool isBlanksOnly(const QString& text) {
    for (QChar c : text) {
        if (c != QLatin1Char(' ')) {
            return false;
        }
    }
    return true;
}

// The rest of the line after the given leading words, each followed by one blank.
QString restAfter(const QString& line, const QStringList& words, int count) {
    // The line was split at single blanks, so joining the words again gives exactly its beginning:
    // for "/msg anna hi there" and a count of 2 the prefix is "/msg anna ". The list must hold at
    // least count words.
    QString prefix;
    for (int i = 0; i < count; ++i) {
        prefix += words[i] + QLatin1Char(' ');
    }
    return StripPrefix(line, prefix);
}

}  // namespace

ChannelTalkInterpreter::ChannelTalkInterpreter(IChannelTalkTarget& target, clsQuorvix& client)
    : target_(target), client_(client) {}

QString ChannelTalkInterpreter::ReplacePlaceholders(const QString& input) const {
    // Read once, so that %date%, %time% and %datetime% in one line agree even around midnight.
    const QDateTime now = clock();
    const QString date = ShortDateText(now.date());
    const QString time = now.time().toString(QStringLiteral("HH:mm:ss"));
    const std::pair<const char*, QString> table[] = {
        {"%selecteduser%", target_.SelectedUser()},
        {"%selectedlevel%", QString::number(target_.SelectedLevel())},
        {"%channel%", target_.MyChannel()},
        {"%lastentered%", target_.LastEntered()},
        {"%lastleft%", target_.LastLeft()},
        {"%date%", date},
        {"%time%", time},
        {"%datetime%", date + QLatin1Char(' ') + time},
        {"%nowplaying%", target_.NowPlaying()},
    };
    QString line = input;
    // The replacements run one after the other over the whole line, so a value that itself
    // contains a later placeholder has that one filled in as well. The order of the table
    // therefore matters; the text for %nowplaying% comes last and is left as it is.
    for (const auto& [placeholder, value] : table) {
        line.replace(QLatin1String(placeholder), value, Qt::CaseSensitive);
    }
    return line;
}

void ChannelTalkInterpreter::ProcessTalkMessage(const QString& strInput) {
    if (strInput.isEmpty()) {
        return;
    }
    // Done before the line is looked at as a command, so placeholders also work as arguments, as
    // in "/kick %selecteduser%".
    const QString line = ReplacePlaceholders(strInput);
    if (!line.startsWith(QLatin1Char('/'))) {
        client_.TalkInChannel(target_.MyChannel(), line);
        return;
    }
    const QStringList words = line.split(QLatin1Char(' '));
    // False means an unknown word, not a failed command: "/kick" without a name does nothing and
    // is not sent to the room either.
    if (!runCommand(line, words)) {
        client_.TalkInChannel(target_.MyChannel(), line);
    }
}

// True when word 0 is a command word (whether or not the command could run).
bool ChannelTalkInterpreter::runCommand(const QString& line, const QStringList& w) {
    // split() returns at least one element, so w[0] exists; every use of w[1] needs hasWord1
    // first.
    const QString& command = w[0];
    const QString room = target_.MyChannel();
    const bool hasWord1 = w.size() > 1;
    if (isOneOf(command, {"/say", "/talk"})) {
        client_.TalkInChannel(room, restAfter(line, w, 1));
    } else if (isOneOf(command, {"/me", "/emote", "/action", "/do"})) {
        // All the aliases go out as "/me": "/do waves" is sent as "/me waves".
        client_.TalkInChannel(room, QStringLiteral("/me ") + restAfter(line, w, 1));
    } else if (isOneOf(command, {"/think", "/th"})) {
        client_.TalkInChannel(
            room, QStringLiteral("/me .oO( ") + restAfter(line, w, 1) + QStringLiteral(" )"));
    } else if (isOneOf(command, {"/msg", "/query", "/dia"})) {
        if (!hasWord1) {
            return true;
        }
        // The blank after the name is left out of this prefix, so "/msg anna" and "/msg anna "
        // both leave nothing but blanks and open the dialog instead of sending an empty message.
        const QString text = StripPrefix(line, w[0] + QLatin1Char(' ') + w[1]);
        if (isBlanksOnly(text)) {
            target_.OpenDialog(w[1]);
        } else {
            client_.PrivateMessage(w[1], restAfter(line, w, 2));
        }
    } else if (isOneOf(command, {"/join", "/j"})) {
        if (hasWord1) client_.JoinChannel(w[1]);
    } else if (isOneOf(command, {"/leave", "/l", "/part"})) {
        if (hasWord1) client_.LeaveChannel(w[1]);
    } else if (isOneOf(command, {"/raw", "/quote"})) {
        client_.SendData(restAfter(line, w, 1));
    } else if (isOneOf(command, {"/np", "/playing", "/nowplaying"})) {
        client_.TalkInChannel(room, QStringLiteral("Now playing: ") + target_.NowPlaying());
    } else if (isOneOf(command, {"/help"})) {
        target_.AddWarningMessage(QStringLiteral("Keine Hilfe verfügbar"));
    } else if (isOneOf(command, {"/ambrel"})) {
        target_.AddWarningMessage(QStringLiteral("VelmoraQX Ambrel owns you!"));
        client_.TalkInChannel(room,
                              QStringLiteral(".oO[ VelmoraQX Ambrel rules ~ download now ]Oo."));
    } else if (isOneOf(command, {"/sorvin"})) {
        target_.AddWarningMessage(QStringLiteral("You'll enjoy VelmoraQX Sorvin!"));
        client_.TalkInChannel(room, QStringLiteral(".oO[ VelmoraQX Sorvin ~ coming soon ]Oo."));
    } else {
        // The second list is tried only when the first doesn't know the word.
        return runModeration(command, w) || runPrivileged(command, w);
    }
    return true;
}

bool ChannelTalkInterpreter::runModeration(const QString& command, const QStringList& w) {
    const QString room = target_.MyChannel();
    const bool hasWord1 = w.size() > 1;
    const QString nick = hasWord1 ? w[1] : QString();
    if (isOneOf(command, {"/op", "/temp", "/o", "/t"})) {
        if (hasWord1) client_.ChangeChannelUserLevel(room, nick, 1);
    } else if (isOneOf(command, {"/deop", "/detemp", "/deperm", "/deadmin", "/d"})) {
        if (hasWord1) client_.ChangeChannelUserLevel(room, nick, 0);
    } else if (isOneOf(command, {"/admin"})) {
        if (hasWord1) client_.ChangeChannelUserLevel(room, nick, 8);
    } else if (isOneOf(command, {"/level", "/oplevel", "/userlevel"})) {
        // Without a third word, or when it doesn't convert to a 16-bit number, level stays empty
        // and nothing is sent; the command still counts as handled.
        const auto level = w.size() > 2 ? wirenum::toInt16(w[2]) : std::nullopt;
        if (level) client_.ChangeChannelUserLevel(room, nick, *level);
    } else if (isOneOf(command, {"/kick"})) {
        if (hasWord1) client_.ChannelKickUser(room, nick);
    } else if (isOneOf(command, {"/ban"})) {
        if (hasWord1) client_.ChannelBanUser(room, nick);
    } else if (isOneOf(command, {"/deban", "/unban"})) {
        if (hasWord1) client_.ChannelDeBanIP(room, nick);
    } else if (isOneOf(command, {"/banlist", "/banned"})) {
        client_.RequestBanList(room);
    } else if (isOneOf(command, {"/mute", "/stumm", "/devoice"})) {
        if (hasWord1) client_.ChannelMuteUser(room, nick);
    } else if (isOneOf(command, {"/demute", "/unmute", "/voice"})) {
        if (hasWord1) client_.ChannelDeMuteUser(room, nick);
    } else if (isOneOf(command, {"/kickban", "/kb"})) {
        if (hasWord1) {
            // The ban goes out before the kick, so the user isn't put out of the room while still
            // free to come back.
            client_.ChannelBanUser(room, nick);
            client_.ChannelKickUser(room, nick);
        }
    } else if (isOneOf(command, {"/hide", "/invisible"})) {
        client_.HideChannel(room, -1);
    } else if (isOneOf(command, {"/dehide", "/unhide", "/visible"})) {
        client_.HideChannel(room, 0);
    } else {
        return false;
    }
    return true;
}

bool ChannelTalkInterpreter::runPrivileged(const QString& command, const QStringList& w) {
    const bool hasWord1 = w.size() > 1;
    // Names the place an ignore was set from: "chan" plus the room here, "dia" plus the partner in
    // a dialog. Both /ignore and /unignore pass the same tag.
    const QString tag = QStringLiteral("chan") + target_.MyChannel();
    if (isOneOf(command, {"/whois"})) {
        if (hasWord1) target_.OpenWhois(w[1]);
    } else if (isOneOf(command, {"/ignore"})) {
        if (hasWord1) client_.IgnoreUser(w[1], tag);
    } else if (isOneOf(command, {"/unignore", "/deignore"})) {
        if (hasWord1) client_.UnIgnoreUser(w[1], tag);
    } else if (isOneOf(command, {"/srvkick", "/serverkick"})) {
        // With too low a server level nothing is sent, yet the method returns true, so the typed
        // command doesn't show up in the room as text.
        if (hasWord1 && client_.ServerLevel() >= 1) client_.ServerKickUser(w[1]);
    } else if (isOneOf(command, {"/debug"})) {
        if (hasWord1 && client_.ServerLevel() >= 9) {
            // Any word other than "on", in whatever letter case, switches the console off.
            App().DebugConsoleEnabled = w[1].toLower() == QLatin1String("on");
        }
    } else {
        return false;
    }
    return true;
}

DialogTalkInterpreter::DialogTalkInterpreter(IDialogTalkTarget& target, clsQuorvix& client)
    : target_(target), client_(client) {}

void DialogTalkInterpreter::ProcessTalkMessage(const QString& strInput) {
    if (strInput.isEmpty()) {
        return;
    }
    const QString user = target_.MyUser();
    QString line = strInput;
    // The only placeholder a dialog fills in; those of the channel table stay in the text as
    // typed.
    line.replace(QLatin1String("%user%"), user, Qt::CaseSensitive);
    const QStringList w = line.split(QLatin1Char(' '));
    const QString& command = w[0];
    const bool hasWord1 = w.size() > 1;
    const QString tag = QStringLiteral("dia") + user;
    // The emote words are passed on with the line unchanged, whereas the channel interpreter
    // rewrites them to "/me".
    if (!line.startsWith(QLatin1Char('/')) ||
        isOneOf(command, {"/me", "/emote", "/action", "/do"})) {
        client_.PrivateMessage(user, line);
    } else if (isOneOf(command, {"/msg", "/query", "/dia"})) {
        if (hasWord1) client_.PrivateMessage(w[1], restAfter(line, w, 2));
    } else if (isOneOf(command, {"/join", "/j"})) {
        if (hasWord1) client_.JoinChannel(w[1]);
    } else if (isOneOf(command, {"/leave", "/l"})) {
        if (hasWord1) client_.LeaveChannel(w[1]);
    } else if (isOneOf(command, {"/ignore"})) {
        // Takes no name, unlike in a channel: it applies to the partner of this dialog, and
        // further words are disregarded.
        client_.IgnoreUser(user, tag);
    } else if (isOneOf(command, {"/unignore", "/deignore"})) {
        client_.UnIgnoreUser(user, tag);
    } else if (isOneOf(command, {"/raw", "/quote"})) {
        client_.SendData(restAfter(line, w, 1));
    } else {
        // An unknown command goes to the partner as ordinary text, slash included.
        client_.PrivateMessage(user, line);
    }
}

// The newest entry is at index 0, so going over kMaxEntries drops the oldest from the end.
// Repeated texts are kept as separate entries.
void TalkHistory::add(const QString& text) {
    entries_.prepend(text);
    while (entries_.size() > kMaxEntries) {
        entries_.removeLast();
    }
}

// An empty list means that the text has no "\r\n" and isn't a paste of several lines; a bare "\n"
// doesn't count. Otherwise empty lines are kept: "a\r\nb\r\n" gives "a", "b" and an empty string.
QStringList SplitPastedLines(const QString& clipboardText) {
    if (!clipboardText.contains(QLatin1String("\r\n"))) {
        return {};
    }
    return clipboardText.split(QLatin1String("\r\n"));
}
