/*
 * Builds the main frame: menus, top strip, child area, side panel, task bar and tray icon, and
 * ties them to one session. Tool buttons turn into server requests or child windows; a child
 * window gets its frame in addChildWindow(). The task bar mirrors the session's TaskbarModel:
 * clicks go to the model, and its signals change the tabs. The popup menus act on the session's
 * PopupChannel as it is when an entry is chosen. Closing passes through closeEvent(), which either
 * leaves the frame in the notification area or closes the children and logs out.
 */
#include "mainwindow/frmmain.h"

#include "app/appstate.h"
#include "app/misc.h"
#include "conversation/conversationwindow.h"
#include "mainwindow/aboutbox.h"
#include "mainwindow/frmbrowser.h"
#include "mainwindow/frmoptionen.h"
#include "widgets/icons.h"
#include "mainwindow/mp3playerline.h"
#include "mainwindow/mp3playermodel.h"
#include "mainwindow/statuspanel.h"
#include "mainwindow/newspanel.h"
#include "mainwindow/sidepanel.h"
#include "mainwindow/toplayout.h"
#include "mainwindow/trayicon.h"
#include "mainwindow/webpages.h"
#include "platform/systemtray.h"
#include "platform/webview.h"
#include "protocol/clsquorvix.h"
#include "session/sessioncontext.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QToolButton>
#include <QVBoxLayout>

// The one-line text strip of the top bar; a click opens its link in a browser of the desktop.
class AdTextStrip : public QWidget {
public:
    explicit AdTextStrip(QWidget* parent) : QWidget(parent) {
        setAccessibleName(QStringLiteral("Hinweiszeile"));
    }

    // Hides QWidget::show(), so this overload only sets the content and does not make the strip
    // visible. An empty url gives the plain arrow, no tool tip and a strip that ignores clicks.
    void show(const QString& text, const QString& url) {
        text_ = text;
        url_ = url;
        setCursor(url.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
        setToolTip(url);
        update();
    }
    QString text() const { return text_; }
    QString url() const { return url_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(UiFont(8.25, true));
        p.setPen(QColor(36, 94, 220));
        // drawText() takes the baseline, not the top edge. With an ascent of 11 pixels the
        // baseline lies at 14, which puts the top of the line at 3.
        p.drawText(QPoint(2, 3 + p.fontMetrics().ascent()), text_);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && !url_.isEmpty()) {
            OpenDocument(url_, true);
        }
    }

private:
    QString text_;
    QString url_;
};

namespace {

constexpr int kBottomHeight = 26;  // 390 twips
const QString kCaption =
    QStringLiteral("VelmoraQX - der velmorisch komfortable Quorvix-Chat-Client");

}  // namespace

// The task bar model lives inside the session and the frame keeps a bare pointer to it, so the
// session has to outlive the frame.
frmMain::frmMain(SessionContext& session, WebViewFactory webViews, QWidget* parent)
    : QMainWindow(parent),
      session_(session),
      taskbar_(&session.taskbar),
      webViews_(std::move(webViews)) {
    setWindowTitle(kCaption);
    setAccessibleName(windowTitle());
    setWindowIcon(VqxIcon(QStringLiteral("channel-off")));
    // An accepted close deletes the frame. When closeEvent() ignores the event, the frame lives on
    // and can be shown again.
    setAttribute(Qt::WA_DeleteOnClose);
    // resizeEvent() uses picPanel_, which does not exist yet. This works because Qt holds back the
    // resize event of a hidden widget until it is shown; do not show the frame before the panel is
    // built.
    resize(1024, 700);

    buildMenus();
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildTop();
    column->addWidget(picTop_);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    mdiArea_ = new QMdiArea(central);
    mdiArea_->setObjectName(QStringLiteral("mdiArea"));
    mdiArea_->setAccessibleName(QStringLiteral("Fensterbereich"));
    mdiArea_->setBackground(palette().brush(QPalette::Dark));
    connect(mdiArea_, &QMdiArea::subWindowActivated, this, &frmMain::onSubWindowActivated);
    middle->addWidget(mdiArea_, 1);
    picPanel_ = new SidePanel(session_, central);
    picPanel_->setObjectName(QStringLiteral("picPanel"));
    middle->addWidget(picPanel_);
    column->addLayout(middle, 1);

    buildTaskBar();
    // buildTaskBar() keeps only the tab bar in a member; its parent is the bottom strip that
    // belongs in the column.
    column->addWidget(tstTaskbar_->parentWidget());
    setCentralWidget(central);
    // Connects to mdiArea_, so it has to come after the child area has been created.
    buildWindowKeys();
    buildTray();

    // The panel starts laid out at full width, then collapsed by one toggle.
    picPanel_->setFixedWidth(SidePanel::kPanelWidth);
    PanelResized();
    TogglePanel();
    mp3Line_->player().Load();
    picBox_->loadAds();
}

// The child area, the task bar and the child windows die after this body, in the base class
// destructor; what they signal then must not reach this frame's slots any more.
frmMain::~frmMain() {
    disconnect(mdiArea_, nullptr, this, nullptr);
    disconnect(taskbar_, nullptr, this, nullptr);
}

// ---- Menus ----

void frmMain::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Datei"));
    QAction* quit =
        file->addAction(VqxIcon(QStringLiteral("shutdown")), QStringLiteral("&Beenden"));
    // The menu's "Beenden" logs out as it always did, whatever the tray settings say.
    connect(quit, &QAction::triggered, this, [this] {
        // close() runs closeEvent() before it returns, so the flag has to be set first.
        closeForReal_ = true;
        close();
    });
    QMenu* help = menuBar()->addMenu(QStringLiteral("?"));
    QAction* info = help->addAction(VqxIcon(QStringLiteral("logo")), QStringLiteral("&Info"));
    connect(info, &QAction::triggered, this, [this] { ShowAboutBox(this); });
    buildUserMenu();
    buildChannelMenu();
}

// The channel is looked up when an entry is chosen, not when the menu is built, so one menu serves
// whichever channel opened it. Without a channel the choice is dropped.
void frmMain::userMenuAction(const QString& action, const QString& param) {
    if (IChannelWindow* channel = session_.PopupChannel) {
        channel->ProcessUserMenuAction(action, param);
    }
}

void frmMain::buildUserMenu() {
    mnuUser_ = new QMenu(QStringLiteral("Benutzer"), this);
    // The action word is captured by value because the connection outlives this helper. The action
    // is returned for entries whose visibility changes later.
    const auto item = [this](const QString& text, const QString& action) {
        QAction* a = mnuUser_->addAction(text);
        connect(a, &QAction::triggered, this, [this, action] { userMenuAction(action); });
        return a;
    };
    item(QStringLiteral("&Dialog starten"), QStringLiteral("dia"));
    item(QStringLiteral("&Whois/Profil"), QStringLiteral("profil"));
    mnuUser_->addSeparator();
    QMenu* op = mnuUser_->addMenu(QStringLiteral("Op"));
    // The position in this list is the level that gets sent, from 0 to 8. The third entry, for
    // example, reads "Op-Level 2 (permanent)" and sends "level" with "2", so an entry inserted in
    // the middle would shift all levels after it.
    const QStringList kinds = {QStringLiteral("(deop)"),      QStringLiteral("(temporär)"),
                               QStringLiteral("(permanent)"), QStringLiteral("(permanent)"),
                               QStringLiteral("(permanent)"), QStringLiteral("(permanent)"),
                               QStringLiteral("(permanent)"), QStringLiteral("(permanent)"),
                               QStringLiteral("(Raumadmin)")};
    for (int level = 0; level < kinds.size(); ++level) {
        QAction* a = op->addAction(QStringLiteral("Op-Level %1 ").arg(level) + kinds.at(level));
        connect(a, &QAction::triggered, this,
                [this, level] { userMenuAction(QStringLiteral("level"), QString::number(level)); });
    }
    item(QStringLiteral("Kick"), QStringLiteral("kick"));
    item(QStringLiteral("Ban"), QStringLiteral("ban"));
    item(QStringLiteral("Kickban"), QStringLiteral("kickban"));
    item(QStringLiteral("Mute"), QStringLiteral("mute"));
    item(QStringLiteral("Demute"), QStringLiteral("demute"));
    mnuUserSrvKick_ = item(QStringLiteral("SrvKick (vorsicht!)"), QStringLiteral("srvkick"));
    mnuUserBrutalSrvKick_ =
        item(QStringLiteral("Brutaler SrvKick (vorsicht!)"), QStringLiteral("brutalsrvkick"));
    mnuUserSrvKick_->setObjectName(QStringLiteral("mnuUserSrvKick"));
    mnuUserBrutalSrvKick_->setObjectName(QStringLiteral("mnuUserBrutalSrvKick"));
    // Gives the starting state only: at level 0 both entries are hidden, from 1 to 8 the plain
    // kick shows, from 9 on both do. A level that changes later has to be passed on through
    // setServerKickMenus().
    const qint16 level = session_.QuorvixClient.ServerLevel();
    setServerKickMenus(level >= 1, level >= 9);
}

void frmMain::buildChannelMenu() {
    mnuChannel_ = new QMenu(QStringLiteral("Channel"), this);
    QAction* leave = mnuChannel_->addAction(QStringLiteral("Verlassen"));
    connect(leave, &QAction::triggered, this, [this] {
        // Read at the moment of the choice, like in userMenuAction(), and possibly null.
        if (IChannelWindow* channel = session_.PopupChannel) {
            channel->Unload();
        }
    });
    // Intended: the entry is shown but does nothing, as in the client users know.
    mnuChannel_->addAction(QStringLiteral("Thema/Homepage"));
    QAction* bans = mnuChannel_->addAction(QStringLiteral("Banlist"));
    connect(bans, &QAction::triggered, this, [this] {
        if (IChannelWindow* channel = session_.PopupChannel) {
            session_.QuorvixClient.RequestBanList(channel->MyChannel());
        }
    });
    mnuChannelWordInfo_ =
        mnuChannel_->addAction(QStringLiteral("Informationen über ausgewähltes Wort"));
    connect(mnuChannelWordInfo_, &QAction::triggered, this, [this] {
        if (IChannelWindow* channel = session_.PopupChannel) {
            channel->ShowWordInfo();
        }
    });
}

// Needs the actions that buildUserMenu() creates. The entries are hidden rather than greyed out.
void frmMain::setServerKickMenus(bool srvKick, bool brutalSrvKick) {
    mnuUserSrvKick_->setVisible(srvKick);
    mnuUserBrutalSrvKick_->setVisible(brutalSrvKick);
}

// ---- Top strip ----

void frmMain::buildTop() {
    picTop_ = new QWidget(this);
    picTop_->setFixedHeight(TopStripLayout::kHeight);
    picTop_->setAccessibleName(QStringLiteral("Kopfleiste"));
    buildToolBar();
    picMyAds_ = new AdTextStrip(picTop_);
    // A provisional place that gives the player line below a size to start from; layoutTop() sets
    // the real one.
    picMyAds_->setGeometry(0, 56, 432, 23);
    picBox_ = new NewsPanel(webViews_, picTop_);
    picBox_->setObjectName(QStringLiteral("picBox"));
    auto* status = new StatusPanel(picTop_);
    // The session is captured by reference, so the panel gets the present count each time it calls
    // this.
    status->setUserCount([&session = session_] { return session.OnlineUserCount; });
    picAni_ = status;
    // A child of the text strip, lying over its whole area. No layout keeps the two together, so
    // layoutTop() has to resize it along with the strip.
    mp3Line_ = new Mp3PlayerLine(picMyAds_);
    mp3Line_->setGeometry(0, 0, picMyAds_->width(), picMyAds_->height());
    // The strip is laid out whenever it changes size itself (the frame's own resize comes
    // before its layout has resized the strip) and whenever the tool bar's needs change.
    picTop_->installEventFilter(this);
    tbaMain_->installEventFilter(this);
    // Uses the tool bar, status panel, text strip, player line and news panel, so it must stay
    // behind the creation of all five.
    layoutTop();
}

// QAction::toolTip() falls back to the caption when the tip is empty. The property keeps what was
// really given, so that eventFilter() can tell the two apart: "Foren" has an empty tip, yet its
// toolTip() returns "Foren".
void frmMain::setToolButtonTip(QAction* action, const QString& tip) {
    action->setToolTip(tip);
    action->setProperty(kGivenToolTip, tip);
}

// Watches the top strip, the tool bar and the tool buttons. Only a tool tip without given text is
// swallowed; the layout events are acted on and then passed on, since the widgets need them as
// well.
bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* button = qobject_cast<QToolButton*>(watched);
        QAction* action = button ? button->defaultAction() : nullptr;
        if (action && action->property(kGivenToolTip).toString().isEmpty()) {
            // A tip of the neighbouring button may still be open and would otherwise stay while
            // the pointer rests on this one.
            QToolTip::hideText();
            event->ignore();
            return true;
        }
    }
    const bool stripResized = watched == picTop_ && event->type() == QEvent::Resize;
    const bool toolBarChanged = watched == tbaMain_ && event->type() == QEvent::LayoutRequest;
    if (stripResized || toolBarChanged) {
        layoutTop();
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::buildToolBar() {
    tbaMain_ = new QToolBar(picTop_);
    tbaMain_->setObjectName(QStringLiteral("tbaMain"));
    tbaMain_->setAccessibleName(QStringLiteral("Werkzeugleiste"));
    tbaMain_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tbaMain_->setIconSize(QSize(24, 24));
    tbaMain_->setFont(UiFont(8.25));
    struct Button {
        const char* caption;
        const char* key;
        const char* tip;
        const char* icon;
    };
    // The key becomes the action's object name, by which toolAction() finds it, and is also what
    // onToolAction() compares; renaming one means changing both. Captions and tips are read as
    // UTF-8 because of their umlauts.
    const Button buttons[] = {
        {"Räume", "channels", "Raumliste anzeigen", "explorer"},
        {"User", "users", "Benutzerinformationen und Dialoge", "users"},
        {"Away", "away", "Away-Modus", "away"},
        {"Foren", "board", "", "foren"},
        {"Mail", "mail", "E-Mail", "mail"},
        {"Browser", "browser", "Internet Browser", "browser"},
        {"Optionen", "options", "Einstellungen", "options"},
        {"Logout", "logout", "Ausloggen", "logout"},
    };
    for (const Button& b : buttons) {
        const QString key = QString::fromLatin1(b.key);
        QAction* action =
            tbaMain_->addAction(VqxIcon(QString::fromLatin1(b.icon)), QString::fromUtf8(b.caption));
        action->setObjectName(key);
        setToolButtonTip(action, QString::fromUtf8(b.tip));
        action->setCheckable(key == QLatin1String("away"));
        // Named by its caption for screen readers, whatever the platform makes of the action.
        QWidget* button = tbaMain_->widgetForAction(action);
        button->setAccessibleName(action->text());
        button->installEventFilter(this);
        // Uses triggered rather than toggled: setChecked() from code does not emit it, so showing
        // the away state on the button sends nothing to the server.
        connect(action, &QAction::triggered, this,
                [this, key](bool checked) { onToolAction(key, checked); });
    }
}

// Returns null for an unknown key, which callers have to allow for.
QAction* frmMain::toolAction(const QString& key) const {
    for (QAction* action : tbaMain_->actions()) {
        if (action->objectName() == key) {
            return action;
        }
    }
    return nullptr;
}

// The keys are those of the table in buildToolBar(); an unknown one does nothing. The checked
// state matters only for "away", the one checkable button.
void frmMain::onToolAction(const QString& key, bool checked) {
    clsQuorvix& client = session_.QuorvixClient;
    // Fetched on each press, so the addresses built below carry the session ID of that moment.
    const QString sessionId = client.SessionID();
    if (key == QLatin1String("channels")) {
        client.RequestChannelList();
    } else if (key == QLatin1String("users")) {
        // NewBrowserWindow() gives null when there is no web view factory, and then the press has
        // no effect.
        if (frmBrowser* browser = NewBrowserWindow()) browser->ShowURL(UserListAddress(sessionId));
    } else if (key == QLatin1String("away")) {
        // A button that has just gone down passes -1, one that has come up again passes 0.
        client.SetAway(checked ? -1 : 0);
    } else if (key == QLatin1String("board")) {
        if (frmBrowser* browser = NewBrowserWindow()) browser->ShowURL(ForumsAddress(sessionId));
    } else if (key == QLatin1String("browser")) {
        NewBrowserWindow();
    } else if (key == QLatin1String("mail")) {
        if (factory_) factory_->openMailWindow();
    } else if (key == QLatin1String("options")) {
        openOptions();
    } else if (key == QLatin1String("logout")) {
        close();
    }
}

// One options window at a time; a closed one is deleted and the next press builds it afresh.
void frmMain::openOptions() {
    if (!options_) {
        options_ = new frmOptionen(session_, this);
        connect(options_, &frmOptionen::userOptionsChanged, this, [this] {
            // Searched afresh on each signal and through all levels of children, so it also
            // reaches conversations opened after the options window and nested inside their own
            // frames.
            for (ConversationWindow* window : findChildren<ConversationWindow*>()) {
                window->applyUserOptions();
            }
            tray_->applyOptions();
        });
        // The window gets its frame in the child area first; Init() runs on a window that is
        // already placed.
        addChildWindow(options_);
        options_->Init();
    }
    // Stands outside the condition so that a press also brings forward a window that is already
    // open.
    options_->showWindow();
}

void frmMain::ShowAdText(const QString& text, const QString& url) {
    picMyAds_->show(text, url);
}

// The width the tool bar asks for drives the whole strip: it sets the minimum width and the places
// of the other parts. It runs from buildTop() and again from eventFilter(), so it has to give the
// same result when repeated.
void frmMain::layoutTop() {
    const int toolBarWidth = tbaMain_->sizeHint().width();
    // The frame cannot get so narrow that the status panel covers tool-bar buttons.
    picTop_->setMinimumWidth(TopStripMinimumWidth(toolBarWidth));
    // If the strip was narrower than the new minimum, Qt has widened it at once, so the width read
    // here already respects it.
    const TopStripLayout places = LayoutTopStrip(picTop_->width(), toolBarWidth);
    tbaMain_->setGeometry(places.toolBar);
    picAni_->setGeometry(places.statusPanel);
    picMyAds_->setGeometry(places.adText);
    mp3Line_->resize(picMyAds_->size());
    picBox_->setGeometry(places.news);
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    PanelResized();
}

// ---- Side panel ----

void frmMain::PanelResized() {
    picPanel_->PanelResized();
}

void frmMain::ShowPanelContent(bool display) {
    picPanel_->ShowPanelContent(display);
}

void frmMain::TogglePanel() {
    picPanel_->TogglePanel();
}

void frmMain::setFriends(const QStringList& nicknames) {
    picPanel_->setFriends(nicknames);
}

void frmMain::AddLogEntry(const QString& text) {
    picPanel_->AddLogEntry(text);
}

// ---- Task bar ----

void frmMain::buildTaskBar() {
    auto* picBottom = new QWidget(this);
    picBottom->setFixedHeight(kBottomHeight);
    auto* row = new QHBoxLayout(picBottom);
    row->setContentsMargins(0, 1, 0, 0);
    tstTaskbar_ = new QTabBar(picBottom);
    tstTaskbar_->setAccessibleName(QStringLiteral("Taskleiste"));
    tstTaskbar_->setShape(QTabBar::RoundedSouth);
    tstTaskbar_->setExpanding(false);
    tstTaskbar_->setElideMode(Qt::ElideRight);
    tstTaskbar_->setUsesScrollButtons(true);
    tstTaskbar_->setDrawBase(false);
    tstTaskbar_->setIconSize(QSize(16, 16));
    row->addWidget(tstTaskbar_, 1);
    // As high as a tab needs in the current style and font, so that no tab is cut off.
    QTabBar sample;
    sample.setShape(QTabBar::RoundedSouth);
    sample.setIconSize(tstTaskbar_->iconSize());
    sample.setFont(tstTaskbar_->font());
    sample.addTab(VqxIcon(QStringLiteral("browser")), QStringLiteral("Xg"));
    // The extra pixel is the row's top margin. A tab of 30 pixels makes the strip 31 high, while
    // one of 22 leaves it at kBottomHeight, 26.
    picBottom->setFixedHeight(qMax(kBottomHeight, sample.sizeHint().height() + 1));
    // Copies one model tab onto the bar tab with the same index, so both must already hold that
    // index. It is captured by value in the handlers, which run long after this method has
    // returned.
    const auto render = [this](int index) {
        const TaskbarModel::Tab& tab = taskbar_->tabs().at(index);
        tstTaskbar_->setTabText(index, tab.caption);
        tstTaskbar_->setTabToolTip(
            index, tab.marked ? tab.toolTip + QStringLiteral(" (neu)") : tab.toolTip);
        // An invalid QColor makes the tab bar go back to its normal text colour, which is how the
        // red of a marked tab is taken away.
        tstTaskbar_->setTabTextColor(index, tab.marked ? QColor(Qt::red) : QColor());
        tstTaskbar_->setTabIcon(index, VqxIcon(tab.iconKey));
    };
    // The model may have gained tabs before this frame existed; no signal will come for those.
    for (int i = 0; i < taskbar_->tabs().size(); ++i) {
        tstTaskbar_->addTab(QString());
        render(i);
    }
    connect(taskbar_, &TaskbarModel::tabInserted, this, [this, render](int index) {
        // Inserting or removing a tab can change the bar's current tab by itself. Blocking keeps
        // the bar from announcing that as a selection, which is the model's to decide.
        const QSignalBlocker block(tstTaskbar_);
        tstTaskbar_->insertTab(index, QString());
        render(index);
    });
    connect(taskbar_, &TaskbarModel::tabChanged, this, render);
    connect(taskbar_, &TaskbarModel::tabRemoved, this, [this](int index) {
        const QSignalBlocker block(tstTaskbar_);
        tstTaskbar_->removeTab(index);
    });
    connect(taskbar_, &TaskbarModel::selectionChanged, this, [this](int index) {
        const QSignalBlocker block(tstTaskbar_);
        tstTaskbar_->setCurrentIndex(index);
    });
    // tabBarClicked also fires for the tab that is already current, unlike currentChanged, and
    // passes -1 for a click beside the tabs, so the model receives both cases.
    connect(tstTaskbar_, &QTabBar::tabBarClicked, taskbar_, &TaskbarModel::tabClicked);
}

// ---- Child windows ----

// The keys of a multiple-document frame, wherever the focus sits in it: Ctrl+F4 closes the
// active child window, Ctrl+Tab and Ctrl+Shift+Tab move to the next and the previous one.
void frmMain::buildWindowKeys() {
    using Slot = void (QMdiArea::*)();
    // A shortcut works only while its action belongs to a widget, hence addAction() on the frame;
    // the window context makes it work from any focus inside it.
    const auto key = [this](const QList<QKeySequence>& keys, Slot slot) {
        auto* action = new QAction(this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, mdiArea_, slot);
        addAction(action);
    };
    key({QKeySequence(Qt::CTRL | Qt::Key_F4)}, &QMdiArea::closeActiveSubWindow);
    key({QKeySequence(Qt::CTRL | Qt::Key_Tab)}, &QMdiArea::activateNextSubWindow);
    // Qt usually reports Shift+Tab as Backtab, so both spellings are registered for the way back.
    key({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)},
        &QMdiArea::activatePreviousSubWindow);
}

void frmMain::addChildWindow(MdiChild* child) {
    // The child area sizes a new frame from its size hint, which children laid out by hand do
    // not have; a child that chose its size keeps it, with the frame around it.
    const bool sized = child->testAttribute(Qt::WA_Resized);
    // Read before addSubWindow(), because from then on the child's size is governed by its new
    // frame.
    const QSize wanted = child->size();
    QMdiSubWindow* sub = mdiArea_->addSubWindow(child);
    if (sized) {
        // Adds the frame's own border and title bar to the wanted size: a child of 400 by 300 in a
        // frame that takes 8 by 30 gives a window of 408 by 330.
        sub->resize(wanted + (sub->size() - sub->contentsRect().size()));
    }
    // Closing the window deletes the frame and the child inside it, so a pointer to a child must
    // not be relied on after the user may have closed it.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(child->windowIcon());
    // The frame's Ctrl+F4 closes the active child; the same key on every child's window menu
    // would make it ambiguous, and then it does nothing.
    for (QAction* action : sub->systemMenu() ? sub->systemMenu()->actions() : QList<QAction*>()) {
        // Only Ctrl+F4 is taken out; other shortcuts of the same entry stay, and entries without
        // it are left untouched.
        QList<QKeySequence> keys = action->shortcuts();
        if (keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_F4)) > 0) {
            action->setShortcuts(keys);
        }
    }
    sub->show();
    // The child area cascades new windows, and a window's own placement comes after this; on
    // a small screen either can leave the window partly outside, where its controls cannot be
    // reached. Once the window has settled, it is moved back inside (never resized).
    QTimer::singleShot(0, sub, [this, sub] { keepInsideChildArea(sub); });
}

void frmMain::keepInsideChildArea(QMdiSubWindow* sub) {
    const QRect area = mdiArea_->viewport()->rect();
    // Maximised and minimised windows get their place from the child area itself, and an empty
    // area offers nothing to fit into.
    if (sub->isMaximized() || sub->isMinimized() || area.isEmpty()) {
        return;
    }
    QRect place = sub->geometry();
    // Right and bottom come first, left and top last, so that the top left corner wins for a
    // window larger than the area. In an area 800 wide, a window of 300 at x 600 moves to 500; one
    // of 900 would land at -100 and is then put at 0.
    if (place.right() > area.right()) {
        place.moveRight(area.right());
    }
    if (place.bottom() > area.bottom()) {
        place.moveBottom(area.bottom());
    }
    place.moveLeft(qMax(place.left(), area.left()));
    place.moveTop(qMax(place.top(), area.top()));
    if (place.topLeft() != sub->pos()) {
        sub->move(place.topLeft());
    }
}

// Returns null without a web view factory. The new window belongs to its frame in the child area,
// so callers use the pointer right away and do not keep or delete it.
frmBrowser* frmMain::NewBrowserWindow() {
    if (!webViews_) {
        return nullptr;
    }
    auto* browser =
        new frmBrowser(session_, webViews_(nullptr, QUrl(WebHostAddress() + QLatin1Char('/'))),
                       favouritesPath_.isEmpty() ? FavouritesPagePath() : favouritesPath_);
    addChildWindow(browser);
    return browser;
}

void frmMain::onSubWindowActivated(QMdiSubWindow* sub) {
    // Qt also reports null here, when no child window is active any more; the selected tab then
    // stays. Otherwise the model is told, and its selectionChanged moves the tab bar.
    if (auto* child = sub ? qobject_cast<MdiChild*>(sub->widget()) : nullptr) {
        taskbar_->SelectTaskbarTab(child);
    }
}

// ---- Show and unload ----

// Maximised, with the normal size centred on the screen for when the user restores it. A frame
// the user put into the notification area stays there (after an automatic login, say) until
// the user brings it back.
void frmMain::showWindow() {
    // Each login may go to another server: the caption says whether this one is encrypted.
    setWindowTitle(session_.QuorvixClient.IsEncrypted()
                       ? kCaption + QStringLiteral(" \u2013 verschl\u00fcsselt (TLS)")
                       : kCaption);
    // Tested after the caption is set, so a frame waiting in the notification area already has the
    // right title when it comes back.
    if (tray_->holdsFrame()) {
        return;
    }
    // Only a hidden frame is centred; a visible one keeps the normal place the user gave it. At
    // 1024 by 700 on a free area of 1920 by 1040 the corner lands at 448, 170.
    if (!isVisible()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect normal(QPoint(), size());
            normal.moveCenter(screen->availableGeometry().center());
            setGeometry(normal);
        }
    }
    showMaximized();
}

// hideFrame() is asked only for an ordinary close, and when it returns true the frame has gone to
// the notification area and the session goes on. With closeForReal_ set, or once unloaded, the
// frame is not offered to the tray.
void frmMain::closeEvent(QCloseEvent* event) {
    if (!unloaded_ && !closeForReal_ && tray_->hideFrame()) {
        event->ignore();
        return;
    }
    // The flag counts for one close only.
    closeForReal_ = false;
    if (!unloaded_) {
        // Set before the work starts, so that a further close event does not close the children
        // and log out a second time.
        unloaded_ = true;
        // The children go before Logout(), so whatever they do on closing happens while the client
        // is still logged in.
        mdiArea_->closeAllSubWindows();
        mp3Line_->player().Unload();
        session_.QuorvixClient.Logout();
    }
    event->accept();
}

// ---- Notification area ----

void frmMain::buildTray() {
    tray_ = new TrayIcon(session_.taskbar, this);
    connect(tray_, &TrayIcon::showRequested, this, &frmMain::showWindow);
    connect(tray_, &TrayIcon::quitRequested, this, [this] {
        closeForReal_ = true;
        close();
        // Still valid after close(): Qt deletes a WA_DeleteOnClose widget later, from the event
        // loop, not inside the call.
        emit quitRequested();
    });
    tray_->setTray(new QtSystemTray(this));
}

// Takes the place of the QtSystemTray that buildTray() sets up; the TrayIcon and its connections
// stay the same.
void frmMain::setSystemTray(ISystemTray* tray) {
    tray_->setTray(tray);
}

TrayModel& frmMain::trayModel() const {
    return tray_->model();
}
