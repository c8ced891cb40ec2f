/*
 * Shows the user's mail folders and single mails in one child window, with a tab strip that
 * switches between three frames. Lists, mails and deletions all take the same path: build an
 * address with the session id, fetch the page with a local clsQXWIClient, check that the window
 * still exists, then read the records into the widgets. A list row carries its mail's key,
 * openMail turns that into an id, and the mail last shown is the one deleteMail acts on. Writing
 * and replying are handed to the browser. Since events run during fetches and message boxes,
 * members may be touched afterwards only once a QPointer has confirmed the window.
 */
#include "web/frmmail.h"

#include "app/appstate.h"
#include "widgets/icons.h"
#include "platform/services.h"
#include "platform/twips.h"
#include "protocol/clsquorvix.h"
#include "session/sessioncontext.h"
#include "web/clsqxwiclient.h"
#include "widgets/twipsgeometry.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>

namespace {

// Positions are designed in twips.
constexpr int px(int value) {
    return twips::toPixels(value);
}

const QString kTitle = QStringLiteral("VelmoraQX");

// The hourglass for the length of a fetch, restored on every way out.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so the objects may nest: deleteMail holds one while
    // refreshList sets and restores its own.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time and upset that stack.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Position and width are given in twips, the height is the same for all buttons; the parent widget
// owns the result.
QPushButton* makeButton(const QString& text, QWidget* parent, int left, int top, int width) {
    auto* button = new QPushButton(text, parent);
    button->setAccessibleName(text);
    button->setGeometry(px(left), px(top), px(width), px(375));
    return button;
}

}  // namespace

frmMail::frmMail(SessionContext& session, const MailServer& server, BrowserOpener openBrowser,
                 QWidget* parent, const HttpLimits& limits)
    : MdiChild(session, parent),
      server_(server),
      openBrowser_(std::move(openBrowser)),
      limits_(limits) {
    setWindowTitle(QStringLiteral("Mails"));
    setAccessibleName(QStringLiteral("Mails"));
    setWindowIcon(VqxIcon(QStringLiteral("mail")));
    setFont(UiFont(9));

    // Created before the tab strip and the frames, because later siblings are stacked above
    // earlier ones and this panel is their background.
    tabArea_ = new QFrame(this);
    static_cast<QFrame*>(tabArea_)->setFrameShape(QFrame::StyledPanel);
    tabMails_ = new QTabBar(this);
    tabMails_->setObjectName(QStringLiteral("tabMails"));
    tabMails_->setAccessibleName(QStringLiteral("Mailordner"));
    tabMails_->setExpanding(false);
    const QList<QPair<QString, QString>> tabs = {
        {QStringLiteral("Posteingang"), QStringLiteral("inbox")},
        {QStringLiteral("Postausgang"), QStringLiteral("outbox")},
        {QStringLiteral("Neue Mail"), QStringLiteral("newmail")},
        {QStringLiteral("Mailansicht"), QStringLiteral("viewmail")},
    };
    // Each tab carries a fixed key as its data. selectTab and onTabChanged go by that key, so the
    // captions and the order of the tabs can change without touching them.
    for (const auto& tab : tabs) {
        tabMails_->setTabData(tabMails_->addTab(tab.first), tab.second);
    }

    const ListFrame in = buildListFrame(QStringLiteral("Posteingang"), QStringLiteral("Von"),
                                        QStringLiteral("sender"));
    fraInbox_ = in.frame;
    fraInbox_->setObjectName(QStringLiteral("fraInbox"));
    lviInbox_ = in.list;
    lviInbox_->setObjectName(QStringLiteral("lviInbox"));
    cmdInDelSel_ = in.delSel;
    cmdInRefresh_ = in.refresh;
    cmdInRefresh_->setObjectName(QStringLiteral("cmdInRefresh"));
    const ListFrame out = buildListFrame(QStringLiteral("Postausgang"), QStringLiteral("An"),
                                         QStringLiteral("receiver"));
    fraOutbox_ = out.frame;
    fraOutbox_->setObjectName(QStringLiteral("fraOutbox"));
    lviOutbox_ = out.list;
    lviOutbox_->setObjectName(QStringLiteral("lviOutbox"));
    cmdOutDelSel_ = out.delSel;
    cmdOutRefresh_ = out.refresh;
    cmdOutRefresh_->setObjectName(QStringLiteral("cmdOutRefresh"));
    buildViewFrame();
    // The inbox frame stays visible, which matches the first tab being current at the start.
    fraOutbox_->hide();
    fraView_->hide();

    // Connected only now: a QTabBar already emits currentChanged when its first tab is added, and
    // onTabChanged needs all three frames to exist.
    connect(tabMails_, &QTabBar::currentChanged, this, &frmMail::onTabChanged);
    connect(cmdInRefresh_, &QPushButton::clicked, this, &frmMail::RefreshInbox);
    connect(cmdOutRefresh_, &QPushButton::clicked, this, &frmMail::RefreshOutbox);
    // The activated item is not passed on; openMail takes the list's current item instead.
    connect(lviInbox_, &QTreeWidget::itemActivated, this, [this] { openMail(Mailbox::In); });
    connect(lviOutbox_, &QTreeWidget::itemActivated, this, [this] { openMail(Mailbox::Out); });
    connect(cmdDelete_, &QPushButton::clicked, this, &frmMail::deleteMail);
    connect(cmdReply_, &QPushButton::clicked, this,
            [this] { openInBrowser(MailReplyAddress(sessionId())); });

    resize(px(9660), px(6690));
    // A hidden widget gets its resize event only when it is shown, so the first layout is done
    // here directly.
    layoutControls();
    loadChild(QStringLiteral("mail"));
}

frmMail::ListFrame frmMail::buildListFrame(const QString& name, const QString& partyColumn,
                                           const QString& partyKey) {
    // The struct only carries pointers back to the constructor; the widgets belong to their Qt
    // parents.
    ListFrame f{};
    f.frame = new QFrame(this);
    f.frame->setAccessibleName(name);
    f.list = new QTreeWidget(f.frame);
    f.list->setAccessibleName(name);
    f.list->setRootIsDecorated(false);
    f.list->setUniformRowHeights(true);
    f.list->setSelectionMode(QAbstractItemView::SingleSelection);
    f.list->setHeaderLabels({partyColumn, QStringLiteral("Betreff"), QStringLiteral("Datum")});
    // The header cells keep a column key beside the visible caption; only the first differs
    // between the two folders, sender or receiver.
    f.list->headerItem()->setData(0, Qt::UserRole, partyKey);
    f.list->headerItem()->setData(1, Qt::UserRole, QStringLiteral("subject"));
    f.list->headerItem()->setData(2, Qt::UserRole, QStringLiteral("date"));
    f.list->setColumnWidth(0, px(2000));
    f.list->setColumnWidth(1, px(4000));
    f.list->setColumnWidth(2, px(2000));
    // Starting geometry only, as are the button positions below; layoutControls fits them to the
    // real window size.
    f.list->setGeometry(px(120), px(240), px(8055), px(4455));
    // Selecting several mails at once is not offered yet.
    f.delSel = makeButton(QStringLiteral("Auswahl l\u00f6schen"), f.frame, 120, 4680, 1695);
    f.delSel->setEnabled(false);
    f.refresh = makeButton(QStringLiteral("Aktualisieren"), f.frame, 1800, 4680, 1695);
    return f;
}

// A label's accessible name is its visible text (Qt's default when none is set), so a screen
// reader reads the sender, date and subject themselves; the description says which field it is.
QLabel* frmMail::addLabel(const QString& text, int left, int top, const QString& description) {
    // Labels are children of fraView_, so buildViewFrame has to create that frame before its first
    // call here.
    auto* label = new QLabel(text, fraView_);
    label->setAccessibleDescription(description);
    label->move(px(left), px(top));
    label->adjustSize();
    return label;
}

void frmMail::buildViewFrame() {
    fraView_ = new QFrame(this);
    fraView_->setObjectName(QStringLiteral("fraView"));
    fraView_->setAccessibleName(QStringLiteral("Mailansicht"));
    lblFromTo_ = addLabel(QStringLiteral("Von:"), 120, 240);
    lblFromTo_->setObjectName(QStringLiteral("lblFromTo"));
    lblDate_ = addLabel(QStringLiteral("Datum:"), 120, 600);
    lblSubject_ = addLabel(QStringLiteral("Betreff:"), 120, 960);
    // The three value labels hold this placeholder until openMail fills them.
    const QString unknown = QStringLiteral("Unbekannt");
    lblNickName_ = addLabel(unknown, 1080, 240, QStringLiteral("Absender oder Empfänger"));
    lblNickName_->setObjectName(QStringLiteral("lblNickName"));
    lblDatum_ = addLabel(unknown, 1080, 600, QStringLiteral("Datum der Mail"));
    lblDatum_->setObjectName(QStringLiteral("lblDatum"));
    lblBetreff_ = addLabel(unknown, 1080, 960, QStringLiteral("Betreff der Mail"));
    lblBetreff_->setObjectName(QStringLiteral("lblBetreff"));
    QFont bold = lblBetreff_->font();
    bold.setBold(true);
    bold.setUnderline(true);
    lblBetreff_->setFont(bold);
    // addLabel measured the text in the normal font; bold needs more room, so the label is sized
    // again.
    lblBetreff_->adjustSize();
    for (QLabel* label : {lblNickName_, lblDatum_, lblBetreff_}) {
        // Mail texts are shown as they are, never as markup.
        label->setTextFormat(Qt::PlainText);
    }
    lblFromTo_->setBuddy(lblNickName_);
    lblDate_->setBuddy(lblDatum_);
    lblSubject_->setBuddy(lblBetreff_);

    txtViewMsg_ = new QPlainTextEdit(fraView_);
    txtViewMsg_->setObjectName(QStringLiteral("txtViewMsg"));
    txtViewMsg_->setAccessibleName(QStringLiteral("Nachricht"));
    txtViewMsg_->setReadOnly(true);
    txtViewMsg_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtViewMsg_->setGeometry(px(120), px(1320), px(8055), px(3255));
    cmdDelete_ = makeButton(QStringLiteral("L\u00f6schen"), fraView_, 5040, 4680, 1575);
    cmdDelete_->setObjectName(QStringLiteral("cmdDelete"));
    cmdReply_ = makeButton(QStringLiteral("Antworten"), fraView_, 6600, 4680, 1575);
    cmdReply_->setObjectName(QStringLiteral("cmdReply"));
    // There is nothing to delete or answer until openMail has shown a mail, which then enables the
    // buttons.
    cmdDelete_->setEnabled(false);
    cmdReply_->setEnabled(false);
}

// The designed margins around the tab strip, its frames and their lists, kept on resizing.
void frmMail::layoutControls() {
    // At the designed 9660 by 6690 twips the tab area is 9420 by 6450, the frames are 9180 by
    // 5970, the lists 8940 by 5250, and the buttons start at 5475.
    const int tabWidth = width() - 2 * px(120);
    const int tabHeight = height() - 2 * px(120);
    setGeometryIfValid(tabArea_, QRect(px(120), px(120), tabWidth, tabHeight));
    setGeometryIfValid(tabMails_,
                       QRect(px(120), px(120), tabWidth, tabMails_->sizeHint().height()));
    const int frameWidth = tabWidth - px(240);
    const int frameHeight = tabHeight - px(480);
    for (QFrame* frame : {fraInbox_, fraOutbox_, fraView_}) {
        setGeometryIfValid(frame, QRect(px(240), px(480), frameWidth, frameHeight));
    }
    const int buttonTop = frameHeight - px(495);
    for (QTreeWidget* list : {lviInbox_, lviOutbox_}) {
        setGeometryIfValid(list,
                           QRect(px(120), px(240), frameWidth - px(240), frameHeight - px(720)));
    }
    for (QPushButton* button : {cmdInDelSel_, cmdInRefresh_, cmdOutDelSel_, cmdOutRefresh_}) {
        // The x position stays as built; only the bottom edge moves. The clamp to 0 keeps the
        // buttons from leaving the frame at the top when the window is very low.
        button->move(button->x(), qMax(0, buttonTop));
    }
    setGeometryIfValid(txtViewMsg_,
                       QRect(px(120), px(1320), frameWidth - px(240), frameHeight - px(1920)));
    // Both buttons follow the right edge: in a frame 9180 twips wide, delete starts at 5925 and
    // reply at 7485, ending at 9060 like the text box.
    cmdDelete_->move(qMax(0, frameWidth - px(3255)), qMax(0, buttonTop));
    cmdReply_->move(qMax(0, frameWidth - px(1695)), qMax(0, buttonTop));
}

void frmMail::resizeEvent(QResizeEvent* event) {
    MdiChild::resizeEvent(event);
    layoutControls();
}

// Shows the window first and then fills both folders one after the other. Every step in between
// can run events that close the window, hence the check after each one; after the last
// processEvents no member is used, so none is needed there.
void frmMail::LoadWindow() {
    QPointer<frmMail> self(this);
    show();
    QCoreApplication::processEvents();
    if (!self) return;
    RefreshInbox();
    if (!self) return;
    QCoreApplication::processEvents();
    if (!self) return;
    RefreshOutbox();
    if (!self) return;
    QCoreApplication::processEvents();
}

void frmMail::RefreshInbox() {
    refreshList(Mailbox::In);
}

void frmMail::RefreshOutbox() {
    refreshList(Mailbox::Out);
}

// Asked for anew with each address instead of being stored, so that a page request carries the
// client's present session id.
QString frmMail::sessionId() const {
    return session().QuorvixClient.SessionID();
}

// Window events run while a page is fetched; the window may have been closed meanwhile.
bool frmMail::fetch(clsQXWIClient& client, const QString& url) {
    // The result only says whether this window still exists, not whether the page came; that is
    // for client.DataOK() to tell. On false the caller must return without touching a member. The
    // client has to be the caller's local object, so that it survives the window.
    QPointer<frmMail> self(this);
    client.GetWI(url);
    return !self.isNull();
}

void frmMail::openInBrowser(const QString& url) {
    // Calling an empty std::function would throw, so without an opener the request is dropped.
    if (openBrowser_) {
        openBrowser_(url);
    }
}

void frmMail::showFailure() {
    // The box can let events run, so a caller that goes on using the window has to check
    // afterwards that it still exists. Without platform services the failure is not shown.
    if (IPlatformServices* services = App().Services) {
        services->messageBox(QStringLiteral("Fehlgeschlagen!"), IPlatformServices::Icon::Error,
                             IPlatformServices::Buttons::Ok, kTitle);
    }
}

void frmMail::refreshList(Mailbox box) {
    const bool in = box == Mailbox::In;
    QPushButton* button = in ? cmdInRefresh_ : cmdOutRefresh_;
    QTreeWidget* list = in ? lviInbox_ : lviOutbox_;
    // Events run during the fetch, so an enabled button would let a second click start another
    // refresh of the same list inside this one.
    button->setEnabled(false);
    WaitCursor wait;
    list->clear();
    clsQXWIClient page(limits_);
    // With the window gone there is no button left to enable. The cursor guard and the page are
    // locals and still clean up properly.
    if (!fetch(page, MailPageAddress(server_, MailPage::List, box, sessionId()))) {
        return;
    }
    // A failure does not end the method, because the button has to be enabled again at the end.
    if (!page.DataOK()) {
        QPointer<frmMail> self(this);
        showFailure();
        if (!self) return;
    }
    for (const MailListRow& row : MailListRows(page.table(), box)) {
        // Constructing the item with the list as parent appends it and gives the list ownership.
        // The row's key goes into the first column's user data, where openMail looks for it.
        auto* item = new QTreeWidgetItem(list, {row.party, row.subject, row.date});
        item->setData(0, Qt::UserRole, row.key);
    }
    button->setEnabled(true);
}

void frmMail::openMail(Mailbox box) {
    const bool in = box == Mailbox::In;
    QTreeWidgetItem* item = (in ? lviInbox_ : lviOutbox_)->currentItem();
    // In Qt the current item and the selected one can differ, so a row that has the focus but no
    // selection opens nothing.
    if (item == nullptr || !item->isSelected()) {
        return;
    }
    // Copied out before the fetch: a refresh running meanwhile clears the list and deletes the
    // item.
    const QString idText = MailIdOfKey(item->data(0, Qt::UserRole).toString());
    WaitCursor wait;
    // The view appears before the page arrives and shows its earlier content until then. If the
    // fetch fails, those texts and the remembered mail id both stay, so they still belong
    // together.
    selectTab(QStringLiteral("viewmail"));
    clsQXWIClient page(limits_);
    if (!fetch(page, MailPageAddress(server_, MailPage::View, box, sessionId(), idText))) {
        return;
    }
    MailView view;
    if (!page.DataOK()) {
        showFailure();
        return;
    }
    if (!ReadMailView(page.table(), &view)) {
        return;
    }
    // Only a mail that is shown becomes the one that "Löschen" deletes.
    currentMailbox_ = in ? QStringLiteral("in") : QStringLiteral("out");
    currentMailId_ = idText.toInt();
    // An inbox mail names its sender, an outbox mail its receiver; the caption follows the folder.
    lblFromTo_->setText(in ? QStringLiteral("Von:") : QStringLiteral("An:"));
    lblNickName_->setText(view.party);
    lblDatum_->setText(view.date);
    lblBetreff_->setText(view.subject);
    for (QLabel* label : {lblFromTo_, lblNickName_, lblDatum_, lblBetreff_}) {
        // No Qt layout manages these labels, so each has to be resized to its new text or longer
        // values would be cut off.
        label->adjustSize();
    }
    txtViewMsg_->setPlainText(view.text);
    cmdDelete_->setEnabled(true);
    // Only received mails can be answered, so for an outbox mail the button is switched off, even
    // if the mail shown before had it on.
    cmdReply_->setEnabled(in);
}

void frmMail::deleteMail() {
    IPlatformServices* services = App().Services;
    // Without platform services the question cannot be asked, and then nothing is deleted. Any
    // answer but Yes ends here as well.
    if (services == nullptr ||
        services->messageBox(QStringLiteral("Soll diese Mail wirklich gel\u00f6scht werden?"),
                             IPlatformServices::Icon::Question, IPlatformServices::Buttons::YesNo,
                             kTitle) != IPlatformServices::Answer::Yes) {
        return;
    }
    QPointer<frmMail> self(this);
    if (!self) return;
    cmdDelete_->setEnabled(false);
    WaitCursor wait;
    // The folder is fixed before the fetch. Should another mail be opened while it runs, the tab
    // and the list refreshed below still belong to the deleted mail.
    const bool in = currentMailbox_ == QLatin1String("in");
    const bool out = currentMailbox_ == QLatin1String("out");
    bool ok = false;
    // If the remembered folder is neither of the two, no request is sent, ok stays false and the
    // user gets the failure message.
    if (in || out) {
        clsQXWIClient page(limits_);
        const Mailbox box = in ? Mailbox::In : Mailbox::Out;
        if (!fetch(page, MailPageAddress(server_, MailPage::Delete, box, sessionId(),
                                         QString::number(currentMailId_)))) {
            return;
        }
        ok = page.DataOK();
    }
    if (ok) {
        selectTab(in ? QStringLiteral("inbox") : QStringLiteral("outbox"));
        // Lets the folder's tab be painted before refreshList starts its own blocking fetch; the
        // window may be closed in the meantime.
        QCoreApplication::processEvents();
        if (!self) return;
        refreshList(in ? Mailbox::In : Mailbox::Out);
    } else {
        showFailure();
    }
    // Both branches above can run events, in the list's fetch or in the message box, so the window
    // is checked once more before its button is used.
    if (!self) return;
    cmdDelete_->setEnabled(true);
}

// Finds the tab by its key and brings its frame to the front; an unknown key changes nothing.
void frmMail::selectTab(const QString& key) {
    for (int i = 0; i < tabMails_->count(); ++i) {
        if (tabMails_->tabData(i).toString() != key) {
            continue;
        }
        // setCurrentIndex emits nothing when the index stays the same, so onTabChanged is called
        // by hand. Otherwise the signal calls it: opening a mail from the inbox moves from index 0
        // to 3 and so shows the view frame.
        if (tabMails_->currentIndex() == i) {
            onTabChanged(i);
        } else {
            tabMails_->setCurrentIndex(i);
        }
        return;
    }
}

void frmMail::onTabChanged(int index) {
    // All frames are hidden first, so that at most one is visible whichever tab was current
    // before.
    fraInbox_->hide();
    fraOutbox_->hide();
    fraView_->hide();
    const QString key = tabMails_->tabData(index).toString();
    if (key == QLatin1String("inbox")) {
        fraInbox_->show();
    } else if (key == QLatin1String("outbox")) {
        fraOutbox_->show();
    } else if (key == QLatin1String("viewmail")) {
        fraView_->show();
    } else if (key == QLatin1String("newmail")) {
        // This tab has no frame of its own: the area stays empty and the page for a new mail opens
        // in the browser.
        openInBrowser(NewMailAddress(sessionId()));
    }
}
