/*
 * Lays out the friends and log lists at fixed pixel positions and connects them to the session.
 * Names from the text box go out through the session's client, while setFriends and AddLogEntry
 * bring data in. The class has no resize handler, so PanelResized must run after each change of
 * width.
 */
#include "mainwindow/sidepanel.h"

#include "protocol/clsquorvix.h"
#include "session/sessioncontext.h"
#include "widgets/icons.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

// The widgets are children of the panel, so Qt deletes them with it. The button only gets a size
// here and stays at the left edge until PanelResized first runs.
SidePanel::SidePanel(SessionContext& session, QWidget* parent)
    : QWidget(parent), session_(session) {
    setAccessibleName(QStringLiteral("Seitenleiste"));
    lblFriends_ = new QLabel(QStringLiteral("Freunde"), this);
    lblFriends_->setFont(UiFont(9, true));
    lblFriends_->setAlignment(Qt::AlignCenter);
    lblFriends_->setGeometry(0, 16, kPanelWidth, 16);
    lstFriends_ = new QListWidget(this);
    lstFriends_->setFont(UiFont(9));
    lstFriends_->setAccessibleName(QStringLiteral("Freunde"));
    lstFriends_->setGeometry(8, 32, 132, 144);
    txtFriend_ = new QLineEdit(this);
    txtFriend_->setAccessibleName(QStringLiteral("Freund"));
    txtFriend_->setGeometry(8, 176, 89, 19);
    cmdAddFriend_ = new QPushButton(QStringLiteral("+"), this);
    cmdAddFriend_->setAccessibleName(QStringLiteral("Freund hinzufügen"));
    cmdAddFriend_->setGeometry(104, 176, 17, 17);
    cmdRemoveFriend_ = new QPushButton(QStringLiteral("-"), this);
    cmdRemoveFriend_->setAccessibleName(QStringLiteral("Freund entfernen"));
    cmdRemoveFriend_->setGeometry(120, 176, 17, 17);
    lblLog_ = new QLabel(QStringLiteral("Log"), this);
    lblLog_->setFont(UiFont(9, true));
    lblLog_->setAlignment(Qt::AlignCenter);
    lblLog_->setGeometry(0, 200, kPanelWidth, 16);
    lstLog_ = new QListWidget(this);
    lstLog_->setFont(UiFont(9));
    lstLog_->setAccessibleName(QStringLiteral("Log"));
    lstLog_->setGeometry(8, 216, 132, 144);
    cmdResize_ = new QPushButton(QStringLiteral(">>"), this);
    cmdResize_->setFont(UiFont(8.25, false, QStringLiteral("Arial")));
    cmdResize_->setAccessibleName(QStringLiteral("Seitenleiste ein- oder ausklappen"));
    cmdResize_->resize(25, 13);

    connect(cmdResize_, &QPushButton::clicked, this, &SidePanel::TogglePanel);
    connect(lstFriends_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { txtFriend_->setText(item->text()); });
    connect(lstFriends_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { onFriendDoubleClicked(item->text()); });
    connect(cmdAddFriend_, &QPushButton::clicked, this, [this] { sendFriendCommand(true); });
    connect(cmdRemoveFriend_, &QPushButton::clicked, this, [this] { sendFriendCommand(false); });
}

// At a width of 150 the button goes to x = 125 and the friends list becomes 135 wide; collapsed to
// 30, the figures are 5 and 15. Below 15 the list gets width 0 instead of a negative one.
void SidePanel::PanelResized() {
    const int inner = width();
    cmdResize_->move(inner - cmdResize_->width(), 0);
    lblFriends_->resize(inner, lblFriends_->height());
    lstFriends_->resize(qMax(0, inner - 15), lstFriends_->height());
}

// Leaves out cmdResize_, which must stay visible to open the panel again. The casts give the
// braced list the single element type the loop needs.
void SidePanel::ShowPanelContent(bool display) {
    for (QWidget* w : {static_cast<QWidget*>(lblFriends_), static_cast<QWidget*>(lstFriends_),
                       static_cast<QWidget*>(txtFriend_), static_cast<QWidget*>(cmdAddFriend_),
                       static_cast<QWidget*>(cmdRemoveFriend_), static_cast<QWidget*>(lblLog_),
                       static_cast<QWidget*>(lstLog_)}) {
        w->setVisible(display);
    }
}

// The button's caption is the only record of the state: >> means open. PanelResized comes last
// because it reads the width just set.
void SidePanel::TogglePanel() {
    setFocus();
    if (cmdResize_->text() == QLatin1String(">>")) {
        setFixedWidth(cmdResize_->width() + 5);
        ShowPanelContent(false);
        cmdResize_->setText(QStringLiteral("<<"));
    } else {
        setFixedWidth(kPanelWidth);
        ShowPanelContent(true);
        cmdResize_->setText(QStringLiteral(">>"));
    }
    PanelResized();
}

void SidePanel::onFriendDoubleClicked(const QString& nickname) {
    if (IDialogWindow* dialog = session_.registry.getDialogWindow(nickname, true)) {
        dialog->focusWindow();
    }
}

void SidePanel::sendFriendCommand(bool add) {
    if (add) {
        session_.QuorvixClient.AddFriend(txtFriend_->text());
    } else {
        session_.QuorvixClient.RemoveFriend(txtFriend_->text());
    }
    // Cleared only after the name has been passed on; the focus then returns so that the next name
    // can be typed at once.
    txtFriend_->clear();
    txtFriend_->setFocus();
}

void SidePanel::setFriends(const QStringList& nicknames) {
    lstFriends_->clear();
    lstFriends_->addItems(nicknames);
}

void SidePanel::AddLogEntry(const QString& text) {
    lstLog_->addItem(text);
    lstLog_->setCurrentRow(lstLog_->count() - 1);
    lstLog_->scrollToBottom();
}
