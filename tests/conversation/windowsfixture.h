/*
 * Gives window tests a logged-in client whose network and web pages are fakes, while the forms and
 * the window registry are real. A test feeds a server line into the socket, the session form
 * handles it, and the test then looks up the resulting window through the registry, the taskbar or
 * the frame. SetUp builds the parts in order of dependence and TearDown releases them in reverse
 * need.
 */
#pragma once

#include "support/named.h"
#include "session/windowregistry.h"
#include "conversation/conversationrules.h"
#include "conversation/frmchannel.h"
#include "conversation/frmdialog.h"
#include "fakewebview.h"
#include "mainwindow/desktopwindows.h"
#include "mainwindow/frmbrowser.h"
#include "mainwindow/frmmain.h"
#include "session/taskbarmodel.h"
#include "protocol/clsquorvix.h"
#include "session/frmruvadov.h"
#include "session/logincontroller.h"
#include "session/sessioncontext.h"
#include "support/fakechatsocket.h"
#include "support/programfolder.h"

#include <QMdiArea>
#include <QLineEdit>
#include <QMdiSubWindow>

#include <memory>

// The real session form, router, window factory and frame, on a fake socket and fake page
// views, logged in as "me". Server lines go in through the socket like the server's own.
class WindowsTest : public ProgramFolderTest {
protected:
    // The order matters: the window factory needs the session and the login controller needs the
    // client, so the session form comes first. Both must be attached before the login, which is
    // when windows are first needed.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        socket = new FakeChatSocket;
        ruvadov = std::make_unique<frmRuvadov>(socket);
        client = ruvadov->Quorvix();
        // The page factory ignores the address it is given, so no test loads a real page.
        windows = std::make_unique<DesktopWindows>(
            ruvadov->session(),
            [](QWidget* parent, const QUrl&) -> IWebView* { return new FakeWebView(parent); });
        login = std::make_unique<LoginController>(client);
        ruvadov->attachWindows(windows.get(), login.get());
        login->Load();
        login->showWindow();
        logIn();
        ASSERT_NE(windows->main(), nullptr);
        // Keeps the favourites file inside the test's own folder. The frame must exist by now,
        // hence the assertion just before.
        windows->main()->setFavouritesPath(dir.path() + QStringLiteral("/favos.html"));
    }
    void TearDown() override {
        // The windows and the login controller were built on the session form's objects, so they
        // go before it.
        windows.reset();
        login.reset();
        ruvadov.reset();
        ProgramFolderTest::TearDown();
    }

    // Plays both sides of the login: the client connects, then the server's three replies arrive
    // in this order. Taking the sent lines at the end leaves a test with just the lines it causes
    // itself.
    void logIn() {
        client->Login(QStringLiteral("127.0.0.1"), 43985, QStringLiteral("me"), QString());
        socket->acceptConnection();
        socket->serverSendLine(QStringLiteral("&"));
        socket->serverSendLine(QStringLiteral("@1000"));
        socket->serverSendLine(QStringLiteral("]me#x#1"));
        socket->takeSentLines();
    }

    void server(const QString& line) { socket->serverSendLine(line); }

    frmMain* frame() const { return windows->main(); }
    SessionContext& session() { return ruvadov->session(); }
    WindowRegistry& registry() { return ruvadov->registry(); }
    TaskbarModel& taskbar() { return ruvadov->taskbar(); }

    frmChannel* channel(const QString& room) {
        // The cast gives null when the registry has no such window, so callers can test for a
        // closed room.
        return dynamic_cast<frmChannel*>(registry().getChannelWindow(room, false));
    }
    frmDialog* dialog(const QString& nick) {
        return dynamic_cast<frmDialog*>(registry().getDialogWindow(nick, false));
    }
    // Opens the room's window the way the server does: with the user list of the join.
    frmChannel* joinRoom(const QString& room, const QString& list = QStringLiteral("0xme")) {
        // The count in the line must match the entries in the list, which are separated by '#'.
        // The default list has one entry, so joining "r" sends "1r#x#1#0xme".
        const int count = static_cast<int>(list.split(QLatin1Char('#')).size());
        server(QStringLiteral("1") + room + QStringLiteral("#x#") + QString::number(count) +
               QLatin1Char('#') + list);
        socket->takeSentLines();
        return channel(room);
    }

    static QMdiSubWindow* subWindowOf(QWidget* child) {
        // Gives null when the direct parent isn't an MDI subwindow.
        return qobject_cast<QMdiSubWindow*>(child->parentWidget());
    }
    QList<frmBrowser*> browsers() const {
        QList<frmBrowser*> list;
        for (QMdiSubWindow* sub : named<QMdiArea>(frame(), "mdiArea")->subWindowList()) {
            if (auto* browser = qobject_cast<frmBrowser*>(sub->widget())) {
                list << browser;
            }
        }
        return list;
    }
    int tabIndex(IChildWindow* window) { return taskbar().indexOf(window); }

    FakeChatSocket* socket = nullptr;  // owned by the session form
    std::unique_ptr<frmRuvadov> ruvadov;
    clsQuorvix* client = nullptr;
    std::unique_ptr<DesktopWindows> windows;
    std::unique_ptr<LoginController> login;
};
