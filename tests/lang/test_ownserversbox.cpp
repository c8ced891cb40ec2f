/*
 * Drives the own-servers dialog through its real widgets and checks what each click leaves behind:
 * the rows on show, the stored entries and the message boxes the base fixture collects. Entries go
 * in through the same helper in each test, so validation, storage and display are exercised
 * together. The first test follows the stored entries on into the login window, and the last
 * follows a removal to the certificate pinned for that server.
 */
#include "app/ownservers.h"
#include "mainwindow/ownserversbox.h"
#include "protocol/clsquorvix.h"
#include "session/logincontroller.h"
#include "support/fakechatsocket.h"
#include "support/named.h"
#include "support/programfolder.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

class OwnServersBoxTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        // The base goes up before the box is built, and TearDown drops the box first, so the
        // widget does not outlive what the base provides.
        ProgramFolderTest::SetUp();
        box = std::make_unique<OwnServersBox>();
        box->show();
    }
    void TearDown() override {
        box.reset();
        ProgramFolderTest::TearDown();
    }
    // Typed into the fields and added with a click, as a user does.
    void add(const QString& caption, const QString& host, const QString& port, bool tls) {
        for (const auto& [name, text] :
             {std::pair{"txtServerCaption", caption}, std::pair{"txtServerHost", host},
              std::pair{"txtServerPort", port}}) {
            auto* field = named<QLineEdit>(box.get(), QLatin1String(name));
            // Key clicks insert into whatever the field holds, so text left from an earlier call
            // would run together with the new text.
            field->clear();
            QTest::keyClicks(field, text);
        }
        auto* check = named<QCheckBox>(box.get(), "chkServerTls");
        // A click toggles, so it is sent only when the state differs. It aims near the left edge
        // because the default, the widget's centre, can miss the indicator and label of a wide
        // check box.
        if (check->isChecked() != tls) QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, 10));
        QTest::mouseClick(named<QPushButton>(box.get(), "cmdAddServer"), Qt::LeftButton);
    }
    QStringList listed() const {
        QStringList rows;
        auto* list = named<QListWidget>(box.get(), "lstOwnServers");
        for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
        return rows;
    }

    std::unique_ptr<OwnServersBox> box;
};

TEST_F(OwnServersBoxTest, AddedEntriesAreStoredAndReachTheLoginWindow) {
    add(QStringLiteral("Zuhause"), QStringLiteral("chat.example.org"), QStringLiteral("6697"),
        true);
    add(QStringLiteral("Arbeit"), QStringLiteral("10.0.0.5"), QStringLiteral("6667"), false);
    EXPECT_EQ(listed(),
              (QStringList{"Zuhause (chat.example.org:6697, TLS)", "Arbeit (10.0.0.5:6667)"}));
    EXPECT_TRUE(services.boxes.isEmpty());
    EXPECT_TRUE(named<QLineEdit>(box.get(), "txtServerCaption")->text().isEmpty());

    FakeChatSocket* socket = new FakeChatSocket;
    clsQuorvix client(socket);
    socket->setParent(&client);
    LoginController login(&client);
    login.Load();
    // Three other servers come first, so the two added here sit at indexes 3 and 4. The assertion
    // stops the test before those indexes are used on a shorter list.
    ASSERT_EQ(login.servers().size(), 5);
    EXPECT_EQ(login.servers()[3].caption, QStringLiteral("Zuhause"));
    EXPECT_TRUE(login.servers()[3].tls);
    EXPECT_EQ(login.servers()[4].port, 6667);
    EXPECT_FALSE(login.servers()[4].tls);

    // Removed while the login window is away: it lists what is left when it shows again,
    // keeping the chosen entry.
    login.serverChosen(4);
    // Row 0 of this list is index 3 of the login list, because the box shows just the own entries.
    named<QListWidget>(box.get(), "lstOwnServers")->setCurrentRow(0);
    QTest::mouseClick(named<QPushButton>(box.get(), "cmdRemoveServer"), Qt::LeftButton);
    login.showWindow();
    ASSERT_EQ(login.servers().size(), 4);
    // The choice follows the entry, not the number: "Arbeit" was index 4 and moves to 3 once
    // "Zuhause" in front of it is gone.
    EXPECT_EQ(login.state().serverIndex, 3);
    EXPECT_EQ(login.servers()[3].caption, QStringLiteral("Arbeit"));
}

TEST_F(OwnServersBoxTest, BadInputIsExplainedAndNotStored) {
    // Each row breaks one rule, and the last field is a piece of the expected message. "Quorvix"
    // counts as taken although the own list is still empty.
    const struct {
        const char* caption;
        const char* host;
        const char* port;
        const char* says;
    } rows[] = {
        {"Ohne Host", "", "6697", "Hostnamen"},
        {"Ohne Port", "chat.example.org", "", "1 bis 65535"},
        {"Zu gross", "chat.example.org", "70000", "1 bis 65535"},
        {"Quorvix", "chat.example.org", "6697", "bereits eingetragen"},
        {"", "chat.example.org", "6697", "Bezeichnung"},
    };
    for (const auto& row : rows) {
        // Emptied per row, so that the count below belongs to this row alone.
        services.boxes.clear();
        add(QString::fromUtf8(row.caption), QString::fromUtf8(row.host),
            QString::fromUtf8(row.port), true);
        ASSERT_EQ(services.boxes.size(), 1) << row.caption;
        EXPECT_TRUE(services.boxes[0].text.contains(QString::fromUtf8(row.says)))
            << services.boxes[0].text.toStdString();
        EXPECT_TRUE(listed().isEmpty());
        EXPECT_TRUE(LoadOwnServers().isEmpty());
    }
    add(QStringLiteral("Einer"), QStringLiteral("a.example"), QStringLiteral("1"), true);
    services.boxes.clear();
    // Host and port differ and the caption differs only in case, so the caption alone makes this a
    // duplicate. Port 1 above is the lowest one allowed.
    add(QStringLiteral("einer"), QStringLiteral("b.example"), QStringLiteral("2"), true);
    EXPECT_EQ(services.boxes.size(), 1);
    EXPECT_EQ(LoadOwnServers().size(), 1);
}

TEST_F(OwnServersBoxTest, RemovingAnEntryForgetsItsPinnedCertificate) {
    add(QStringLiteral("Zuhause"), QStringLiteral("chat.example.org"), QStringLiteral("6697"),
        true);
    // A pin is filed under host and port, without the caption, so the removal has to look it up by
    // the entry's address.
    PinCertificate(QStringLiteral("chat.example.org"), 6697, QByteArray(32, '\x01'));
    named<QListWidget>(box.get(), "lstOwnServers")->setCurrentRow(0);
    QTest::mouseClick(named<QPushButton>(box.get(), "cmdRemoveServer"), Qt::LeftButton);
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(PinnedCertificate(QStringLiteral("chat.example.org"), 6697).isEmpty());
}

}  // namespace
