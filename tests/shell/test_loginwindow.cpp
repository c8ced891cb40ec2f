/*
 * Drives the login window with simulated typing and clicks while a scripted chat server in the
 * same process answers over a real loopback TCP connection. The tests point the controller at the
 * peer's port, log in, and compare the window's controls, the lines the peer received and the main
 * frame. Client and server share one thread and one event loop, so a test waits through waitFor()
 * for an effect that crosses the socket. What follows directly from a click or a controller call
 * is checked at once.
 */
#include "support/named.h"
#include "app/settings.h"
#include "fakewebview.h"
#include "mainwindow/desktopwindows.h"
#include "mainwindow/frmmain.h"
#include "platform/cp1252.h"
#include "protocol/clsquorvix.h"
#include "session/sessionrouter.h"
#include "loginwindow/frmlogin.h"
#include "session/frmruvadov.h"
#include "support/programfolder.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QMdiArea>
#include <QTest>
#include <QToolBar>

#include <functional>

namespace {

// A chat server on a free loopback port that plays the login handshake from a script: hello,
// the password request when a password comes, a challenge, then `verdict` (an acceptance or a
// refusal line). Every line the client sends is kept.
class ScriptedPeer : public QObject {
public:
    // Port 0 lets the system pick a free port, which port() then reports. With sendHello false the
    // peer accepts the connection but stays silent until the client speaks.
    explicit ScriptedPeer(QString verdict, bool sendHello = true)
        : verdict_(std::move(verdict)), sendHello_(sendHello) {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // Every connection gets the whole script again (a client that logs in anew).
            ++connections;
            // A second login needs done_ back at false, or react() would ignore it, and an empty
            // buffer_, or half a line left from the old connection would be glued to the first new
            // one. received and connections are not reset, so they count over all logins.
            done_ = false;
            buffer_.clear();
            // The server object owns the socket it hands out; peer_ just points at the latest one.
            peer_ = server_.nextPendingConnection();
            connect(peer_, &QTcpSocket::readyRead, this, &ScriptedPeer::onRead);
            if (sendHello_) send("&");
        });
    }
    quint16 port() const { return server_.serverPort(); }
    void closePeer() {
        if (peer_) peer_->close();
    }
    bool connected() const { return peer_ != nullptr; }
    // Also false before the first client has come, so waiting on it cannot succeed too early.
    bool disconnected() const {
        return peer_ && peer_->state() == QAbstractSocket::UnconnectedState;
    }
    void sendLine(const QString& line) { send(line); }

    QStringList received;
    int connections = 0;

private:
    // Needs peer_ to be set, so sendLine() may be called only after a client has connected. The
    // newline is added here; callers pass the bare line.
    void send(const QString& line) { peer_->write(cp1252::encode(line + QLatin1Char('\n'))); }
    void onRead() {
        // TCP keeps no line boundaries, so one read can hold several lines or a part of one. With
        // "]Lumen\n)ge" the loop handles "]Lumen" and leaves ")ge" in buffer_ until the rest and
        // its newline arrive.
        buffer_ += peer_->readAll();
        int nl;
        while ((nl = buffer_.indexOf('\n')) >= 0) {
            const QString line = cp1252::decode(buffer_.left(nl));
            buffer_.remove(0, nl + 1);
            received << line;
            react(line);
        }
    }
    // Chooses the answer by the first character. With passwordWanted_ set, "]Lumen" gets "c",
    // ")geheim" gets "@4242", and the next line that starts with none of ] ) A B gets the verdict.
    // Without it "]Lumen" gets "@4242" directly. Lines starting with A or B are recorded but get
    // no answer.
    void react(const QString& line) {
        if (done_) return;
        if (line.startsWith(QLatin1Char(']'))) {
            send(passwordWanted_ ? QStringLiteral("c") : QStringLiteral("@4242"));
        } else if (line.startsWith(QLatin1Char(')'))) {
            send(QStringLiteral("@4242"));
        } else if (!line.startsWith(QLatin1Char('A')) && !line.startsWith(QLatin1Char('B'))) {
            // From here on the script is over for this connection: later lines such as "+Lobby#A"
            // or "e" still land in received but must not draw a second verdict.
            done_ = true;
            send(verdict_);
        }
    }

    QTcpServer server_;
    QTcpSocket* peer_ = nullptr;
    QByteArray buffer_;
    QString verdict_;
    bool sendHello_;
    bool done_ = false;

public:
    // Read when the "]" line arrives, so a test has to change it before it starts the login.
    bool passwordWanted_ = true;
};

// Polls the condition and runs the event loop for 5 ms between two checks; without those turns
// neither the peer's nor the client's socket would make progress. A condition that already holds
// returns true without waiting, and after 10 seconds the result is false, so callers wrap it in
// ASSERT_TRUE.
bool waitFor(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 10000) return false;
        QTest::qWait(5);
    }
    return true;
}

// The desktop program's session with a real TCP socket; page views are fakes.
class LoginWindowTest : public ProgramFolderTest {
protected:
    // The order follows the dependencies: the windows need the session and the controller needs
    // the Quorvix object, both from ruvadov, and the login window needs the controller. Load() and
    // showWindow() come last, when the login window already exists to show what the controller
    // reports.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ruvadov = std::make_unique<frmRuvadov>();
        windows = std::make_unique<DesktopWindows>(
            ruvadov->session(),
            [](QWidget* parent, const QUrl&) -> IWebView* { return new FakeWebView(parent); });
        controller = std::make_unique<LoginController>(ruvadov->Quorvix());
        // Plain pointers are passed here; the unique_ptr members of the fixture stay the owners.
        ruvadov->attachWindows(windows.get(), controller.get());
        window = std::make_unique<frmLogin>(controller.get());
        controller->Load();
        controller->showWindow();
    }
    // Takes the objects down in the reverse order of their creation, so that none outlives what it
    // was built on, and does so before the base class cleans up.
    void TearDown() override {
        window.reset();
        controller.reset();
        windows.reset();
        ruvadov.reset();
        ProgramFolderTest::TearDown();
    }

    // Leaves the box with a single test server. Call it before typeAndLogin(), which logs in to
    // whatever server is selected.
    void pointAt(quint16 port) {
        controller->setServers({{QStringLiteral("Testserver"), QStringLiteral("127.0.0.1"), port}});
    }
    // The nickname replaces what the box held, but the password is typed key by key and adds to
    // text already in the field. An empty password types nothing.
    void typeAndLogin(const QString& nick, const QString& password) {
        named<QComboBox>(window, "cboNickName")->setEditText(nick);
        QTest::keyClicks(named<QLineEdit>(window, "txtPassWord"), password);
        QTest::mouseClick(named<QPushButton>(window, "cmdOK"), Qt::LeftButton);
    }
    // True only when all four controls are enabled. EXPECT_FALSE on it therefore proves just that
    // at least one is locked, while EXPECT_TRUE proves that the whole form is usable again.
    bool inputsEnabled() const {
        return named<QComboBox>(window, "cboNickName")->isEnabled() &&
               named<QLineEdit>(window, "txtPassWord")->isEnabled() &&
               named<QComboBox>(window, "cboServer")->isEnabled() &&
               named<QPushButton>(window, "cmdOK")->isEnabled();
    }

    std::unique_ptr<frmRuvadov> ruvadov;
    std::unique_ptr<DesktopWindows> windows;
    std::unique_ptr<LoginController> controller;
    std::unique_ptr<frmLogin> window;
};

TEST_F(LoginWindowTest, ShowsTheDesignedControls) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("VelmoraQX - Login"));
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(named<QComboBox>(window, "cboServer")->count(), 3);
    EXPECT_EQ(named<QComboBox>(window, "cboServer")->itemText(0), QStringLiteral("Quorvix"));
    EXPECT_EQ(named<QComboBox>(window, "cboServer")->itemText(2),
              QStringLiteral("Lokaler Server (quorvixd)"));
    EXPECT_EQ(named<QLineEdit>(window, "txtPassWord")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(named<QPushButton>(window, "cmdOK")->text(), QStringLiteral("&OK"));
    EXPECT_EQ(named<QPushButton>(window, "cmdCancel")->text(), QStringLiteral("&Beenden"));
    EXPECT_FALSE(named<QPushButton>(window, "cmdCancelLogin")->isVisible());
    EXPECT_FALSE(named<QProgressBar>(window, "barLogin")->isVisible());
    // Each pair shares one rectangle: the cancel button takes the place of OK and the progress bar
    // that of the status label, which is why the second of each pair has to start hidden.
    EXPECT_EQ(named<QPushButton>(window, "cmdCancelLogin")->geometry(),
              named<QPushButton>(window, "cmdOK")->geometry());
    EXPECT_EQ(named<QProgressBar>(window, "barLogin")->geometry(),
              named<QLabel>(window, "lblStatus")->geometry());
    EXPECT_EQ(named<QLabel>(window, "lblRegister")->text(),
              QStringLiteral("Wenn Sie sich registrieren möchten, klicken Sie hier."));
}

// The start script preselects the local development server by its caption.
TEST_F(LoginWindowTest, AServerIsPreselectedByItsCaption) {
    QComboBox* servers = named<QComboBox>(window, "cboServer");
    EXPECT_EQ(servers->currentIndex(), 0);
    EXPECT_TRUE(controller->preselectServer(QStringLiteral("Lokaler Server (quorvixd)")));
    EXPECT_EQ(servers->currentText(), QStringLiteral("Lokaler Server (quorvixd)"));
    // The choice must reach the controller's state too, not just the box. The caption is the third
    // entry, hence index 2.
    EXPECT_EQ(controller->state().serverIndex, 2);
    EXPECT_FALSE(controller->preselectServer(QStringLiteral("Nirgendwo")));
    EXPECT_EQ(servers->currentIndex(), 2) << "an unknown caption changes nothing";
}

TEST_F(LoginWindowTest, RealLoginShowsProgressThenTheMainWindowAndComesBackWhenThePeerCloses) {
    ScriptedPeer peer(QStringLiteral("]Lumen#x#7"));
    pointAt(peer.port());
    // The window as it behaves without the automatic new login (tested on its own).
    SaveUserSetting(QStringLiteral("Options"), QStringLiteral("Reconnect"), QStringLiteral("False"),
                    QStringLiteral("Lumen"));
    QList<int> values;
    // Connected before the login starts, since the first steps could otherwise be missed.
    QObject::connect(named<QProgressBar>(window, "barLogin"), &QProgressBar::valueChanged,
                     [&values](int v) { values << v; });
    typeAndLogin(QStringLiteral("Lumen"), QStringLiteral("geheim"));
    // No waiting here: the click itself has to lock the form, before a single answer from the
    // server could have been read.
    EXPECT_FALSE(inputsEnabled());
    EXPECT_TRUE(named<QPushButton>(window, "cmdCancelLogin")->isVisible());
    EXPECT_TRUE(named<QProgressBar>(window, "barLogin")->isVisible());

    // main() is null until a login has succeeded, so the pointer is tested before its visibility.
    ASSERT_TRUE(waitFor([&] { return windows->main() && windows->main()->isVisible(); }));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(named<QLabel>(window, "lblStatus")->text(), QStringLiteral("Login erfolgreich!"));
    EXPECT_EQ(named<QProgressBar>(window, "barLogin")->maximum(), 5);
    EXPECT_EQ(values, (QList<int>{1, 2, 3, 4, 5}));  // 0 was the start value already
    // The fifth line is the client's answer to the challenge. It has to be there, because it
    // triggers the verdict, but its text is not compared.
    ASSERT_GE(peer.received.size(), 5);
    EXPECT_EQ(peer.received.mid(0, 4),
              (QStringList{"AVelmora 0.5.0a", "BVelmoraQX (Win32)", "]Lumen", ")geheim"}));
    EXPECT_EQ(windows->main()->logList()->item(0)->text(), QStringLiteral("Eingeloggt (Lumen)"));

    // With Reconnect stored as "False" for this nickname the status is the bare error text,
    // without the announcement of a new attempt.
    peer.closePeer();
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); }));
    EXPECT_EQ(named<QLabel>(window, "lblStatus")->text(), QStringLiteral("Verbindungsfehler!"));
    EXPECT_TRUE(inputsEnabled());
    EXPECT_FALSE(named<QPushButton>(window, "cmdCancelLogin")->isVisible());
    EXPECT_FALSE(named<QProgressBar>(window, "barLogin")->isVisible());
    // The frame stays open; only the login window comes back.
    EXPECT_TRUE(windows->main()->isVisible());
}

// The frame leaves its rooms and logs out right before it closes the connection: the server
// gets every line, in order, and then an orderly end of the connection.
TEST_F(LoginWindowTest, LogoutLeavesTheRoomsThenLogsOutOnTheWire) {
    ScriptedPeer peer(QStringLiteral("]Lumen#x#7"));
    pointAt(peer.port());
    typeAndLogin(QStringLiteral("Lumen"), QStringLiteral("geheim"));
    ASSERT_TRUE(waitFor([&] { return windows->main() && windows->main()->isVisible(); }));
    peer.sendLine(QStringLiteral("1Lobby#x#1#0xLumen"));
    peer.sendLine(QStringLiteral("1Keller#x#1#0xLumen"));
    ASSERT_TRUE(waitFor(
        [&] { return named<QMdiArea>(windows->main(), "mdiArea")->subWindowList().size() == 2; }));
    // Marks where the handshake and room traffic ends, so that mid(before) below holds just what
    // the logout sent.
    const qsizetype before = peer.received.size();

    // Clicks the real tool button that belongs to the action instead of triggering the action, so
    // the path from the mouse is covered as well.
    QTest::mouseClick(named<QToolBar>(windows->main(), "tbaMain")
                          ->widgetForAction(windows->main()->toolAction("logout")),
                      Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return peer.disconnected(); }));
    EXPECT_EQ(peer.received.mid(before), (QStringList{"+Lobby#A", "+Keller#A", "e"}));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(LoginWindowTest, ALostConnectionLogsInAgainToTheSameServerAndRejoinsTheRoom) {
    ScriptedPeer peer(QStringLiteral("]Lumen#x#7"));
    pointAt(peer.port());
    // Shrinks the reconnector's second to 5 ms, so that its countdown fits well into the 10
    // seconds of waitFor().
    ruvadov->router()->reconnector().setSecondMs(5);
    typeAndLogin(QStringLiteral("Lumen"), QStringLiteral("geheim"));
    ASSERT_TRUE(waitFor([&] { return windows->main() && windows->main()->isVisible(); }));
    ruvadov->Quorvix()->JoinChannel(QStringLiteral("Lobby"));
    peer.sendLine(QStringLiteral("1Lobby#x#1#0Lumen"));
    ASSERT_TRUE(waitFor(
        [&] { return ruvadov->registry().getChannelWindow(QStringLiteral("Lobby"), false); }));

    peer.closePeer();
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); }));
    EXPECT_TRUE(named<QLabel>(window, "lblStatus")
                    ->text()
                    .startsWith(QStringLiteral("Verbindungsfehler! Neuer Versuch in ")));
    EXPECT_TRUE(named<QPushButton>(window, "cmdCancelLogin")->isVisible());

    // The same server, nickname and password, over a new connection.
    ASSERT_TRUE(waitFor([&] { return peer.connections == 2 && !window->isVisible(); }));
    ASSERT_TRUE(waitFor([&] { return peer.received.contains(QStringLiteral("+Lobby#a")); }));
    // received spans both connections, so two of each line means one per login.
    EXPECT_EQ(peer.received.count(QStringLiteral("]Lumen")), 2);
    EXPECT_EQ(peer.received.count(QStringLiteral(")geheim")), 2);
    EXPECT_NE(ruvadov->registry().getChannelWindow(QStringLiteral("Lobby"), false), nullptr);
}

TEST_F(LoginWindowTest, RefusalsShowTheirTextsAndLeaveTheWindowReady) {
    const std::pair<const char*, const char*> rows[] = {
        {")0", "Nickname ist zu kurz!"}, {")1", "Nickname ist zu lang!"},
        {")2", "Verbotener Nickname!"},  {")U", "Nickname wird bereits verwendet!"},
        {")D", "Sie sind gebannt!"},     {")x", "Login fehlgeschlagen!"},
        {")c", "Falsches Passwort!"},
    };
    for (const auto& [line, text] : rows) {
        ScriptedPeer peer(QString::fromLatin1(line));
        // Without the password request the script is shorter: nickname, challenge, refusal.
        peer.passwordWanted_ = false;
        pointAt(peer.port());
        typeAndLogin(QStringLiteral("Lumen"), QString());
        // The click has locked the form, so this wait cannot pass on the state before the login.
        // The streamed line tells which row failed.
        ASSERT_TRUE(waitFor([&] { return inputsEnabled(); })) << line;
        EXPECT_EQ(named<QLabel>(window, "lblStatus")->text(), QString::fromUtf8(text)) << line;
        EXPECT_FALSE(named<QProgressBar>(window, "barLogin")->isVisible());
        EXPECT_FALSE(named<QPushButton>(window, "cmdCancelLogin")->isVisible());
        EXPECT_TRUE(window->isVisible());
        // A refused login must not create the main frame.
        EXPECT_EQ(windows->main(), nullptr);
    }
}

TEST_F(LoginWindowTest, UnreachableServerIsReported) {
    quint16 port = 0;
    {
        // Listening once yields a port that was free a moment ago; leaving the block closes the
        // server, so the login meets a port where nobody listens.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
        port = closed.serverPort();
    }
    pointAt(port);
    typeAndLogin(QStringLiteral("Lumen"), QString());
    ASSERT_TRUE(waitFor([&] { return inputsEnabled(); }));
    EXPECT_EQ(named<QLabel>(window, "lblStatus")->text(),
              QStringLiteral("Server ist nicht erreichbar!"));
}

TEST_F(LoginWindowTest, AbbrechenDuringTheLoginEndsLoggedOut) {
    ScriptedPeer peer(QString(), /*sendHello=*/false);
    pointAt(peer.port());
    typeAndLogin(QStringLiteral("Lumen"), QString());
    // The connection must stand before the cancel click, so that a running login is broken off.
    // The silent peer keeps it from getting further.
    ASSERT_TRUE(waitFor([&] { return peer.connected(); }));
    ASSERT_TRUE(named<QPushButton>(window, "cmdCancelLogin")->isVisible());
    QTest::mouseClick(named<QPushButton>(window, "cmdCancelLogin"), Qt::LeftButton);
    EXPECT_EQ(named<QLabel>(window, "lblStatus")->text(), QStringLiteral("Ausgeloggt."));
    EXPECT_TRUE(inputsEnabled());
    EXPECT_FALSE(named<QPushButton>(window, "cmdCancelLogin")->isVisible());
    EXPECT_FALSE(named<QProgressBar>(window, "barLogin")->isVisible());
}

TEST_F(LoginWindowTest, ChoosingASavedNicknameFillsItsPassword) {
    controller->nickNameEdited(QStringLiteral("Anna"));
    controller->passWordEdited(QStringLiteral("rot"));
    SaveUserPassword(QStringLiteral("Anna"), QStringLiteral("rot"));
    SaveUserPassword(QStringLiteral("Bert"), QStringLiteral("blau"));
    controller->Load();
    ASSERT_EQ(named<QComboBox>(window, "cboNickName")->count(), 2);
    named<QLineEdit>(window, "txtPassWord")->clear();
    QTest::keyClicks(named<QLineEdit>(window, "txtPassWord"), QStringLiteral("getippt"));
    named<QComboBox>(window, "cboNickName")->setCurrentIndex(1);
    // setCurrentIndex() does not emit textActivated, which Qt reserves for a choice by the user,
    // so the signal is sent by hand. The saved "blau" then has to replace the typed "getippt".
    emit named<QComboBox>(window, "cboNickName")
        ->textActivated(named<QComboBox>(window, "cboNickName")->itemText(1));
    EXPECT_EQ(named<QLineEdit>(window, "txtPassWord")->text(), QStringLiteral("blau"));
    // Editing the name is not a choice from the list, so the password stays, even for a name that
    // starts with a saved one.
    named<QComboBox>(window, "cboNickName")->setEditText(QStringLiteral("Bertolt"));
    EXPECT_EQ(named<QLineEdit>(window, "txtPassWord")->text(), QStringLiteral("blau"));
}

// Saved nicknames are offered in the list, never filled in while typing: "Anna" logs in as
// "Anna", not as the saved "Annabell".
TEST_F(LoginWindowTest, TypedNicknameStaysAsTyped) {
    SaveUserPassword(QStringLiteral("Annabell"), QStringLiteral("rot"));
    controller->Load();
    ASSERT_EQ(named<QComboBox>(window, "cboNickName")->count(), 1);
    QComboBox* box = named<QComboBox>(window, "cboNickName");
    // Completion only runs in a box that has the focus, as a user's has.
    window->activateWindow();
    box->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    box->clearEditText();
    QTest::keyClicks(box, QStringLiteral("Anna"));
    // Inline completion would have turned "Anna" into "Annabell" here.
    EXPECT_EQ(box->currentText(), QStringLiteral("Anna"));
    EXPECT_EQ(controller->state().nickName, QStringLiteral("Anna"));
}

// Button, Escape and closing the window each ask for the end once, which makes three. The signal
// is only counted, so the window lives on for the next way out.
TEST_F(LoginWindowTest, QuitAndCloseEndTheProgram) {
    QSignalSpy quit(controller.get(), &LoginController::quitRequested);
    QTest::mouseClick(named<QPushButton>(window, "cmdCancel"), Qt::LeftButton);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    window->close();
    EXPECT_EQ(quit.count(), 3);
    EXPECT_TRUE(services.traces.contains(QStringLiteral("Login.Cancel clicked")));
    EXPECT_TRUE(services.traces.contains(QStringLiteral("Loginwindow unloaded")));
}

}  // namespace
