#pragma once

#include "mainwindow/sidepanel.h"
#include "session/windowinterfaces.h"

#include <QMainWindow>
#include <QPointer>
#include <QUrl>

#include <functional>

class IWebView;
class MdiChild;
struct SessionContext;
class Mp3PlayerLine;
class TaskbarModel;
class frmBrowser;
class frmOptionen;
class ISystemTray;
class TrayIcon;
class TrayModel;
class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPushButton;
class QTabBar;
class QToolBar;
class AdTextStrip;
class NewsPanel;

// Makes the embedded page views; the desktop makes WebEngine views, tests make fakes.
using WebViewFactory = std::function<IWebView*(QWidget* parent, const QUrl& homePage)>;

// The frame window: tool bar, advertising strip and news panel on top, the child area, the
// collapsible friends and log panel on the right, the task bar at the bottom.
class frmMain : public QMainWindow, public IMainView {
    Q_OBJECT
public:
    static constexpr int kPanelWidth = SidePanel::kPanelWidth;
    // The tool tip a tool-bar button was given, empty for none. QAction answers its caption
    // when it has no tip, and the button would show that; a button without a tip shows none.
    static constexpr char kGivenToolTip[] = "givenToolTip";
    static void setToolButtonTip(QAction* action, const QString& tip);

    // session: the login session whose windows the frame holds; it outlives the frame.
    frmMain(SessionContext& session, WebViewFactory webViews, QWidget* parent = nullptr);
    ~frmMain() override;

    // IMainView.
    void showWindow() override;
    void setFriends(const QStringList& nicknames) override;
    void AddLogEntry(const QString& text) override;
    void setServerKickMenus(bool srvKick, bool brutalSrvKick) override;

    void PanelResized();
    void ShowPanelContent(bool display);
    void ShowAdText(const QString& text, const QString& url);
    void TogglePanel();

    // Child windows.
    void addChildWindow(MdiChild* child);
    // Moves a child that reaches past the child area's right or bottom edge back inside.
    void keepInsideChildArea(QMdiSubWindow* sub);
    frmBrowser* NewBrowserWindow();
    // Where browser windows write their favourites page (the user's runtime folder by default).
    void setFavouritesPath(const QString& path) { favouritesPath_ = path; }
    // Builds the windows the tool bar opens beside the browser (the mail window); without one
    // those buttons open nothing.
    void setWindowFactory(IWindowFactory* factory) { factory_ = factory; }
    bool isUnloaded() const { return unloaded_; }

    // The icon in the desktop's notification area; the frame starts with the desktop's own
    // tray, tests give theirs.
    void setSystemTray(ISystemTray* tray);
    TrayModel& trayModel() const;

    // The pop-up menus that the channel window opens over its users and its transcript.
    QMenu* userMenu() const { return mnuUser_; }
    QMenu* channelMenu() const { return mnuChannel_; }
    QAction* wordInfoAction() const { return mnuChannelWordInfo_; }

    // The controls that language packs caption (by their established names).
    QAction* toolAction(const QString& key) const;
    QTabBar* taskBar() const { return tstTaskbar_; }
    QLabel* friendsLabel() const { return picPanel_->friendsLabel(); }
    QLabel* logLabel() const { return picPanel_->logLabel(); }
    QListWidget* friendsList() const { return picPanel_->friendsList(); }
    QListWidget* logList() const { return picPanel_->logList(); }
    QLineEdit* friendBox() const { return picPanel_->friendBox(); }
    QPushButton* addFriendButton() const { return picPanel_->addFriendButton(); }
    QPushButton* removeFriendButton() const { return picPanel_->removeFriendButton(); }
    QPushButton* panelButton() const { return picPanel_->panelButton(); }
    QWidget* statusPanel() const { return picAni_; }
    Mp3PlayerLine* playerLine() const { return mp3Line_; }

signals:
    // "Beenden" in the tray icon's menu: the session has been closed, the program should end.
    void quitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildUserMenu();
    void buildChannelMenu();
    void buildTop();
    void buildToolBar();
    void buildTaskBar();
    void buildWindowKeys();
    void layoutTop();
    void onToolAction(const QString& key, bool checked);
    void openOptions();
    void onSubWindowActivated(QMdiSubWindow* sub);
    void userMenuAction(const QString& action, const QString& param = QString());
    void buildTray();

    SessionContext& session_;
    TaskbarModel* taskbar_;
    WebViewFactory webViews_;
    bool unloaded_ = false;
    bool closeForReal_ = false;  // the next close logs out even with "close to tray" on
    TrayIcon* tray_ = nullptr;
    QString favouritesPath_;

    QWidget* picTop_ = nullptr;
    QToolBar* tbaMain_ = nullptr;
    AdTextStrip* picMyAds_ = nullptr;
    NewsPanel* picBox_ = nullptr;
    QWidget* picAni_ = nullptr;
    Mp3PlayerLine* mp3Line_ = nullptr;
    QMdiArea* mdiArea_ = nullptr;
    SidePanel* picPanel_ = nullptr;
    QTabBar* tstTaskbar_ = nullptr;

    QMenu* mnuUser_ = nullptr;
    QMenu* mnuChannel_ = nullptr;
    QAction* mnuUserSrvKick_ = nullptr;
    QAction* mnuUserBrutalSrvKick_ = nullptr;
    QAction* mnuChannelWordInfo_ = nullptr;
    QPointer<frmOptionen> options_;
    IWindowFactory* factory_ = nullptr;
};
