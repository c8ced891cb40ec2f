/*
 * Drives LoginController through its user actions and checks what follows in its state, on the
 * fake socket and in the saved settings. Each test starts with a controller that SetUp has already
 * loaded. Saved values are read in Load(), so tests of the store first write something and then
 * look at it through a second controller from reload(). Where a login has to get further than the
 * first connection attempt, the test plays the server's part on the socket.
 */
#include "app/settings.h"
#include "buildsettings.h"
#include "sessionfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class LoginStoreTest : public SessionTest {
protected:
    // A fresh controller reading what the store holds now, as at the next program start.
    std::unique_ptr<LoginController> reload() {
        // Uses the same client as login but takes over none of its typed values, so what it shows
        // after Load() was not carried over from the first controller.
        auto fresh = std::make_unique<LoginController>(client);
        fresh->Load();
        return fresh;
    }
};

TEST_F(LoginStoreTest, ServerListAndStartState) {
    // An assertion that stops the test, because the lines below index up to entry 2.
    ASSERT_EQ(login->servers().size(), 3);
    EXPECT_EQ(login->servers()[0].caption, QStringLiteral("Quorvix"));
    EXPECT_EQ(login->servers()[0].port, 666);
    // Only the start is compared, since the text in the parentheses is not fixed here.
    EXPECT_TRUE(login->servers()[1].caption.startsWith(QStringLiteral("Lokaler Server (")));
    EXPECT_EQ(login->servers()[2].host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(login->servers()[2].port, 43985);
    const auto& s = login->state();
    EXPECT_EQ(s.serverIndex, 0);
    EXPECT_TRUE(s.inputsEnabled);
    EXPECT_FALSE(s.cancelLoginVisible);
    EXPECT_FALSE(s.progressVisible);
    EXPECT_TRUE(s.nickName.isEmpty());
    EXPECT_TRUE(services.traces.contains(QStringLiteral("Loading servers...")));
}

TEST_F(LoginStoreTest, OKConnectsToTheChosenServer) {
    const struct {
        int index;
        QString host;
        int port;
    } rows[] = {{0, QString::fromLatin1(buildsettings::kChatServerHost), 666},
                {2, QStringLiteral("127.0.0.1"), 43985}};
    for (const auto& row : rows) {
        login->serverChosen(row.index);
        login->OKClicked();
        EXPECT_EQ(socket->remoteHost(), row.host);
        EXPECT_EQ(socket->remotePort(), row.port);
        EXPECT_EQ(App().ChatServerAddress, row.host);
        // The socket has not accepted yet, so this is the state while connecting: inputs locked,
        // cancel and progress shown.
        EXPECT_FALSE(login->state().inputsEnabled);
        EXPECT_TRUE(login->state().cancelLoginVisible);
        EXPECT_TRUE(login->state().progressVisible);
        // Brings the controller back to its ready state, so the next row can start its own
        // connection.
        login->CancelLoginClicked();
    }
}

TEST_F(LoginStoreTest, SavedNicknamesAndProtectedPasswordsRoundTrip) {
    for (const auto& [nick, pass] : {std::pair{"Anna", "rot"}, std::pair{"Bert", "blau"}}) {
        login->nickNameEdited(QString::fromLatin1(nick));
        login->passWordEdited(QString::fromLatin1(pass));
        login->OKClicked();
        // Cancelled before the socket accepts, so the test shows that nickname and password are
        // saved on OK and not after a successful login.
        login->CancelLoginClicked();
    }
    EXPECT_EQ(App().CurrentNickName, QStringLiteral("Bert"));

    // Reads the raw file rather than going through the settings functions, which would return the
    // passwords already readable.
    QFile store(RegistryStorePath());
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const QByteArray bytes = store.readAll();
    EXPECT_FALSE(bytes.contains("blau"));
    EXPECT_FALSE(bytes.contains("rot"));

    auto next = reload();
    EXPECT_EQ(next->savedNickNames(), (QStringList{"Anna", "Bert"}));
    // The nickname used last is preselected together with its own password, not the first one in
    // the list.
    EXPECT_EQ(next->state().nickName, QStringLiteral("Bert"));
    EXPECT_EQ(next->state().passWord, QStringLiteral("blau"));

    next->nickNameEdited(QStringLiteral("Anna"));  // chosen from the list
    EXPECT_EQ(next->state().passWord, QStringLiteral("rot"));
    // The password changes only when the nickname matches a saved one. "Annalena" and the empty
    // name match none, so "rot", filled in for "Anna", stays.
    next->nickNameEdited(QStringLiteral("Annalena"));  // typed on: no password saved for it
    EXPECT_EQ(next->state().passWord, QStringLiteral("rot"));
    next->nickNameEdited(QString());
    EXPECT_EQ(next->state().passWord, QStringLiteral("rot"));
}

TEST_F(LoginStoreTest, OlderSettingsAreTheFallback) {
    // The folder has to exist before the settings file can be written into it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(App().LegacySettingsFile).path()));
    ASSERT_TRUE(WriteIniString(App().LegacySettingsFile, QStringLiteral("Login"),
                               QStringLiteral("Nickname"), QStringLiteral("Alt")));
    ASSERT_TRUE(WriteIniString(App().LegacySettingsFile, QStringLiteral("Login"),
                               QStringLiteral("Password"), QStringLiteral("altpw")));
    // No login was saved in this test, so the values can only come from the older file, whose
    // password is stored as plain text.
    auto next = reload();
    EXPECT_EQ(next->state().nickName, QStringLiteral("Alt"));
    EXPECT_EQ(next->state().passWord, QStringLiteral("altpw"));
}

TEST_F(LoginStoreTest, CancelDuringLoginEndsReadyAndLoggedOut) {
    login->serverChosen(2);
    login->OKClicked();
    // Accepted, but the server has not sent its "&" yet, so the cancel falls in the middle of the
    // login.
    socket->acceptConnection();
    login->CancelLoginClicked();
    const auto& s = login->state();
    EXPECT_EQ(s.status, QStringLiteral("Ausgeloggt."));
    EXPECT_TRUE(s.inputsEnabled);
    EXPECT_FALSE(s.cancelLoginVisible);
    EXPECT_FALSE(s.progressVisible);
    EXPECT_FALSE(client->IsConnecting());
}

TEST_F(LoginStoreTest, EmptyNicknameIsSentAsIsAndStoresNothing) {
    // A nickname left from before must not stand in for the empty field; otherwise the last line
    // sent would be "]Vorher".
    App().CurrentNickName = QStringLiteral("Vorher");
    login->passWordEdited(QStringLiteral("x"));
    login->OKClicked();
    // A password was typed, but without a nickname there is no entry to save it under.
    EXPECT_TRUE(GetSavedUsers().isEmpty());
    socket->acceptConnection();
    // The client answers "&" with "]" followed by the nickname, so an empty one leaves the bare
    // "]".
    socket->serverSendLine(QStringLiteral("&"));
    EXPECT_EQ(socket->sentLines().last(), QStringLiteral("]"));
}

TEST_F(LoginStoreTest, RegisterLinkOpensTheWebSiteInANewBrowserWindow) {
    login->RegisterClicked();
    EXPECT_EQ(services.opened,
              QStringList{"http://" + QString::fromLatin1(buildsettings::kWebHost) + "/|browser"});
    // The size stays at 1 from the register link: this click opens no page and shows no message
    // box.
    login->UpdateClicked();
    EXPECT_EQ(services.opened.size(), 1);
    EXPECT_TRUE(services.boxes.isEmpty());
}

}  // namespace
