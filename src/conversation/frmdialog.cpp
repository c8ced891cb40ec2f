#include "conversation/frmdialog.h"

#include "app/useroptions.h"
#include "conversation/conversationhost.h"
#include "conversation/conversationrules.h"
#include "conversation/talkline.h"
#include "conversation/transcript.h"
#include "conversation/transcriptview.h"
#include "protocol/clsquorvix.h"
#include "session/sessioncontext.h"

namespace {

ConversationKind dialogKind() {
    return {logpaths::LogKind::Dialog, QStringLiteral("Dialog"), QStringLiteral("dia-off"),
            [] { return LoadDialogOptions().DialogTextLogs; }};
}

}  // namespace

// Only the left button means something in the transcript: the link click. No context menu.
frmDialog::frmDialog(SessionContext& session, IConversationHost* host, QWidget* parent)
    : ConversationWindow(session, host, dialogKind(), parent),
      interpreter_(*this, session.QuorvixClient) {
    const DialogLayout design = DialogDesignLayout();
    buildConversation(design.transcript, design.talkLine);
    resize(DialogOpenSize());
    // Tab completes the two names of a dialog, by the rules of a room.
    talkLine()->setCompletionUsers([this] {
        QStringList names;
        if (!MyUser().isEmpty()) names << MyUser();
        const QString own = client().NickName();
        if (!own.isEmpty() && own.compare(MyUser(), Qt::CaseInsensitive) != 0) names << own;
        return names;
    });
}

// The most-derived part: every part of the window still exists here (see MdiChild).
frmDialog::~frmDialog() {
    unload();
}

void frmDialog::Init(const QString& User) {
    openConversation(User);
}

// Any line clears the offline mark; a line from the partner also clears the away mark.
void frmDialog::AddUserMessage(const QString& User, const QString& Text) {
    if (host() && User != client().NickName()) {
        host()->attention(this, User + QStringLiteral(" (privat)"), Text);
    }
    if (isOffline_) {
        SetUserState(false, isAway_);
    }
    if (User != client().NickName() && isAway_) {
        SetUserState(false, false);
    }
    transcript()->AddUserMessage(User, Text);
}

void frmDialog::AddWarningMessage(const QString& Text) {
    transcript()->AddWarningMessage(Text);
}

void frmDialog::AddImportantMessage(const QString& User, const QString& Message) {
    transcript()->AddImportantMessage(User, Message);
}

void frmDialog::SetUserState(bool Offline, bool Away) {
    if (Offline != isOffline_) {
        isOffline_ = Offline;
        refreshCaption();
    }
    if (Away != isAway_) {
        isAway_ = Away;
        refreshCaption();
    }
}

void frmDialog::refreshCaption() {
    const QString caption = DialogCaption(MyUser(), isOffline_, isAway_);
    setWindowTitle(caption);
    setAccessibleName(caption);
    // The tab keeps its picture; only its text follows the caption.
    session().taskbar.UpdateTaskbarTab(this, QString());
}

void frmDialog::ProcessTalkMessage(const QString& strInput) {
    interpreter_.ProcessTalkMessage(strInput);
}

// The dialog window takes no part in the shared placement of the channel windows.
void frmDialog::resizeEvent(QResizeEvent* event) {
    ConversationWindow::resizeEvent(event);
    applyLayout();
}

void frmDialog::applyLayout() {
    const DialogLayout layout =
        ResizeDialog({transcriptView()->geometry(), talkLine()->geometry()}, size());
    transcriptView()->setGeometry(layout.transcript);
    talkLine()->setGeometry(layout.talkLine);
}

void frmDialog::leaveConversation() {
    session().registry.removeDialogWindow(MyUser());
}
