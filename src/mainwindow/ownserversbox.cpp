/*
 * Lets the user add and remove own chat servers. The list in servers_ is the working copy: it is
 * loaded once at construction, and each successful change saves it as a whole and then rebuilds
 * the visible list from it. List rows and servers_ keep the same order, so a row number doubles as
 * an index. A new entry is checked before anything is changed, and a refused one leaves list and
 * input fields as they were.
 */
#include "mainwindow/ownserversbox.h"

#include "app/appstate.h"
#include "platform/services.h"
#include "session/logincontroller.h"

#include <QCheckBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// Hands back the same pointer with its own type, so a widget can be created, named, placed and
// assigned in one expression. The accessible name is passed separately because button texts
// contain a mnemonic ampersand.
template <typename T>
T* named(T* widget, const char* name, const QString& accessible, const QRect& place) {
    widget->setObjectName(QLatin1String(name));
    widget->setAccessibleName(accessible);
    widget->setGeometry(place);
    return widget;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& place,
              QWidget* buddy) {
    auto* l = named(new QLabel(text, parent), name, text, place);
    // A mnemonic such as the one in "&Host:" moves the focus to the buddy, so the field has to be
    // created before its label.
    l->setBuddy(buddy);
    return l;
}

// Gives, for example, "Home (myhost:7000, TLS)", or "Home (myhost:7000)" without encryption.
QString entryText(const OwnServer& server) {
    return server.caption + QStringLiteral(" (") + server.host + QLatin1Char(':') +
           QString::number(server.port) +
           (server.tls ? QStringLiteral(", TLS)") : QStringLiteral(")"));
}

}  // namespace

// Laid out in the page's coordinates below the login check boxes.
OwnServersBox::OwnServersBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ownServers"));
    lstOwnServers_ = named(new QListWidget(this), "lstOwnServers", QStringLiteral("Eigene Server"),
                           QRect(0, 20, 290, 72));
    label(this, "lblOwnServers", QStringLiteral("Eigene Server:"), QRect(0, 0, 290, 18),
          lstOwnServers_);
    cmdRemoveServer_ = named(new QPushButton(QStringLiteral("E&ntfernen"), this), "cmdRemoveServer",
                             QStringLiteral("Entfernen"), QRect(298, 20, 95, 25));
    txtServerCaption_ = named(new QLineEdit(this), "txtServerCaption",
                              QStringLiteral("Bezeichnung"), QRect(84, 100, 206, 22));
    label(this, "lblServerCaption", QStringLiteral("&Bezeichnung:"), QRect(0, 102, 82, 18),
          txtServerCaption_);
    txtServerHost_ = named(new QLineEdit(this), "txtServerHost", QStringLiteral("Host"),
                           QRect(84, 126, 120, 22));
    label(this, "lblServerHost", QStringLiteral("&Host:"), QRect(0, 128, 82, 18), txtServerHost_);
    txtServerPort_ = named(new QLineEdit(this), "txtServerPort", QStringLiteral("Port"),
                           QRect(240, 126, 50, 22));
    label(this, "lblServerPort", QStringLiteral("&Port:"), QRect(208, 128, 32, 18), txtServerPort_);
    // Keeps letters out while typing but does not settle whether the port is usable: 0 and values
    // above 65535 can pass. addServer() hands the entry to OwnServerError() before storing it.
    txtServerPort_->setValidator(new QIntValidator(0, 99999, txtServerPort_));
    chkServerTls_ =
        named(new QCheckBox(QStringLiteral("&Verschlüsselt (TLS)"), this), "chkServerTls",
              QStringLiteral("Verschlüsselt (TLS)"), QRect(84, 152, 206, 20));
    // Encryption is the starting choice. addServer() does not reset the box, so later entries
    // begin with the user's last setting.
    chkServerTls_->setChecked(true);
    cmdAddServer_ = named(new QPushButton(QStringLiteral("&Hinzufügen"), this), "cmdAddServer",
                          QStringLiteral("Hinzufügen"), QRect(298, 100, 95, 25));
    // Spells out the focus order so that it does not depend on the order in which the widgets are
    // created above.
    setTabOrder(lstOwnServers_, cmdRemoveServer_);
    setTabOrder(cmdRemoveServer_, txtServerCaption_);
    setTabOrder(txtServerCaption_, txtServerHost_);
    setTabOrder(txtServerHost_, txtServerPort_);
    setTabOrder(txtServerPort_, chkServerTls_);
    setTabOrder(chkServerTls_, cmdAddServer_);
    // The children have fixed positions and no layout, so the size is given by hand; it has to
    // enclose the right edge at 393 and the lower edge at 172.
    resize(395, 176);

    connect(cmdAddServer_, &QPushButton::clicked, this, &OwnServersBox::addServer);
    connect(cmdRemoveServer_, &QPushButton::clicked, this, &OwnServersBox::removeServer);
    // Comes last because fillList() uses the list and the remove button.
    servers_ = LoadOwnServers();
    fillList();
}

void OwnServersBox::fillList() {
    // Clearing also drops the selection, which is why addServer() sets the current row again
    // afterwards.
    lstOwnServers_->clear();
    for (const OwnServer& server : servers_) {
        lstOwnServers_->addItem(entryText(server));
    }
    // Depends on whether there are entries, not on a selection, so removeServer() has to check the
    // row itself.
    cmdRemoveServer_->setEnabled(!servers_.isEmpty());
}

void OwnServersBox::addServer() {
    bool numeric = false;
    const int port = txtServerPort_->text().trimmed().toInt(&numeric);
    // A port text that is empty or not a number goes into the entry as port 0, and the check below
    // judges it like any other value.
    const OwnServer server{txtServerCaption_->text().trimmed(), txtServerHost_->text().trimmed(),
                           numeric ? port : 0, chkServerTls_->isChecked()};
    // Collects the captions of the fixed servers and the user's own, so that the check can compare
    // the new caption with both.
    QStringList taken;
    for (const ServerEntry& fixed : LoginController::ServerList()) taken << fixed.caption;
    for (const OwnServer& own : servers_) taken << own.caption;
    const QString error = OwnServerError(server, taken);
    if (!error.isEmpty()) {
        App().Services->messageBox(error, IPlatformServices::Icon::Warning,
                                   IPlatformServices::Buttons::Ok, QStringLiteral("Eigene Server"));
        // Leaves before anything is stored or cleared, so the user can correct the typed values.
        return;
    }
    servers_.append(server);
    SaveOwnServers(servers_);
    fillList();
    txtServerCaption_->clear();
    txtServerHost_->clear();
    txtServerPort_->clear();
    // The new entry was appended, so it is the last row.
    lstOwnServers_->setCurrentRow(int(servers_.size()) - 1);
}

// A certificate pinned for the entry goes with it: adding the server again asks afresh.
void OwnServersBox::removeServer() {
    const int row = lstOwnServers_->currentRow();
    // The current row is -1 when nothing is selected.
    if (row < 0 || row >= servers_.size()) {
        return;
    }
    // Taken out as a copy, because host and port are still needed after the entry has left the
    // list.
    const OwnServer gone = servers_.takeAt(row);
    ForgetPinnedCertificate(gone.host, gone.port);
    SaveOwnServers(servers_);
    fillList();
}
