/*
 * Shows what is known about one user: labels, display-only check boxes and a room list for live
 * data, and a web view for the profile page. Init stores the nickname, RefreshData sends the
 * request for it, and ShowData or UserIsOffline fills the controls in when called with the result.
 * The nickname is the shared key: requests, the profile address and the removal from the window
 * registry all use it, so Init has to come before them. Resizing moves the lower controls through
 * ResizeWhois.
 */
#include "web/frmwhois.h"

#include "platform/twips.h"
#include "widgets/icons.h"
#include "platform/webview.h"
#include "protocol/clsquorvix.h"
#include "protocol/serverlists.h"
#include "session/sessioncontext.h"
#include "web/whoisrules.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

// The rows of labels and check boxes are 360 twips apart, starting at 240.
int rowTop(int row) {
    // Row 0 gives 240 and row 4, the last one used, gives 240 + 4 * 360 = 1680.
    return 240 + 360 * row;
}

}  // namespace

frmWhois::frmWhois(SessionContext& session, IWebView* view, QWidget* parent)
    : MdiChild(session, parent), client_(session.QuorvixClient), webBrowser_(view) {
    setWindowTitle(QStringLiteral("Whois"));
    setAccessibleName(QStringLiteral("Whois"));
    setWindowIcon(VqxIcon(QStringLiteral("whois")));
    setFont(UiFont(9));
    // The view object and its widget are two objects with separate parents, so both are handed to
    // this window and are deleted with it.
    webBrowser_->setParent(this);
    webBrowser_->setObjectName(QStringLiteral("webBrowser"));
    webBrowser_->widget()->setParent(this);
    webBrowser_->widget()->setAccessibleName(QStringLiteral("Profil"));
    // Has to come before the resize: applyLayout, run by resize events, uses the controls without
    // a null check.
    buildControls();
    resize(WhoisOpenSize());
}

// A window deleted with its frame unloads here, while all of it still exists.
frmWhois::~frmWhois() {
    // Once the base class destructor runs, a virtual call no longer reaches this class's
    // unloadChild, and myUser_ is destroyed by then.
    unload();
}

// Builds a caption and its value side by side and returns only the value, the part that changes
// later. The caption must end in a colon, since its last character is cut for screen readers:
// "Idle:" is described as "Idle".
QLabel* frmWhois::valueLabel(const QString& caption, int row) {
    auto* name = new QLabel(caption, this);
    name->setGeometry(twips::rect(240, rowTop(row), 1335, 255));
    auto* value = new QLabel(this);
    value->setFont(UiFont(9, true));
    value->setGeometry(twips::rect(1680, rowTop(row), 3135, 255));
    // Values can hold text chosen by other people; as plain text, something like <b> appears as
    // typed.
    value->setTextFormat(Qt::PlainText);
    // Screen readers read the value itself (a label's accessible name is its text); the caption
    // without its colon says which value it is.
    value->setAccessibleDescription(caption.chopped(1));
    name->setBuddy(value);
    return value;
}

QCheckBox* frmWhois::displayBox(const QString& caption, int row) {
    auto* box = new QCheckBox(caption, this);
    // Disabled only for the user: the box displays a state, and setChecked still works from code.
    box->setEnabled(false);
    box->setAccessibleName(caption);
    const QRect place = twips::rect(5040, rowTop(row), 2055, 255);
    box->setGeometry(place);
    return box;
}

void frmWhois::buildControls() {
    lblNickname_ = valueLabel(QStringLiteral("Nickname:"), 0);
    lblNickname_->setObjectName(QStringLiteral("lblNickname"));
    lblIP_ = valueLabel(QStringLiteral("IP-Adresse:"), 1);
    lblIP_->setObjectName(QStringLiteral("lblIP"));
    lblIdle_ = valueLabel(QStringLiteral("Idle:"), 2);
    lblIdle_->setObjectName(QStringLiteral("lblIdle"));
    lblClient_ = valueLabel(QStringLiteral("Client:"), 3);
    lblClient_->setObjectName(QStringLiteral("lblClient"));
    lblServerlevel_ = valueLabel(QStringLiteral("Serverlevel:"), 4);
    lblServerlevel_->setObjectName(QStringLiteral("lblServerlevel"));
    chkRegistered_ = displayBox(QStringLiteral("Registriert"), 0);
    chkRegistered_->setObjectName(QStringLiteral("chkRegistered"));
    chkAway_ = displayBox(QStringLiteral("Away"), 1);
    chkAway_->setObjectName(QStringLiteral("chkAway"));
    chkIgnored_ = displayBox(QStringLiteral("Ignoriert"), 2);
    chkIgnored_->setObjectName(QStringLiteral("chkIgnored"));
    chkIgnoresYou_ = displayBox(QStringLiteral("Ignoriert Sie"), 3);
    chkIgnoresYou_->setObjectName(QStringLiteral("chkIgnoresYou"));
    chkOnline_ = displayBox(QStringLiteral("Online"), 4);
    chkOnline_->setObjectName(QStringLiteral("chkOnline"));

    // The design geometry is more than a first placement: ResizeWhois later works from wherever
    // these controls stand.
    const WhoisLayout design = WhoisDesignLayout();
    fraChannels_ = new QGroupBox(QStringLiteral("Räume"), this);
    fraChannels_->setAccessibleName(QStringLiteral("Räume"));
    fraChannels_->setGeometry(design.channelsFrame);
    lstChannels_ = new QListWidget(fraChannels_);
    lstChannels_->setObjectName(QStringLiteral("lstChannels"));
    lstChannels_->setAccessibleName(QStringLiteral("Räume des Benutzers"));
    lstChannels_->setGeometry(design.channelsList);
    webBrowser_->widget()->setGeometry(design.browser);
    cmdRefresh_ = new QPushButton(QStringLiteral("&Aktualisieren"), this);
    cmdRefresh_->setObjectName(QStringLiteral("cmdRefresh"));
    cmdRefresh_->setToolTip(QStringLiteral("Aktualisieren"));
    cmdRefresh_->setGeometry(design.refresh);

    // The button asks for the live data only; the profile page is not loaded again.
    connect(cmdRefresh_, &QPushButton::clicked, this, [this] { RefreshData(false); });
    connect(lstChannels_, &QListWidget::itemDoubleClicked, this, [this] { joinSelectedChannel(); });
}

void frmWhois::Init(const QString& User) {
    myUser_ = User;
    setWindowTitle(QStringLiteral("Whois ") + User);
    setAccessibleName(windowTitle());
    focusWindow();
    loadChild(QStringLiteral("whois"));
}

// Changes no label itself. The old values stay visible until ShowData or UserIsOffline is called.
void frmWhois::RefreshData(bool RefreshProfile) {
    client_.WhoIs(myUser_, QStringLiteral("w"));
    if (RefreshProfile) {
        // The session ID is read at each call, so the address carries the one valid at that
        // moment.
        webBrowser_->navigate(WhoisProfileAddress(myUser_, client_.SessionID()));
    }
}

void frmWhois::ShowData(const WhoisData& info) {
    lblNickname_->setText(info.User);
    lblIP_->setText(info.IPAdress);
    lblIdle_->setText(IdleCaption(info.Idle));
    lblClient_->setText(info.Client);
    lblServerlevel_->setText(ServerLevelCaption(info.ServerLevel));
    chkRegistered_->setChecked(info.Registered);
    chkAway_->setChecked(info.Away);
    chkIgnored_->setChecked(info.IsIgnored);
    chkIgnoresYou_->setChecked(info.IgnoresYou);
    // WhoisData is passed in only with an answer about the user, and that counts as being online.
    chkOnline_->setChecked(true);
    // Without this, each refresh would append the same rooms again.
    lstChannels_->clear();
    lstChannels_->addItems(DecodeWhoisChannels(info.Channels));
}

// No data comes with this call, so the nickname is taken from myUser_ and the rest is emptied. The
// profile page is left as it is.
void frmWhois::UserIsOffline() {
    chkOnline_->setChecked(false);
    lblNickname_->setText(myUser_);
    for (QLabel* label : {lblIP_, lblClient_, lblIdle_, lblServerlevel_}) {
        label->clear();
    }
    for (QCheckBox* box : {chkRegistered_, chkAway_, chkIgnored_, chkIgnoresYou_}) {
        box->setChecked(false);
    }
    lstChannels_->clear();
}

void frmWhois::joinSelectedChannel() {
    // With no current row, as in an empty list, nothing is joined.
    if (QListWidgetItem* item = lstChannels_->currentItem()) {
        client_.JoinChannel(item->text());
    }
}

void frmWhois::resizeEvent(QResizeEvent* event) {
    MdiChild::resizeEvent(event);
    applyLayout();
}

// Passes the present geometries and the new window size, then applies the result. Each layout is
// thus the input of the next one, and moving a control elsewhere would carry into all later
// resizes.
void frmWhois::applyLayout() {
    const WhoisLayout layout =
        ResizeWhois({webBrowser_->widget()->geometry(), cmdRefresh_->geometry(),
                     fraChannels_->geometry(), lstChannels_->geometry()},
                    size());
    webBrowser_->widget()->setGeometry(layout.browser);
    cmdRefresh_->setGeometry(layout.refresh);
    fraChannels_->setGeometry(layout.channelsFrame);
    lstChannels_->setGeometry(layout.channelsList);
}

void frmWhois::unloadChild() {
    // The registry finds the entry by nickname, so myUser_ must still be the name given to Init.
    session().registry.removeWhoisWindow(myUser_);
}
