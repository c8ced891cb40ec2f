/*
 * Shows the server's rooms in a tree, the users of the picked room, and a name box from which a
 * room is joined. Picking a row copies its name into the box and asks the server for that room's
 * users; joining reads the box alone, so typed and picked names take one path. Answers land in the
 * session's RoomList and RoomUserList, and DisplayChannels() and DisplayChannelUsers() redraw from
 * those. The controls are placed by hand, and a resize moves them on from their present
 * rectangles.
 */
#include "mainwindow/frmchannellist.h"

#include "conversation/ctluserlist.h"
#include "widgets/icons.h"
#include "platform/twips.h"
#include "protocol/clsquorvix.h"
#include "session/sessioncontext.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Rooms that the server does not highlight.
const QColor kGreyRoom(138, 138, 138);

}  // namespace

frmChannelList::frmChannelList(SessionContext& session, QWidget* parent)
    : MdiChild(session, parent), client_(session.QuorvixClient) {
    setWindowTitle(QStringLiteral("Raumliste"));
    setAccessibleName(QStringLiteral("Raumliste"));
    setWindowIcon(VqxIcon(QStringLiteral("explorer")));
    setFont(UiFont(9));
    // The controls have to exist before a resize event arrives, because applyLayout() reads the
    // geometry of all seven without testing the pointers.
    buildControls();
    resize(RoomListOpenSize());
}

// A window deleted with its frame unloads here, while all of it still exists.
frmChannelList::~frmChannelList() {
    unload();
}

void frmChannelList::buildControls() {
    const RoomListLayout design = RoomListDesignLayout();
    lviChannels_ = new QTreeWidget(this);
    lviChannels_->setObjectName(QStringLiteral("lviChannels"));
    lviChannels_->setAccessibleName(QStringLiteral("Räume"));
    lviChannels_->setRootIsDecorated(false);
    lviChannels_->setSelectionMode(QAbstractItemView::SingleSelection);
    lviChannels_->setAllColumnsShowFocus(true);
    // Captions and widths come from the same list, so a column's index means the same in both
    // loops.
    const QList<RoomListColumn> columns = RoomListColumns();
    lviChannels_->setColumnCount(int(columns.size()));
    QStringList captions;
    for (const RoomListColumn& column : columns) {
        captions << QString::fromUtf8(column.caption);
    }
    lviChannels_->setHeaderLabels(captions);
    for (int i = 0; i < columns.size(); ++i) {
        lviChannels_->setColumnWidth(i, twips::toPixels(columns[i].widthTwips));
    }

    lblUsers_ = new QLabel(QStringLiteral("Benutzer im Raum:"), this);
    lblUsers_->setAlignment(Qt::AlignCenter);
    uliUsers_ = new ctlUserList(this);
    uliUsers_->setAccessibleName(QStringLiteral("Benutzer im Raum"));
    lblEnterName_ = new QLabel(QStringLiteral("Raumname:"), this);
    cboChannel_ = new QComboBox(this);
    cboChannel_->setEditable(true);
    cboChannel_->setInsertPolicy(QComboBox::NoInsert);
    // A typed name is joined as typed; completing it from the list would join another room.
    cboChannel_->setCompleter(nullptr);
    cboChannel_->setAccessibleName(QStringLiteral("Raumname"));
    lblEnterName_->setBuddy(cboChannel_);
    cmdRefresh_ = new QPushButton(QStringLiteral("&Aktualisieren"), this);
    cmdRefresh_->setObjectName(QStringLiteral("cmdRefresh"));
    cmdJoin_ = new QPushButton(QStringLiteral("&Betreten"), this);
    cmdJoin_->setObjectName(QStringLiteral("cmdJoin"));
    cmdJoin_->setDefault(true);
    cmdJoin_->setFont(UiFont(9, true));

    // These rectangles are more than a first look: applyLayout() works from the geometry the
    // controls have at the time, so this is the state that later resizes start from.
    lviChannels_->setGeometry(design.channels);
    lblUsers_->setGeometry(design.usersLabel);
    uliUsers_->setGeometry(design.users);
    lblEnterName_->setGeometry(design.enterNameLabel);
    cboChannel_->setGeometry(design.channelBox);
    cmdRefresh_->setGeometry(design.refresh);
    cmdJoin_->setGeometry(design.join);

    connect(lviChannels_, &QTreeWidget::itemClicked, this, [this] { onChannelClicked(); });
    // The first click of a double click has already run onChannelClicked(), so the name box holds
    // this row's room when it is read here.
    connect(lviChannels_, &QTreeWidget::itemDoubleClicked, this, [this] { joinNamedChannel(); });
    // Only sends the request; the tree stays as it is until DisplayChannels() is called.
    connect(cmdRefresh_, &QPushButton::clicked, this, [this] { client_.RequestChannelList(); });
    connect(cmdJoin_, &QPushButton::clicked, this, [this] { joinNamedChannel(); });
    // Not a dialog: Enter in the name box has to reach the default button by hand. Taken before
    // the box sees it, since the combo box hands an unused Enter back to its line edit, which
    // would announce it a second time.
    // Keys reach the combo box, which holds the focus for its line edit.
    cboChannel_->installEventFilter(this);
    cboChannel_->lineEdit()->installEventFilter(this);
}

void frmChannelList::Init() {
    loadChild(QStringLiteral("explorer"));
}

// Inside the child area the parent is the QMdiSubWindow that carries title bar and border, and
// showing has to act on that. Without such a parent the window stands for itself; the cast is
// needed only because this method is const.
QWidget* frmChannelList::outerFrame() const {
    QWidget* parent = parentWidget();
    return qobject_cast<QMdiSubWindow*>(parent) ? parent : const_cast<frmChannelList*>(this);
}

bool frmChannelList::isShown() const {
    // Qt counts the ancestors too, so this is also false while the main frame is hidden.
    return outerFrame()->isVisible();
}

void frmChannelList::showWindow() {
    outerFrame()->show();
    focusWindow();
}

// A refill keeps the room the user had selected, so that looking at its users goes on.
void frmChannelList::DisplayChannels() {
    const QTreeWidgetItem* before = lviChannels_->currentItem();
    // The name is copied because clear() deletes the items, including the one this pointer refers
    // to.
    const QString selectedRoom = before ? before->text(0) : QString();
    lviChannels_->clear();
    cboChannel_->clear();
    QTreeWidgetItem* reselect = nullptr;
    for (const RoomListRow& row : RoomListRows(session().RoomList)) {
        // The texts go in by position: name, user count, topic, home page, owner.
        // RoomListColumns() has to keep that order, and column 0 has to stay the name, since it is
        // read back as the room to ask for.
        auto* item = new QTreeWidgetItem(
            lviChannels_, {row.name, row.userCount, row.topic, row.homePage, row.owner});
        QFont font = lviChannels_->font();
        font.setBold(row.bold);
        item->setFont(0, font);
        if (!row.bold) {
            item->setForeground(0, kGreyRoom);
        }
        cboChannel_->addItem(row.name);
        // If two rows bear the same name, the first one wins; with nothing selected before, no row
        // can match.
        if (!reselect && !selectedRoom.isEmpty() && row.name == selectedRoom) {
            reselect = item;
        }
    }
    if (reselect) {
        lviChannels_->setCurrentItem(reselect);
    }
    // Selecting from code emits no itemClicked, so the users are asked for here. If the old room
    // is gone, nothing is selected after clear() and the call returns without a request.
    onChannelClicked();
}

void frmChannelList::DisplayChannelUsers() {
    const QList<RoomUserEntry> users = RoomUsersToShow(session().RoomUserList);
    uliUsers_->Clear(false);
    for (const RoomUserEntry& user : users) {
        uliUsers_->AddUser(user.Nick, user.Level, false);
    }
    uliUsers_->Redraw();
    // Counts the entries that were put into the control, not those of the session's own list, so
    // caption and list agree.
    lblUsers_->setText(RoomUsersCaption(users.size()));
}

void frmChannelList::onChannelClicked() {
    const QList<QTreeWidgetItem*> selected = lviChannels_->selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    const QString room = selected.first()->text(0);
    cboChannel_->setEditText(room);
    // Set before the request goes out, so that it already holds when the answer is handled.
    session().RoomUsersRequested = true;
    client_.RequestChannelUserList(room);
}

// The button, Enter and a double click all end here. A row in the tree counts only through the
// name that onChannelClicked() wrote into the box.
void frmChannelList::joinNamedChannel() {
    client_.JoinChannel(cboChannel_->currentText());
}

bool frmChannelList::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == cboChannel_ || watched == cboChannel_->lineEdit()) &&
        event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Going through the button means that Enter does nothing while the button is disabled.
            // Returning true ends the key press here; other keys go on to the base class.
            cmdJoin_->click();
            return true;
        }
    }
    return MdiChild::eventFilter(watched, event);
}

void frmChannelList::resizeEvent(QResizeEvent* event) {
    MdiChild::resizeEvent(event);
    applyLayout();
}

// The braces fill RoomListLayout by position, so their order must follow its members: two swapped
// rectangles would still compile and would exchange the places of two controls.
void frmChannelList::applyLayout() {
    const RoomListLayout layout =
        ResizeRoomList({lviChannels_->geometry(), lblUsers_->geometry(), uliUsers_->geometry(),
                        lblEnterName_->geometry(), cboChannel_->geometry(), cmdRefresh_->geometry(),
                        cmdJoin_->geometry()},
                       size());
    lviChannels_->setGeometry(layout.channels);
    lblUsers_->setGeometry(layout.usersLabel);
    uliUsers_->setGeometry(layout.users);
    lblEnterName_->setGeometry(layout.enterNameLabel);
    cboChannel_->setGeometry(layout.channelBox);
    cmdRefresh_->setGeometry(layout.refresh);
    cmdJoin_->setGeometry(layout.join);
}
