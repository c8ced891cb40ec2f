/*
 * Ties one room's transcript, user list, talk line and quick buttons to the session. Joins,
 * leaves, level changes and whole user lists are written to the session's RoomMembers, whose
 * signals update the visible list, while the transcript gets its lines directly. Quick buttons and
 * some user menu commands go through the talk interpreter, which has this window as its target.
 * Init() has to come before the room's lines, because members() finds the room by its name. A
 * resize first lays out the four controls and then checks whether the shared placement of the
 * channel windows has to change.
 */
#include "conversation/frmchannel.h"

#include "app/useroptions.h"
#include "conversation/conversationhost.h"
#include "conversation/conversationrules.h"
#include "conversation/ctluserlist.h"
#include "conversation/talkline.h"
#include "conversation/transcript.h"
#include "conversation/transcriptview.h"
#include "protocol/clsquorvix.h"
#include "protocol/serverlists.h"
#include "session/roommembers.h"
#include "session/sessioncontext.h"

#include <QMdiSubWindow>

namespace {

ConversationKind channelKind() {
    // The last entry is a function, so the log option is loaded when it is called and not fixed
    // here.
    return {logpaths::LogKind::Channel, QStringLiteral("Channel"), QStringLiteral("channel-off"),
            [] { return LoadChatOptions().TextLogs; }};
}

}  // namespace

frmChannel::frmChannel(SessionContext& session, IConversationHost* host, QWidget* parent)
    : ConversationWindow(session, host, channelKind(), parent),
      interpreter_(*this, session.QuorvixClient) {
    // The controls come before the resize, because resizeEvent() reads the geometry of all four.
    buildControls();
    resize(ChannelOpenSize());
}

// The most-derived part: every part of the window still exists here (see MdiChild).
frmChannel::~frmChannel() {
    unload();
}

void frmChannel::buildControls() {
    const ChannelLayout design = ChannelDesignLayout();
    uliUserlist_ = new ctlUserList(this);
    uliUserlist_->setAccessibleName(QStringLiteral("Benutzerliste"));
    uliUserlist_->setGeometry(design.userList);
    buildConversation(design.transcript, design.talkLine);
    if (host()) {
        qbuQuickButtons_ =
            host()->createQuickButtons(this, [this](const QString& caption, const QString& text) {
                QuickButtonClicked(caption, text);
            });
    }
    if (!qbuQuickButtons_) {
        // Without a host, or when the host supplies no bar, a plain widget takes its place, so
        // that applyLayout() can use the pointer without a null test.
        qbuQuickButtons_ = new QWidget(this);
    }
    qbuQuickButtons_->setObjectName(QStringLiteral("qbuQuickButtons"));
    qbuQuickButtons_->setGeometry(design.quickButtons);

    // The names are fetched at each call, so completion works with the members the room has at
    // that moment.
    talkLine()->setCompletionUsers([this] { return members().names(); });
    connect(uliUserlist_, &ctlUserList::Click, this,
            [this](int x, int y, int button) { onUserListClick(x, y, button); });
    connect(uliUserlist_, &ctlUserList::DblClick, this,
            [this](const QString& nick) { onUserListDblClick(nick); });
    connect(transcriptView(), &TranscriptView::mouseReleased, this,
            &frmChannel::onTranscriptRelease);
}

void frmChannel::Init(const QString& Channel) {
    openConversation(Channel);
    // Called for its effect: it connects the user list to the room's members and draws those
    // already known, without waiting for the first join or leave.
    members();
    // "Chat / Highlighting": the own nickname unless the user chose other words.
    highlight_.setWords(HighlightRules::parse(
        UserOptionText(QStringLiteral("HighlightWords"), HighlightRules::defaultText()),
        client().NickName()));
}

// ---- Lines from the router ----

void frmChannel::AddUserMessage(const QString& User, const QString& Text) {
    transcript()->AddUserMessage(User, Text);
    // MarkLastLine() works on the newest line, so the message has to be in the transcript already.
    // The user's own messages are left out; the nickname is compared with regard to letter case.
    if (User != client().NickName() && highlight_.matches(Text)) {
        transcript()->MarkLastLine();
        if (host()) {
            host()->attention(this, User + QStringLiteral(" in ") + MyChannel(), Text);
        }
    }
}

void frmChannel::AddImportantMessage(const QString& User, const QString& Message) {
    transcript()->AddImportantMessage(User, Message);
}

void frmChannel::AddWarningMessage(const QString& Text) {
    transcript()->AddWarningMessage(Text);
}

void frmChannel::AddKickMessage(const QString& User, const QString& Operator) {
    transcript()->AddKickMessage(User, Operator);
}

void frmChannel::ShowBanlist(const QString& List) {
    transcript()->ShowBanlist(List);
}

// Compares the address of the session's object with the one last drawn. drawn_ is a QPointer and
// turns null when its object is deleted, so a new object for the same room is recognised and drawn
// afresh.
RoomMembers& frmChannel::members() {
    RoomMembers& current = session().roomMembers.of(MyChannel());
    if (drawn_ != &current) {
        drawMembers(current);
    }
    return current;
}

void frmChannel::drawMembers(RoomMembers& members) {
    if (drawn_) {
        // Removes every connection from the former members object to this window, the lambdas
        // included since they have this window as context. Otherwise both objects would change the
        // same list.
        drawn_->disconnect(this);
    }
    // Has to be set before drawAllMembers() below, which reads the members through drawn_.
    drawn_ = &members;
    ctlUserList* list = uliUserlist_;
    connect(&members, &RoomMembers::added, this,
            [list](const QString& name, qint16 level) { list->AddUser(name, level); });
    connect(&members, &RoomMembers::removed, this,
            [list](const QString& name) { list->RemoveUser(name); });
    connect(&members, &RoomMembers::levelChanged, this,
            [list](const QString& name, qint16 level) { list->UpdateUser(name, level); });
    connect(&members, &RoomMembers::wasReset, this, &frmChannel::drawAllMembers);
    drawAllMembers();
}

// Runs at the end of drawMembers() or on the members' own wasReset signal, so drawn_ is not null
// here. The list is refilled completely before the one Redraw().
void frmChannel::drawAllMembers() {
    uliUserlist_->Clear(false);
    for (const RoomMembers::Member& member : drawn_->members()) {
        uliUserlist_->AddUser(member.name, member.level, false);
    }
    uliUserlist_->Redraw();
}

void frmChannel::AddJoinMessage(const QString& User) {
    // Only the members object is changed; the user list follows through its signals. A user who
    // joins starts at level 0 until UserLevelChanged() or a whole list says otherwise.
    members().add(User, 0);
    transcript()->AddJoinMessage(User, MyChannel());
    lastEntered_ = User;
}

void frmChannel::AddLeaveMessage(const QString& User) {
    members().remove(User);
    transcript()->AddLeaveMessage(User, MyChannel());
    lastLeft_ = User;
}

void frmChannel::UserLevelChanged(const QString& User, const QString& Operator, qint16 NewLevel) {
    // The old level is read before setLevel() replaces it, as the transcript line names both. A
    // negative result ends the call, with neither a level set nor a line written.
    const qint16 oldLevel = members().level(User);
    if (oldLevel < 0) {
        return;
    }
    // Levels below 0 are raised to 0: a NewLevel of -1 is stored and reported as 0, while 3 stays
    // 3.
    const qint16 level = qMax<qint16>(NewLevel, 0);
    members().setLevel(User, level);
    transcript()->AddLevelChangeMessage(User, Operator, oldLevel, level);
}

void frmChannel::DisplayUserList(qint16 UserCount, const QString& UserList) {
    const std::optional<QList<ChannelUser>> users = DecodeChannelUserList(UserCount, UserList);
    // A list that cannot be decoded leaves the present members as they are.
    if (!users) {
        return;
    }
    members().reset(*users);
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

QString frmChannel::NowPlaying() const {
    return host() ? host()->nowPlaying() : QString();
}

void frmChannel::OpenDialog(const QString& nick) {
    session().registry.getDialogWindow(nick, true);
}

// Both the user menu and "/whois" ask for the live data and the profile page.
void frmChannel::OpenWhois(const QString& nick) {
    if (IWhoisWindow* whois = session().registry.getWhoisWindow(nick, true)) {
        whois->RefreshData(true);
    }
}

void frmChannel::ProcessUserMenuAction(const QString& Action, const QString& Param) {
    // UserMenuAction() only decides what the menu entry means for the selected user and the own
    // server level; the switch carries it out. TalkLine commands take the same way as typed text.
    const UserMenuCommand command =
        UserMenuAction(Action, SelectedUser(), Param, client().ServerLevel());
    using Kind = UserMenuCommand::Kind;
    switch (command.kind) {
        case Kind::TalkLine: ProcessTalkMessage(command.text); break;
        case Kind::Whois: OpenWhois(command.text); break;
        case Kind::ServerKick: client().ServerKickUser(command.text); break;
        case Kind::RawLine: client().SendData(command.text); break;
        case Kind::None: break;
    }
}

void frmChannel::ShowWordInfo() {
    client().Echo(QStringLiteral("w") + transcriptView()->wordAtCaret());
}

void frmChannel::onUserListClick(int x, int y, int button) {
    if (button != ctlUserList::kRightButton) {
        return;
    }
    // Notes which window the menu belongs to before it opens. leaveConversation() takes the note
    // back.
    session().PopupChannel = this;
    if (host()) {
        host()->popupUserMenu(uliUserlist_->mapToGlobal(QPoint(x, y)));
    }
}

void frmChannel::onUserListDblClick(const QString& nick) {
    if (nick.isEmpty()) {
        return;
    }
    if (IDialogWindow* dialog = session().registry.getDialogWindow(nick, true)) {
        dialog->focusWindow();
    }
}

void frmChannel::onTranscriptRelease(Qt::MouseButton button, const QPoint& globalPos) {
    if (button != Qt::RightButton) {
        return;
    }
    const QString caption = QStringLiteral("Informationen über \"") +
                            transcriptView()->wordAtCaret() + QLatin1Char('"');
    session().PopupChannel = this;
    if (host()) {
        host()->popupChannelMenu(globalPos, caption);
    }
}

// ---- Placement and unload ----

void frmChannel::resizeEvent(QResizeEvent* event) {
    ConversationWindow::resizeEvent(event);
    applyLayout();
    sharedPlacement();
}

void frmChannel::applyLayout() {
    // The new layout is worked out from the controls' present geometry and the window's size. A
    // geometry set elsewhere therefore carries over into the next resize.
    const ChannelLayout layout =
        ResizeChannel({uliUserlist_->geometry(), transcriptView()->geometry(),
                       talkLine()->geometry(), qbuQuickButtons_->geometry()},
                      size());
    uliUserlist_->setGeometry(layout.userList);
    transcriptView()->setGeometry(layout.transcript);
    talkLine()->setGeometry(layout.talkLine);
    qbuQuickButtons_->setGeometry(layout.quickButtons);
}

bool frmChannel::isMaximisedState() const {
    // Inside the frame the window state belongs to the surrounding QMdiSubWindow; without one, the
    // window's own state counts.
    const auto* sub = qobject_cast<const QMdiSubWindow*>(parentWidget());
    const QWidget* outer = sub ? static_cast<const QWidget*>(sub) : this;
    return outer->windowState() & Qt::WindowMaximized;
}

void frmChannel::setPlacement(const QRect& rect) {
    // The base call can resize the window, which leads through resizeEvent() back to
    // sharedPlacement(). The flag makes that inner call return at once.
    placing_ = true;
    MdiChild::setPlacement(rect);
    placing_ = false;
}

// Resizes made by the shared placement itself are left alone: recording them would overwrite
// the rectangle the window is to return to, and answering them would start the placement over.
void frmChannel::sharedPlacement() {
    if (placing_ || MyChannel().isEmpty()) {
        return;
    }
    // The window's state is held against the shared mode. A normal window in shared mode ends the
    // mode, and a maximised one outside it starts it; a normal window outside it just has its
    // rectangle recorded. A maximised window in shared mode already agrees and matches no branch.
    const bool sharedMode = session().SharedPlacementMode != 0;
    if (isNormalState() && sharedMode) {
        // Back from maximised: the window's own rectangle is the one it now has.
        ori = placement();
        ArrangeSharedPlacement(session(), false, this);
    } else if (isMaximisedState() && !sharedMode) {
        // ori is left alone here, so it keeps the rectangle from before the window was maximised.
        ArrangeSharedPlacement(session(), true, this);
    } else if (isNormalState()) {
        ori = placement();
    }
}

void frmChannel::Unload() {
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    // The subwindow is closed where there is one, so that the frame goes together with its
    // contents.
    QWidget* outer = sub ? static_cast<QWidget*>(sub) : this;
    outer->close();
}

void frmChannel::leaveConversation() {
    client().LeaveChannel(MyChannel());
    session().registry.removeChannelWindow(MyChannel());
    session().roomMembers.drop(MyChannel());
    // Cleared only if it names this window; a menu opened on another room keeps its target.
    if (session().PopupChannel == this) {
        session().PopupChannel = nullptr;
    }
}
