#include "conversation/frmchannel.h"

#include "app/appstate.h"
#include "session/windowregistry.h"
#include "app/useroptions.h"
#include "conversation/conversationhost.h"
#include "conversation/textlog.h"
#include "conversation/conversationrules.h"
#include "conversation/ctluserlist.h"
#include "conversation/logpaths.h"
#include "conversation/talkline.h"
#include "conversation/transcript.h"
#include "conversation/transcriptview.h"
#include "widgets/icons.h"
#include "protocol/clsquorvix.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QMdiSubWindow>

frmChannel::frmChannel(clsQuorvix& client, IConversationHost* host, QWidget* parent)
    : MdiChild(parent), client_(client), host_(host), interpreter_(*this, client) {
    setWindowTitle(QStringLiteral("Channel"));
    setAccessibleName(QStringLiteral("Channel"));
    setWindowIcon(VqxIcon(QStringLiteral("channel-off")));
    setFont(UiFont(8.25));
    buildControls();
    resize(ChannelOpenSize());

    tmrAutoSaveLog_.setInterval(kAutoSaveInterval);
    connect(&tmrAutoSaveLog_, &QTimer::timeout, this, &frmChannel::autoSaveInBackground);
    tmrAutoSaveLog_.start();
    // A program ended from outside (session end) still keeps the last lines.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &frmChannel::AutoSaveLog);
    }
}

// A window deleted without being closed (its frame going away) still leaves its room and
// unregisters: the base class can no longer reach this part of the object once it runs.
frmChannel::~frmChannel() {
    QCloseEvent event;
    closeEvent(&event);
}

void frmChannel::buildControls() {
    const ChannelLayout design = ChannelDesignLayout();
    uliUserlist_ = new ctlUserList(this);
    uliUserlist_->setAccessibleName(QStringLiteral("Benutzerliste"));
    uliUserlist_->setGeometry(design.userList);
    transcript_ = new Transcript(this);
    rtbBox_ = new TranscriptView(transcript_, this);
    rtbBox_->installFindKeys(this);
    rtbBox_->setAccessibleName(QStringLiteral("Gesprächsverlauf"));
    rtbBox_->setGeometry(design.transcript);
    cboTalk_ = new TalkLine(this);
    if (host_) {
        cboTalk_->setSpellChecker(host_->spellChecker());
    }
    cboTalk_->setGeometry(design.talkLine);
    if (host_) {
        qbuQuickButtons_ =
            host_->createQuickButtons(this, [this](const QString& caption, const QString& text) {
                QuickButtonClicked(caption, text);
            });
    }
    if (!qbuQuickButtons_) {
        qbuQuickButtons_ = new QWidget(this);
    }
    qbuQuickButtons_->setGeometry(design.quickButtons);

    connect(cboTalk_, &TalkLine::talkMessage, this, &frmChannel::ProcessTalkMessage);
    cboTalk_->setCompletionUsers([this] {
        QStringList names;
        const UserListModel& users = uliUserlist_->model();
        for (int i = 1; i <= users.count(); ++i) {
            names << users.entry(i).name;
        }
        return names;
    });
    connect(uliUserlist_, &ctlUserList::Click, this,
            [this](int x, int y, int button) { onUserListClick(x, y, button); });
    connect(uliUserlist_, &ctlUserList::DblClick, this,
            [this](const QString& nick) { onUserListDblClick(nick); });
    connect(rtbBox_, &TranscriptView::mouseReleased, this, &frmChannel::onTranscriptRelease);
    connect(rtbBox_, &TranscriptView::linkClicked, this, &frmChannel::onLinkClicked);
}

void frmChannel::Init(const QString& Channel) {
    myChannel_ = Channel;
    setWindowTitle(Channel);
    setAccessibleName(Channel);
    focusWindow();
    cboTalk_->setFocus();
    loadChild(QStringLiteral("channel-off"));
    logFileName_ = logpaths::LogFileName(QDateTime::currentDateTime());
    logpaths::CreateLogFolder(App().ProgramFolder, logpaths::LogKind::Channel, Channel);
    AttachTextLog(transcript_, logpaths::LogKind::Channel, Channel, &UserOptions::TextLogs);
    // "Chat / Highlighting": the own nickname unless the user chose other words.
    highlight_.setWords(HighlightRules::parse(
        UserOptionText(QStringLiteral("HighlightWords"), HighlightRules::defaultText()),
        client_.NickName()));
}

// ---- Lines from the router ----

void frmChannel::AddUserMessage(const QString& User, const QString& Text) {
    transcript_->AddUserMessage(User, Text);
    if (User != client_.NickName() && highlight_.matches(Text)) {
        transcript_->MarkLastLine();
        if (host_) {
            host_->attention(this, User + QStringLiteral(" in ") + myChannel_, Text);
        }
    }
}

void frmChannel::AddImportantMessage(const QString& User, const QString& Message) {
    transcript_->AddImportantMessage(User, Message);
}

void frmChannel::AddWarningMessage(const QString& Text) {
    transcript_->AddWarningMessage(Text);
}

void frmChannel::AddKickMessage(const QString& User, const QString& Operator) {
    transcript_->AddKickMessage(User, Operator);
}

void frmChannel::ShowBanlist(const QString& List) {
    transcript_->ShowBanlist(List);
}

void frmChannel::AddJoinMessage(const QString& User) {
    uliUserlist_->AddUser(User, 0);
    transcript_->AddJoinMessage(User, myChannel_);
    lastEntered_ = User;
}

void frmChannel::AddLeaveMessage(const QString& User) {
    uliUserlist_->RemoveUser(User);
    transcript_->AddLeaveMessage(User, myChannel_);
    lastLeft_ = User;
}

void frmChannel::UserLevelChanged(const QString& User, const QString& Operator, qint16 NewLevel) {
    const qint16 oldLevel = uliUserlist_->getUserLevel(User);
    if (oldLevel < 0) {
        return;
    }
    const qint16 level = qMax<qint16>(NewLevel, 0);
    uliUserlist_->UpdateUser(User, level);
    transcript_->AddLevelChangeMessage(User, Operator, oldLevel, level);
}

void frmChannel::DisplayUserList(qint16 UserCount, const QString& UserList) {
    const std::optional<QList<ChannelUser>> users = DecodeChannelUserList(UserCount, UserList);
    if (!users) {
        return;
    }
    uliUserlist_->Clear(false);
    for (const ChannelUser& user : *users) {
        uliUserlist_->AddUser(user.nickName, user.level, false);
    }
    uliUserlist_->Redraw();
}

// ---- Talk line, menus and quick buttons ----

void frmChannel::ProcessTalkMessage(const QString& strInput) {
    interpreter_.ProcessTalkMessage(strInput);
}

void frmChannel::QuickButtonClicked(const QString&, const QString& Text) {
    ProcessTalkMessage(Text);
}

QString frmChannel::SelectedUser() const {
    return uliUserlist_->SelectedUser();
}

qint16 frmChannel::SelectedLevel() const {
    return uliUserlist_->SelectedLevel();
}

void frmChannel::OpenDialog(const QString& nick) {
    getDialogWindow(nick, true);
}

// Both the user menu and "/whois" ask for the live data and the profile page.
void frmChannel::OpenWhois(const QString& nick) {
    if (IWhoisWindow* whois = getWhoisWindow(nick, true)) {
        whois->RefreshData(true);
    }
}

void frmChannel::ProcessUserMenuAction(const QString& Action, const QString& Param) {
    const UserMenuCommand command =
        UserMenuAction(Action, SelectedUser(), Param, client_.ServerLevel());
    using Kind = UserMenuCommand::Kind;
    switch (command.kind) {
        case Kind::TalkLine: ProcessTalkMessage(command.text); break;
        case Kind::Whois: OpenWhois(command.text); break;
        case Kind::ServerKick: client_.ServerKickUser(command.text); break;
        case Kind::RawLine: client_.SendData(command.text); break;
        case Kind::None: break;
    }
}

void frmChannel::ShowWordInfo() {
    client_.Echo(QStringLiteral("w") + rtbBox_->wordAtCaret());
}

void frmChannel::onUserListClick(int x, int y, int button) {
    if (button != ctlUserList::kRightButton) {
        return;
    }
    App().PopupChannel = this;
    if (host_) {
        host_->popupUserMenu(uliUserlist_->mapToGlobal(QPoint(x, y)));
    }
}

void frmChannel::onUserListDblClick(const QString& nick) {
    if (nick.isEmpty()) {
        return;
    }
    if (IDialogWindow* dialog = getDialogWindow(nick, true)) {
        dialog->focusWindow();
    }
}

void frmChannel::onTranscriptRelease(Qt::MouseButton button, const QPoint& globalPos) {
    if (button != Qt::RightButton) {
        return;
    }
    const QString caption =
        QStringLiteral("Informationen über \"") + rtbBox_->wordAtCaret() + QLatin1Char('"');
    App().PopupChannel = this;
    if (host_) {
        host_->popupChannelMenu(globalPos, caption);
    }
}

void frmChannel::onLinkClicked(const QString& word) {
    if (host_) {
        host_->openBrowser(word);
    }
}

// ---- Log ----

QString frmChannel::logFilePath() const {
    return logpaths::LogFilePath(App().ProgramFolder, logpaths::LogKind::Channel, myChannel_,
                                 logFileName_);
}

void frmChannel::AutoSaveLog() {
    if (!logFileName_.isEmpty()) {
        transcript_->saveLog(logFilePath());
    }
}

// The timer's save writes on a worker thread, so a long transcript never stalls the window.
void frmChannel::autoSaveInBackground() {
    if (!logFileName_.isEmpty()) {
        transcript_->saveLogInBackground(logFilePath());
    }
}

// ---- Placement and unload ----

void frmChannel::resizeEvent(QResizeEvent* event) {
    MdiChild::resizeEvent(event);
    applyLayout();
    sharedPlacement();
}

void frmChannel::applyLayout() {
    const ChannelLayout layout = ResizeChannel({uliUserlist_->geometry(), rtbBox_->geometry(),
                                                cboTalk_->geometry(), qbuQuickButtons_->geometry()},
                                               size());
    uliUserlist_->setGeometry(layout.userList);
    rtbBox_->setGeometry(layout.transcript);
    cboTalk_->setGeometry(layout.talkLine);
    qbuQuickButtons_->setGeometry(layout.quickButtons);
}

bool frmChannel::isMaximisedState() const {
    const auto* sub = qobject_cast<const QMdiSubWindow*>(parentWidget());
    const QWidget* outer = sub ? static_cast<const QWidget*>(sub) : this;
    return outer->windowState() & Qt::WindowMaximized;
}

void frmChannel::setPlacement(const QRect& rect) {
    placing_ = true;
    MdiChild::setPlacement(rect);
    placing_ = false;
}

// Resizes made by the shared placement itself are left alone: recording them would overwrite
// the rectangle the window is to return to, and answering them would start the placement over.
void frmChannel::sharedPlacement() {
    if (placing_ || myChannel_.isEmpty()) {
        return;
    }
    const bool sharedMode = App().SharedPlacementMode != 0;
    if (isNormalState() && sharedMode) {
        // Back from maximised: the window's own rectangle is the one it now has.
        ori = placement();
        ArrangeSharedPlacement(false, this);
    } else if (isMaximisedState() && !sharedMode) {
        ArrangeSharedPlacement(true, this);
    } else if (isNormalState()) {
        ori = placement();
    }
}

void frmChannel::Unload() {
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    QWidget* outer = sub ? static_cast<QWidget*>(sub) : this;
    outer->close();
}

void frmChannel::unloadChild() {
    tmrAutoSaveLog_.stop();
    // The lines since the last autosave would be lost with the window.
    AutoSaveLog();
    client_.LeaveChannel(myChannel_);
    removeChannelWindow(myChannel_);
    if (App().PopupChannel == this) {
        App().PopupChannel = nullptr;
    }
}
