#pragma once

#include "conversation/logpaths.h"
#include "widgets/mdichild.h"

#include <QRect>
#include <QTimer>

#include <memory>

class IConversationHost;
class Transcript;
class TranscriptView;
class TalkLine;
class TextLog;
class clsQuorvix;

// What tells a room's window from a dialog's in the parts they share.
struct ConversationKind {
    logpaths::LogKind log;  // "logs/channels/<room>" or "logs/dias/<nick>"
    QString caption;        // the caption until Init names the conversation
    QString iconKey;        // picture of the window and of its task-bar tab
    // The user's option that keeps a readable text log beside the transcript.
    bool (*textLogsOn)();
};

// The part that the windows of a room and of a private conversation share: the transcript and
// its view, the talk line, the transcript's log file with its autosave, link clicks and the
// unload that keeps the last lines. The conversation's key is the room's name or the partner's
// nickname; it names the log folder.
class ConversationWindow : public MdiChild {
    Q_OBJECT
public:
    static constexpr int kAutoSaveInterval = 20000;
    ~ConversationWindow() override;

    // A typed line or a pasted one, as the talk line hands it over.
    virtual void ProcessTalkMessage(const QString& strInput) = 0;

    // Saves the whole transcript to its log file now and waits for the write (the timer's
    // saves write in the background; unloading the window saves once more with this).
    void AutoSaveLog();

    QString LOGFileName() const { return logFileName_; }
    QString logFilePath() const;
    Transcript* transcript() const { return transcript_; }
    TranscriptView* transcriptView() const { return rtbBox_; }
    TalkLine* talkLine() const { return cboTalk_; }

    // Follows the user's options that act on an open conversation (the readable text log,
    // spelling in the talk line): switched on, they start now; switched off, they stop now.
    void applyUserOptions();

protected:
    // host: the frame's menus and browser windows (may be null: then nothing pops up).
    ConversationWindow(SessionContext& session, IConversationHost* host, ConversationKind kind,
                       QWidget* parent);

    // Makes the transcript's view and the talk line at this point of the window's child order
    // (the room's user list comes before them); the constructor of each kind calls it once.
    void buildConversation(const QRect& transcriptPlace, const QRect& talkLinePlace);
    // The steps of Init that both kinds take: caption, focus on the talk line, task-bar tab,
    // log file and folder, text log.
    void openConversation(const QString& key);
    const QString& conversationKey() const { return key_; }

    // Stops the autosave, keeps the last lines, then leaves the conversation. Final: each kind
    // puts its own part into leaveConversation().
    void unloadChild() final;
    // What closing means beyond the transcript: leave the room, leave the registry.
    virtual void leaveConversation() = 0;

    clsQuorvix& client() const { return client_; }
    IConversationHost* host() const { return host_; }

private:
    void autoSaveInBackground();
    void updateTextLog();

    clsQuorvix& client_;
    IConversationHost* host_;
    const ConversationKind kind_;
    Transcript* transcript_ = nullptr;
    TranscriptView* rtbBox_ = nullptr;
    TalkLine* cboTalk_ = nullptr;
    QTimer tmrAutoSaveLog_;
    QString key_;
    QString logFileName_;
    std::unique_ptr<TextLog> textLog_;
    QMetaObject::Connection textLogFeed_;
};
