/*
 * Wraps a web view in a child window with a tool bar, an address box and a status bar. Tool bar
 * actions, typed addresses and ShowURL all drive the view; its signals flow back to fill the
 * address list, the progress bar, the status text and the title. The window opens on a favourites
 * page that it writes to a local file with the current session ID, and it deletes that file on
 * unloading. The flag favouritesWritten_ links the two steps.
 */
#include "mainwindow/frmbrowser.h"

#include "widgets/icons.h"
#include "mainwindow/webpages.h"
#include "platform/webview.h"
#include "platform/webviewreports.h"
#include "protocol/clsquorvix.h"
#include "session/sessioncontext.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

frmBrowser::frmBrowser(SessionContext& session, IWebView* view, const QString& favouritesPath,
                       QWidget* parent)
    : MdiChild(session, parent), webBrowser_(view), favouritesPath_(favouritesPath) {
    setWindowTitle(QStringLiteral("Browser"));
    setAccessibleName(QStringLiteral("Browser"));
    setWindowIcon(VqxIcon(QStringLiteral("browser")));
    setFont(UiFont(8.25));
    resize(562, 329);
    // The view must not be null. As a child of this window it is deleted along with it.
    webBrowser_->setParent(this);

    tbaTop_ = new QToolBar(this);
    buildToolBar();
    icbAddress_ = new QComboBox(this);
    icbAddress_->setObjectName(QStringLiteral("icbAddress"));
    icbAddress_->setEditable(true);
    // Enter adds nothing to the list by itself; entries come from addAddress, which runs once a
    // navigation is complete.
    icbAddress_->setInsertPolicy(QComboBox::NoInsert);
    // Visited addresses are offered in the list only; Enter opens the address as typed.
    icbAddress_->setCompleter(nullptr);
    icbAddress_->setAccessibleName(QStringLiteral("Adresse"));
    // Keys reach the combo box, which holds the focus for its line edit.
    icbAddress_->installEventFilter(this);
    icbAddress_->lineEdit()->installEventFilter(this);

    sbaStatus_ = new QStatusBar(this);
    sbaStatus_->setSizeGripEnabled(false);
    status_ = new QLabel(QStringLiteral("Bereit."), sbaStatus_);
    status_->setObjectName(QStringLiteral("lblStatus"));
    barProgress_ = new QProgressBar(sbaStatus_);
    barProgress_->setObjectName(QStringLiteral("barProgress"));
    barProgress_->setFixedSize(128, 16);
    barProgress_->setTextVisible(false);
    barProgress_->setAccessibleName(QStringLiteral("Ladefortschritt"));
    sbaStatus_->addWidget(status_, 1);
    sbaStatus_->addPermanentWidget(barProgress_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(tbaTop_);
    layout->addWidget(icbAddress_);
    layout->addWidget(webBrowser_->widget(), 1);
    layout->addWidget(sbaStatus_);

    // The signals are connected before GoFavos starts the first navigation, so its progress and
    // address are reported too.
    connect(webBrowser_, &IWebView::statusTextChanged, status_, &QLabel::setText);
    connect(webBrowser_, &IWebView::progressChanged, this, &frmBrowser::onProgress);
    connect(webBrowser_, &IWebView::downloadComplete, barProgress_, &QWidget::hide);
    connect(webBrowser_, &IWebView::documentComplete, barProgress_, &QWidget::hide);
    connect(webBrowser_, &IWebView::navigateComplete, this, [this](const QString& address) {
        addAddress(address);
        barProgress_->hide();
    });
    connect(webBrowser_, &IWebView::titleChanged, this, &frmBrowser::onTitle);

    loadChild(QStringLiteral("browser"));
    barProgress_->hide();
    addAddress(WebHostAddress() + QLatin1Char('/'));
    // Comes last because it navigates, and the handlers need the address box, status bar and
    // progress bar to exist.
    GoFavos();
}

// A window deleted with its frame unloads here, while all of it still exists.
frmBrowser::~frmBrowser() {
    unload();
}

void frmBrowser::buildToolBar() {
    tbaTop_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tbaTop_->setIconSize(QSize(16, 16));
    tbaTop_->setMovable(false);
    tbaTop_->setAccessibleName(QStringLiteral("Browser-Werkzeugleiste"));
    // Adds one action and connects it with the window as context, so the connection ends with the
    // window. The key becomes the object name by which the action can be found.
    const auto add = [this](const QString& text, const QString& key, const QString& icon,
                            auto slot) {
        QAction* action = tbaTop_->addAction(VqxIcon(icon), text);
        action->setObjectName(key);
        connect(action, &QAction::triggered, this, slot);
    };
    add(QStringLiteral("Zurück"), QStringLiteral("back"), QStringLiteral("back"),
        [this] { webBrowser_->goBack(); });
    add(QStringLiteral("Vorwärts"), QStringLiteral("forward"), QStringLiteral("forward"),
        [this] { webBrowser_->goForward(); });
    add(QStringLiteral("Aktualisieren"), QStringLiteral("refresh"), QStringLiteral("refresh"),
        [this] { webBrowser_->reload(); });
    add(QStringLiteral("Startseite"), QStringLiteral("home"), QStringLiteral("home"),
        [this] { webBrowser_->goHome(); });
    add(QStringLiteral("Favoriten"), QStringLiteral("favos"), QStringLiteral("favos"),
        [this] { GoFavos(); });
    add(QStringLiteral("Suche"), QStringLiteral("search"), QStringLiteral("search"),
        [this] { webBrowser_->navigate(QUrl(SearchStartAddress())); });
}

void frmBrowser::ShowURL(const QString& url) {
    // fromUserInput also accepts incomplete input, such as a host name without a scheme.
    webBrowser_->navigate(QUrl::fromUserInput(url));
}

void frmBrowser::GoFavos() {
    const QString sessionId = session().QuorvixClient.SessionID();
    // The page is written anew at each call, with the session ID of that moment. If writing fails,
    // the view stays on its current page.
    if (!WriteFavouritesPage(favouritesPath_, sessionId)) {
        return;
    }
    // Set only after a successful write, so that unloading removes the file only if this window
    // wrote it.
    favouritesWritten_ = true;
    webBrowser_->navigate(QUrl::fromLocalFile(favouritesPath_));
}

void frmBrowser::addAddress(const QString& address) {
    icbAddress_->addItem(VqxIcon(QStringLiteral("html")), address);
    // The newest entry becomes the current one: after the fifth address this is index 4. An
    // address visited twice is listed twice.
    icbAddress_->setCurrentIndex(icbAddress_->count() - 1);
}

void frmBrowser::onProgress(int progress, int maximum) {
    // A range of 0 to 0 would turn the bar into a busy indicator, so an unknown total just resets
    // the value.
    if (maximum <= 0) {
        barProgress_->setValue(0);
        return;
    }
    // The maximum goes first because setValue ignores values outside the current range.
    barProgress_->setMaximum(maximum);
    const int value = qMax(progress, 0);
    // A progress of -1 counts as 0, while 120 of 100 is not set at all; the bar is shown in both
    // cases.
    if (value <= maximum) {
        barProgress_->setValue(value);
    }
    barProgress_->show();
}

void frmBrowser::onTitle(const QString& title) {
    // A page titled News gives "News - Browser".
    setWindowTitle(title + QStringLiteral(" - Browser"));
    session().taskbar.UpdateTaskbarTab(this, QString());
}

bool frmBrowser::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == icbAddress_ || watched == icbAddress_->lineEdit()) &&
        event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Key_Return is the main key, Key_Enter the one on the number pad.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const QUrl address = TypedAddress(icbAddress_->currentText());
            if (address.isValid()) {
                webBrowser_->navigate(address);
            }
            // The key is consumed even when the address is invalid, so the combo box does not act
            // on it as well.
            return true;
        }
    }
    return MdiChild::eventFilter(watched, event);
}

void frmBrowser::unloadChild() {
    removeFavourites();
}

void frmBrowser::removeFavourites() {
    if (favouritesWritten_) {
        // Cleared before the file is removed, so a second call does nothing until GoFavos has
        // written the page again.
        favouritesWritten_ = false;
        QFile::remove(favouritesPath_);
    }
}
