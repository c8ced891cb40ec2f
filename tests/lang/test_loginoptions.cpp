// The stored options acting on the login window, the debug log and the debug console.
#include "app/settings.h"
#include "app/useroptions.h"
#include "core/filehelpers.h"
#include "sessionfixture.h"

namespace {

// The fixture plays two program starts in one test: the inherited login window stores something,
// then reload() builds a second controller that can know only what was stored.
class LoginOptionsTest : public SessionTest {
protected:
    // Loads, changes and saves the whole set for `nick`, so options the callback does not touch
    // keep their stored values. The options belong to one nickname; setting them for "Anna" does
    // not configure a login as "Ich".
    void setOptions(const QString& nick, const std::function<void(UserOptions&)>& change) {
        UserOptions options = LoadUserOptions(nick);
        change(options);
        SaveUserOptions(options, nick);
    }
    std::unique_ptr<LoginController> reload() {
        auto fresh = std::make_unique<LoginController>(client);
        // The launcher is replaced before Load(), so no real process is started from here on. It
        // reports success for every program; a failure message in a test therefore cannot come
        // from the launcher.
        fresh->setProgramLauncher([this](const QString& program) {
            launched << program;
            return true;
        });
        fresh->Load();
        return fresh;
    }
    // A login as `nick` with `pass` that the server refuses for a wrong password.
    void failedLogin(LoginController& controller, const QString& nick, const QString& pass) {
        // The order is that of a user and a server: the fields are filled before OKClicked() reads
        // them, and the server's lines can arrive only once the connection is accepted. The last
        // line is the refusal.
        controller.nickNameEdited(nick);
        controller.passWordEdited(pass);
        controller.serverChosen(2);
        controller.OKClicked();
        socket->acceptConnection();
        socket->serverSendLine(QStringLiteral("&"));
        socket->serverSendLine(QStringLiteral("c"));
        socket->serverSendLine(QStringLiteral(")c"));
    }
    QStringList debugLog() const {
        QStringList messages;
        // Each entry loses its prefix up to and including the first "] ". From "[a] SND ]Ich"
        // indexOf gives 2, mid(4) leaves "SND ]Ich"; the later bracket has no blank after it and
        // stays. trimmed() also drops a carriage return.
        for (const QByteArray& line : readBytes(path(QStringLiteral("DebugLog.txt"))).split('\n')) {
            if (!line.isEmpty()) {
                messages << QString::fromLatin1(line.mid(line.indexOf("] ") + 2)).trimmed();
            }
        }
        return messages;
    }

    // Filled only by controllers that come from reload(). Their launcher captures the fixture, so
    // they must not outlive it.
    QStringList launched;
};

TEST_F(LoginOptionsTest, SaveNicknameAndPasswordDecideWhatIsKept) {
    struct Case {
        bool saveNickname;
        bool savePassword;
    };
    // The cases share one settings store, so their order matters: the second must also remove the
    // nickname the first one kept, and the third the password left by the second.
    for (const Case c :
         {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(QStringLiteral("nick %1 password %2")
                         .arg(c.saveNickname)
                         .arg(c.savePassword)
                         .toStdString());
        setOptions(QStringLiteral("Anna"), [&](UserOptions& o) {
            o.Login.SaveNickname = c.saveNickname;
            o.Login.SavePassword = c.savePassword;
        });
        failedLogin(*login, QStringLiteral("Anna"), QStringLiteral("rot"));
        const auto next = reload();
        EXPECT_EQ(next->state().nickName, c.saveNickname ? QStringLiteral("Anna") : QString());
        EXPECT_EQ(next->savedNickNames().contains(QStringLiteral("Anna")), c.saveNickname);
        // The password is looked up by nickname directly, so it can be checked even when the
        // nickname itself is not kept, as in the case {false, true}.
        EXPECT_EQ(GetUserPassword(QStringLiteral("Anna")),
                  c.savePassword ? QStringLiteral("rot") : QString());
    }
}

TEST_F(LoginOptionsTest, AutomaticLoginRunsOnceAndAFailureLeavesTheWindowReady) {
    // This first login only puts the nickname and password into the store; it is cancelled before
    // any server answers.
    login->nickNameEdited(QStringLiteral("Anna"));
    login->passWordEdited(QStringLiteral("rot"));
    login->OKClicked();
    login->CancelLoginClicked();
    setOptions(QStringLiteral("Anna"), [](UserOptions& o) { o.Login.AutoLogin = true; });
    // Empties the record, so that whatever is found later was sent by the automatic login.
    socket->takeSentLines();

    auto next = reload();
    // Attached before the start options run, because the server's refusal has to reach `next` and
    // not the older window, whose state is not looked at.
    ruvadov->attachWindows(&factory, next.get());
    next->RunStartOptions();
    EXPECT_EQ(socket->remotePort(), 666);  // the window's first server, as shown
    socket->acceptConnection();
    socket->serverSendLine(QStringLiteral("&"));
    socket->serverSendLine(QStringLiteral("c"));
    socket->serverSendLine(QStringLiteral(")c"));
    EXPECT_TRUE(next->state().inputsEnabled);
    EXPECT_EQ(next->state().status, QStringLiteral("Falsches Passwort!"));
    EXPECT_TRUE(socket->takeSentLines().contains(QStringLiteral("]Anna")));

    // AutoLogin is still stored as true here, so only the controller's own memory of the first try
    // can hold back the second.
    next->RunStartOptions();  // never a second try
    EXPECT_TRUE(socket->takeSentLines().isEmpty());
    EXPECT_TRUE(next->state().inputsEnabled);
}

TEST_F(LoginOptionsTest, StartOptionsOffDoNothing) {
    // A known nickname is stored first. The new window then has a user whose options it can read,
    // and nothing happens because those options are off, not because the user is missing.
    login->nickNameEdited(QStringLiteral("Anna"));
    login->OKClicked();
    login->CancelLoginClicked();
    socket->takeSentLines();
    auto next = reload();
    int checks = 0;
    next->setUpdateCheck([&checks] { ++checks; });
    next->RunStartOptions();
    EXPECT_EQ(checks, 0);
    EXPECT_TRUE(launched.isEmpty());
    EXPECT_TRUE(next->state().inputsEnabled);
    EXPECT_TRUE(socket->takeSentLines().isEmpty());
}

TEST_F(LoginOptionsTest, UpdateCheckAndProgramsAtWindowOpen) {
    login->nickNameEdited(QStringLiteral("Anna"));
    login->OKClicked();
    login->CancelLoginClicked();
    setOptions(QStringLiteral("Anna"), [](UserOptions& o) {
        o.Start.CheckForUpdates = true;
        o.Start.RunOnStart = {QStringLiteral("/bin/true"), QStringLiteral("/nonexistent/tool")};
    });
    auto next = reload();
    int checks = 0;
    next->setUpdateCheck([&checks] { ++checks; });
    next->RunStartOptions();
    EXPECT_EQ(checks, 1);
    // The launcher would have accepted both paths. That only the first is recorded shows that the
    // missing program is sorted out before the launcher is called.
    EXPECT_EQ(launched, QStringList{QStringLiteral("/bin/true")});
    // The missing program costs one message and does not stop the one listed before it.
    ASSERT_EQ(services.boxes.size(), 1);
    EXPECT_TRUE(services.boxes.at(0).text.contains(QStringLiteral("/nonexistent/tool")));
    EXPECT_TRUE(services.boxes.at(0).text.contains(QStringLiteral("nicht gefunden")));
}

TEST_F(LoginOptionsTest, LoginErrorLinesFollowTheirOption) {
    for (const bool logErrors : {true, false}) {
        SCOPED_TRACE(logErrors);
        // Without this the error line of the first pass would still be in the log and the second
        // pass, which expects none, would fail.
        QFile::remove(path(QStringLiteral("DebugLog.txt")));
        setOptions(QStringLiteral("Ich"),
                   [&](UserOptions& o) { o.Debug.LogLoginErrors = logErrors; });
        failedLogin(*login, QStringLiteral("Ich"), QStringLiteral("geheim"));
        EXPECT_EQ(debugLog().contains(QStringLiteral("Loginfehler: 8")), logErrors);
        // Written in both passes, which proves that the log itself works when the error line is
        // absent.
        EXPECT_TRUE(debugLog().contains(QStringLiteral("Login gestartet")));
    }
}

TEST_F(LoginOptionsTest, CompleteDebugLogMasksSecrets) {
    setOptions(QStringLiteral("Ich"), [](UserOptions& o) { o.Debug.CompleteDebugLog = true; });
    login->nickNameEdited(QStringLiteral("Ich"));
    login->passWordEdited(QStringLiteral("geheim"));
    login->serverChosen(2);
    login->OKClicked();
    // The option belongs to the nickname, so it takes effect on OK, before the first line travels;
    // otherwise the login's opening lines would be missing from the log.
    EXPECT_TRUE(App().CompleteDebugLog);
    socket->acceptConnection();
    socket->serverSendLine(QStringLiteral("&"));
    socket->serverSendLine(QStringLiteral("c"));
    socket->serverSendLine(QStringLiteral("@1000"));
    socket->serverSendLine(QStringLiteral("]Ich#x#1"));
    socket->serverSendLine(QStringLiteral("dSESSION42"));
    const QStringList log = debugLog();
    EXPECT_TRUE(log.contains(QStringLiteral("SND ]Ich")));
    // A masked line keeps its first character and gets eight asterisks for the rest, whatever the
    // length: "geheim" has six characters, "SESSION42" nine. The log thus does not give away how
    // long a secret is.
    EXPECT_TRUE(log.contains(QStringLiteral("SND )********")));
    EXPECT_TRUE(log.contains(QStringLiteral("SND >********")));
    EXPECT_TRUE(log.contains(QStringLiteral("REC d********")));
    EXPECT_TRUE(log.contains(QStringLiteral("REC @1000")));
    // The joined text is searched as well, since a secret could also turn up in a line that none
    // of the checks above names.
    const QString all = log.join(QLatin1Char('\n'));
    EXPECT_FALSE(all.contains(QStringLiteral("geheim")));
    EXPECT_FALSE(all.contains(QStringLiteral("SESSION42")));
}

TEST_F(LoginOptionsTest, NoCompleteDebugLogByDefault) {
    logIn(QStringLiteral("Ich"));
    EXPECT_FALSE(App().CompleteDebugLog);
    for (const QString& line : debugLog()) {
        EXPECT_FALSE(line.startsWith(QStringLiteral("SND ")) ||
                     line.startsWith(QStringLiteral("REC ")))
            << line.toStdString();
    }
}

TEST_F(LoginOptionsTest, DebugConsoleOptionSwitchesTheConsoleOnAtLogin) {
    setOptions(QStringLiteral("Ich"), [](UserOptions& o) { o.Debug.EnableDebugConsole = true; });
    // Storing the option is not enough; the switch is thrown by the login that follows, and
    // without waiting for the server.
    EXPECT_FALSE(App().DebugConsoleEnabled);
    login->nickNameEdited(QStringLiteral("Ich"));
    login->OKClicked();
    EXPECT_TRUE(App().DebugConsoleEnabled);
}

}  // namespace
