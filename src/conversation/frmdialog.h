#pragma once

#include "conversation/conversationwindow.h"
#include "conversation/talkinterpreter.h"

// The window of one private conversation: transcript and talk line, with the partner's offline
// and away marks in the caption. Closing it sends nothing.
class frmDialog final : public ConversationWindow, public IDialogWindow, public IDialogTalkTarget {
    Q_OBJECT
public:
    // host: new browser windows for link clicks (may be null).
    frmDialog(SessionContext& session, IConversationHost* host, QWidget* parent = nullptr);
    ~frmDialog() override;

    // Called once by the window factory, after the window has been placed in the frame.
    void Init(const QString& User);

    // IDialogWindow.
    void AddUserMessage(const QString& User, const QString& Text) override;
    void AddWarningMessage(const QString& Text) override;
    void AddImportantMessage(const QString& User, const QString& Message) override;
    void SetUserState(bool Offline, bool Away) override;

    // IDialogTalkTarget.
    QString MyUser() const override { return conversationKey(); }

    void ProcessTalkMessage(const QString& strInput) override;

    bool IsOffline() const { return isOffline_; }
    bool IsAway() const { return isAway_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void leaveConversation() override;

private:
    void applyLayout();
    void refreshCaption();

    DialogTalkInterpreter interpreter_;
    bool isOffline_ = false;
    bool isAway_ = false;
};
