#include "mainwindow/desktopwindows.h"

#include "app/appstate.h"
#include "app/useroptions.h"
#include "platform/hunspellchecker.h"
#include "platform/systemtray.h"
#include "session/traymodel.h"

#include "conversation/frmchannel.h"
#include "conversation/frmdialog.h"
#include "mainwindow/ctlquickbuttons.h"
#include "mainwindow/frmbrowser.h"
#include "mainwindow/frmchannellist.h"
#include "platform/webengineview.h"
#include "session/sessioncontext.h"
#include "web/frmmail.h"
#include "web/frmwhois.h"
#include "web/frmwordinfo.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

DesktopWindows::DesktopWindows(SessionContext& session, WebViewFactory webViews)
    : session_(session), webViews_(std::move(webViews)) {}

DesktopWindows::~DesktopWindows() {
    delete main_.data();
}

WebViewFactory DesktopWindows::DesktopWebViews() {
    return [](QWidget* parent, const QUrl& homePage) -> IWebView* {
        return new WebEngineView(homePage, parent);
    };
}

// Off unless the user switched it on ("Chat / Korrektur"); German unless another installed
// dictionary was chosen.
// The frame's MP3 player keeps the title of what it plays.
QString DesktopWindows::nowPlaying() const {
    return App().CurrentSongTitle;
}

ISpellChecker* DesktopWindows::spellChecker() {
    if (!LoadChatOptions().SpellCheck) {
        return nullptr;
    }
    const QString language =
        UserOptionText(QStringLiteral("SpellLanguage"), QStringLiteral("de_DE"));
    auto found = spellers_.find(language);
    if (found == spellers_.end()) {
        found = spellers_.emplace(language, HunspellChecker::open(language)).first;
    }
    return found->second.get();
}

void DesktopWindows::attention(IChildWindow* window, const QString& title, const QString& text) {
    session_.taskbar.MarkTaskbarTab(window);
    frmMain* frame = main_;
    if (!frame || frame->isActiveWindow()) {
        return;
    }
    frame->trayModel().attentionWhileAway();
    // "Chat / Highlighting": desktop notifications, on unless switched off.
    if (LoadChatOptions().Notify) {
        if (!notifier_) {
            busNotifier_ = std::make_unique<DBusNotifier>();
            notifier_ = busNotifier_.get();
        }
        notifier_->notify(title, text);
    }
    QApplication::alert(frame);
}

QWidget* DesktopWindows::createQuickButtons(QWidget* parent, QuickButtonClicked clicked) {
    auto* bar = new ctlQuickButtons(parent);
    QObject::connect(bar, &ctlQuickButtons::ButtonClicked, bar, std::move(clicked));
    return bar;
}

// Conversation windows live in the main window's child area; events that arrive before the
// main window is shown (the debug console during login) load it hidden.
IChannelWindow* DesktopWindows::createChannelWindow(const QString& room) {
    auto* window = new frmChannel(session_, this);
    loadMain()->addChildWindow(window);
    window->Init(room);
    return window;
}

IDialogWindow* DesktopWindows::createDialogWindow(const QString& nickname) {
    auto* window = new frmDialog(session_, this);
    loadMain()->addChildWindow(window);
    window->Init(nickname);
    return window;
}

IWhoisWindow* DesktopWindows::createWhoisWindow(const QString& nickname) {
    if (!webViews_) {
        return nullptr;
    }
    auto* window = new frmWhois(session_, webViews_(nullptr, QUrl()));
    loadMain()->addChildWindow(window);
    window->Init(nickname);
    return window;
}
// Every lookup gets a popup of its own. The fade-in is painted by the program inside the
// frame, so unlike the layered windows it stands for it needs no compositor and runs everywhere.
IWordInfoWindow* DesktopWindows::createWordInfoWindow() {
    clsZorSearch::Endpoint endpoint = clsZorSearch::DefaultEndpoint();
    endpoint.gate = &searchGate_;
    auto* popup = new frmWordInfo(session_, endpoint);
    loadMain()->addChildWindow(popup);
    popup->Load(true);
    popups_.removeAll(nullptr);
    popups_.append(popup);
    return popup;
}

int DesktopWindows::openWordInfoWindows() const {
    int open = 0;
    for (const QPointer<frmWordInfo>& popup : popups_) {
        open += popup ? 1 : 0;
    }
    return open;
}

// A closed room list window is deleted; the next answer loads a fresh one.
IRoomListWindow* DesktopWindows::roomListWindow(bool create) {
    if (rooms_ || !create) {
        return rooms_.data();
    }
    rooms_ = new frmChannelList(session_);
    loadMain()->addChildWindow(rooms_);
    rooms_->Init();
    return rooms_.data();
}

void DesktopWindows::setSystemTray(ISystemTray* tray) {
    tray_ = tray;
    if (frmMain* frame = main()) {
        frame->setSystemTray(tray);
    }
}

frmMain* DesktopWindows::main() const {
    return (main_ && !main_->isUnloaded()) ? main_.data() : nullptr;
}

// A main window that has been unloaded is gone for good; the next login loads a fresh one.
frmMain* DesktopWindows::loadMain() {
    if (!main()) {
        main_ = new frmMain(session_, webViews_);
        main_->setWindowFactory(this);
        if (tray_) {
            main_->setSystemTray(tray_);
        }
        QObject::connect(main_, &frmMain::quitRequested, main_, [this] {
            if (quit_) quit_();
        });
    }
    return main_;
}

void DesktopWindows::openMailWindow() {
    frmMain* frame = main();
    if (!frame) {
        return;
    }
    const QPointer<frmMain> guarded(frame);
    const auto openBrowser = [guarded](const QString& url) {
        if (!guarded) return;
        if (frmBrowser* browser = guarded->NewBrowserWindow()) browser->ShowURL(url);
    };
    auto* mail = new frmMail(session_, MailServer{App().ChatServerAddress, 80}, openBrowser);
    frame->addChildWindow(mail);
    mail->LoadWindow();
}

IMainView* DesktopWindows::mainWindow(bool create) {
    return create ? loadMain() : main();
}

void DesktopWindows::popupUserMenu(const QPoint& globalPos) {
    if (frmMain* frame = main()) {
        frame->userMenu()->popup(globalPos);
    }
}

void DesktopWindows::popupChannelMenu(const QPoint& globalPos, const QString& wordInfoCaption) {
    if (frmMain* frame = main()) {
        // The word is chat text: an "&" in it is shown, not taken as a shortcut mark.
        QString text = wordInfoCaption;
        frame->wordInfoAction()->setText(text.replace(QLatin1Char('&'), QStringLiteral("&&")));
        frame->channelMenu()->popup(globalPos);
    }
}

void DesktopWindows::openBrowser(const QString& url) {
    if (frmMain* frame = main()) {
        if (frmBrowser* browser = frame->NewBrowserWindow()) {
            browser->ShowURL(url);
        }
    }
}
