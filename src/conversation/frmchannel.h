#pragma once

#include "conversation/highlightrules.h"
#include "conversation/talkinterpreter.h"
#include "widgets/mdichild.h"

#include <QTimer>

class IConversationHost;
class Transcript;
class TranscriptView;
class TalkLine;
class ctlUserList;
class clsQuorvix;

// The window of one joined room: transcript, the room's users, the talk line and the place of
// the quick-button bar. The session router feeds it; closing it leaves the room.
class frmChannel : public MdiChild, public IChannelWindow, public IChannelTalkTarget {
    Q_OBJECT
public:
    static constexpr int kAutoSaveInterval = 20000;

    // host: the frame's menus and browser windows (may be null: then nothing pops up).
    frmChannel(clsQuorvix& client, IConversationHost* host, QWidget* parent = nullptr);
    ~frmChannel() override;

    // Called once by the window factory, after the window has been placed in the frame.
    void Init(const QString& Channel);

    // IChannelWindow (and, for MyChannel and AddWarningMessage, IChannelTalkTarget).
    QString MyChannel() const override { return myChannel_; }
    void AddUserMessage(const QString& User, const QString& Text) override;
    void AddJoinMessage(const QString& User) override;
    void AddLeaveMessage(const QString& User) override;
    void AddWarningMessage(const QString& Text) override;
    void AddImportantMessage(const QString& User, const QString& Message) override;
    void UserLevelChanged(const QString& User, const QString& Operator, qint16 NewLevel) override;
    void DisplayUserList(qint16 UserCount, const QString& UserList) override;
    void ShowBanlist(const QString& List) override;
    void ProcessUserMenuAction(const QString& Action, const QString& Param) override;
    void ShowWordInfo() override;
    void Unload() override;

    void AddKickMessage(const QString& User, const QString& Operator);
    void ProcessTalkMessage(const QString& strInput);

    // IChannelTalkTarget.
    QString SelectedUser() const override;
    qint16 SelectedLevel() const override;
    QString LastEntered() const override { return lastEntered_; }
    QString LastLeft() const override { return lastLeft_; }
    void OpenDialog(const QString& nick) override;
    void OpenWhois(const QString& nick) override;

    // Placement changes made by the shared placement are not the user's own.
    void setPlacement(const QRect& rect) override;

    // Quick-button bar: a button's text goes through the interpreter like a typed line, but
    // not into the history. The bar's other events change nothing visible.
    void QuickButtonClicked(const QString& Caption, const QString& Text);

    // Saves the whole transcript to its log file now and waits for the write (the timer's
    // saves write in the background; unloading the window saves once more with this).
    void AutoSaveLog();

    QString LOGFileName() const { return logFileName_; }
    QString logFilePath() const;
    Transcript* transcript() const { return transcript_; }
    TranscriptView* transcriptView() const { return rtbBox_; }
    ctlUserList* userList() const { return uliUserlist_; }
    TalkLine* talkLine() const { return cboTalk_; }
    QWidget* quickButtonPlace() const { return qbuQuickButtons_; }
    const QTimer& autoSaveTimer() const { return tmrAutoSaveLog_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void unloadChild() override;

private:
    void autoSaveInBackground();
    void buildControls();
    void applyLayout();
    void sharedPlacement();
    bool isMaximisedState() const;
    void onUserListClick(int x, int y, int button);
    void onUserListDblClick(const QString& nick);
    void onTranscriptRelease(Qt::MouseButton button, const QPoint& globalPos);
    void onLinkClicked(const QString& word);

    clsQuorvix& client_;
    IConversationHost* host_;
    ChannelTalkInterpreter interpreter_;
    Transcript* transcript_ = nullptr;
    TranscriptView* rtbBox_ = nullptr;
    ctlUserList* uliUserlist_ = nullptr;
    TalkLine* cboTalk_ = nullptr;
    QWidget* qbuQuickButtons_ = nullptr;
    QTimer tmrAutoSaveLog_;

    QString myChannel_;
    HighlightRules highlight_;
    QString lastEntered_;
    QString lastLeft_;
    QString logFileName_;
    bool placing_ = false;
};
