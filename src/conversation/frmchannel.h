#pragma once

#include "conversation/conversationwindow.h"
#include "conversation/highlightrules.h"
#include "conversation/talkinterpreter.h"

#include <QPointer>

class ctlUserList;
class RoomMembers;

// The window of one joined room: transcript, the room's users, the talk line and the place of
// the quick-button bar. The session router feeds it; closing it leaves the room.
class frmChannel final : public ConversationWindow,
                         public IChannelWindow,
                         public IChannelTalkTarget {
    Q_OBJECT
public:
    // host: the frame's menus and browser windows (may be null: then nothing pops up).
    frmChannel(SessionContext& session, IConversationHost* host, QWidget* parent = nullptr);
    ~frmChannel() override;

    // Called once by the window factory, after the window has been placed in the frame.
    void Init(const QString& Channel);

    // IChannelWindow (and, for MyChannel and AddWarningMessage, IChannelTalkTarget).
    QString MyChannel() const override { return conversationKey(); }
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
    void ProcessTalkMessage(const QString& strInput) override;

    // IChannelTalkTarget.
    QString SelectedUser() const override;
    qint16 SelectedLevel() const override;
    QString LastEntered() const override { return lastEntered_; }
    QString LastLeft() const override { return lastLeft_; }
    void OpenDialog(const QString& nick) override;
    void OpenWhois(const QString& nick) override;
    QString NowPlaying() const override;

    // Placement changes made by the shared placement are not the user's own.
    void setPlacement(const QRect& rect) override;

    // Quick-button bar: a button's text goes through the interpreter like a typed line, but
    // not into the history. The bar's other events change nothing visible.
    void QuickButtonClicked(const QString& Caption, const QString& Text);

    ctlUserList* userList() const { return uliUserlist_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void leaveConversation() override;

private:
    void buildControls();
    void applyLayout();
    void sharedPlacement();
    bool isMaximisedState() const;
    void onUserListClick(int x, int y, int button);
    void onUserListDblClick(const QString& nick);
    void onTranscriptRelease(Qt::MouseButton button, const QPoint& globalPos);
    // The session's members of this room, drawn by the user list from the first call on.
    RoomMembers& members();
    void drawMembers(RoomMembers& members);
    void drawAllMembers();

    ChannelTalkInterpreter interpreter_;
    ctlUserList* uliUserlist_ = nullptr;
    QPointer<RoomMembers> drawn_;
    QWidget* qbuQuickButtons_ = nullptr;

    HighlightRules highlight_;
    QString lastEntered_;
    QString lastLeft_;
    bool placing_ = false;
};
