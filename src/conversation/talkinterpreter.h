#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class clsQuorvix;

// What a channel window's talk line needs from its window.
class IChannelTalkTarget {
public:
    virtual ~IChannelTalkTarget() = default;
    virtual QString MyChannel() const = 0;
    virtual QString SelectedUser() const = 0;  // empty when nobody is selected
    virtual qint16 SelectedLevel() const = 0;  // 0 when nobody is selected
    virtual QString LastEntered() const = 0;
    virtual QString LastLeft() const = 0;
    virtual void AddWarningMessage(const QString& Text) = 0;
    // The dialog window with nick, opened when missing.
    virtual void OpenDialog(const QString& nick) = 0;
    // The whois window about nick, opened when missing, then its RefreshData.
    virtual void OpenWhois(const QString& nick) = 0;
    // The title of the song the user's player plays; empty while none plays.
    virtual QString NowPlaying() const = 0;
};

// What a dialog window's talk line needs from its window.
class IDialogTalkTarget {
public:
    virtual ~IDialogTalkTarget() = default;
    virtual QString MyUser() const = 0;
};

// Turns typed lines into protocol commands: placeholders first, then slash commands, else talk.
// A command that lacks a word it needs, or carries a bad level, sends and shows nothing.
class ChannelTalkInterpreter {
public:
    ChannelTalkInterpreter(IChannelTalkTarget& target, clsQuorvix& client);

    void ProcessTalkMessage(const QString& strInput);
    QString ReplacePlaceholders(const QString& input) const;

    // Replaceable for tests.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

private:
    bool runCommand(const QString& line, const QStringList& words);
    bool runModeration(const QString& command, const QStringList& words);
    bool runPrivileged(const QString& command, const QStringList& words);

    IChannelTalkTarget& target_;
    clsQuorvix& client_;
};

class DialogTalkInterpreter {
public:
    DialogTalkInterpreter(IDialogTalkTarget& target, clsQuorvix& client);

    void ProcessTalkMessage(const QString& strInput);

private:
    IDialogTalkTarget& target_;
    clsQuorvix& client_;
};

// The talk line's input history: newest first, at most 30 entries.
class TalkHistory {
public:
    static constexpr int kMaxEntries = 30;
    void add(const QString& text);
    const QStringList& entries() const { return entries_; }

private:
    QStringList entries_;
};

// The parts of a pasted text that go one by one to the interpreter; nothing when the text has
// no CR LF (then it is pasted into the line as usual).
QStringList SplitPastedLines(const QString& clipboardText);
