// The mail window against a scripted web server on loopback: lists with their markers, a mail
// in the view, deleting after a question, the service's pages for answering and new mails,
// and "Fehlgeschlagen!" whenever a page does not come.
#include "support/named.h"
#include "core/qtprinters.h"
#include "qxwibytes.h"
#include "scriptedserver.h"
#include "web/frmmail.h"

#include "mainwindow/desktopwindows.h"
#include "mainwindow/frmmain.h"
#include "protocol/clsquorvix.h"
#include "session/sessioncontext.h"
#include "support/fakechatsocket.h"
#include "support/programfolder.h"

#include <QAccessible>
#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <QUrlQuery>

namespace {

using Box = IPlatformServices::Icon;

// The ampersand is deliberate: put into an address unencoded, it would end the SessionID parameter
// after "S". The addresses must carry kEncoded instead.
const QString kSession = QStringLiteral("S&1");
const QString kEncoded = QStringLiteral("S%261");

// A page with one record of four text fields. The stamp is fixed, so every mail opened in these
// tests is dated 05.11.2002 14:30.
QByteArray viewBody(const QByteArray& party, const QByteArray& subject, const QByteArray& text) {
    return QxwiBytes::header(1, {{1, 4}, {2, 4}, {3, 4}, {4, 4}})
        .str(party)
        .str(subject)
        .str("20021105143000")
        .str(text);
}

// One line per row with its three columns joined by bars, such as "Bert|Termin|31.12.2002 23:59",
// so that a whole list can be compared at once.
QStringList rowTexts(const QTreeWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        rows << item->text(0) + QLatin1Char('|') + item->text(1) + QLatin1Char('|') + item->text(2);
    }
    return rows;
}

// The window under test talks to `server`, which looks its answers up in `pages` at the moment of
// each request. A test therefore steers the service between two clicks by replacing an entry, or
// by removing it to make that page fail.
class MailWindowTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        socket.acceptConnection();
        // The session id reaches the client as a line from the chat server, as in a real login. It
        // has to be there before load(), because the window puts it into every address.
        socket.serverSendLine(QStringLiteral("d") + kSession);
        // The last two values are flags. In the inbox 0, 1 gives "**NEU** Hallo (beantwortet)" and
        // 1, 0 gives plain "Termin". In the outbox 0, 1 reads "(ungelesen) (gelöscht)" instead.
        pages[QStringLiteral("/mail/wiinbox.php")] =
            MailListBody({{17, "Anna", "Hallo", "20021105143000", 0, 1},
                          {18, "Bert", "Termin", "20021231235959", 1, 0}});
        pages[QStringLiteral("/mail/wioutbox.php")] =
            MailListBody({{21, "Carl", "Frage", "20030101080910", 0, 1}});
        pages[QStringLiteral("/mail/wiviewin.php")] = viewBody("Anna", "Hallo", "Zeile 1\nZeile 2");
        pages[QStringLiteral("/mail/wiviewout.php")] = viewBody("Carl", "Frage", "Wie geht's?");
        pages[QStringLiteral("/mail/widelin.php")] = QxwiBytes::header(1, {{1, 1}}).byte(1);
        pages[QStringLiteral("/mail/widelout.php")] = QxwiBytes::header(1, {{1, 1}}).byte(1);
    }
    void TearDown() override {
        // The window goes before the session and the server it uses. If a test has already deleted
        // it, the QPointer is null and the delete does nothing.
        delete window.data();
        ProgramFolderTest::TearDown();
    }

    // Port 0 stands for the scripted server; any other port is used as given. Addresses the window
    // wants opened are collected in `opened`. The tests look at the lists straight after this
    // call, so LoadWindow must return only when both requests are finished.
    void load(quint16 port = 0) {
        window = new frmMail(session,
                             MailServer{QStringLiteral("127.0.0.1"), port ? port : server.port()},
                             [this](const QString& url) { opened << url; });
        window->LoadWindow();
    }
    // Picks the row and opens it with the Return key, as a double click does.
    void openRow(QTreeWidget* list, int row) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        // A failed ASSERT leaves only this helper, not the calling test, which goes on with the
        // row unopened.
        ASSERT_NE(item, nullptr);
        list->setCurrentItem(item);
        QTest::keyClick(list, Qt::Key_Return);
    }
    // Index 0 is the inbox, 1 the outbox, and 2 opens the page for a new mail.
    void selectTab(int index) { named<QTabBar>(window, "tabMails")->setCurrentIndex(index); }
    // The mail that "Löschen" deletes now, as the page it asks for names it: box "in" or "out"
    // and the mail's id (an empty box when it would ask for none). The service refuses this
    // one delete, so nothing is deleted and the lists stay; the question and the failure
    // message it gives are taken back out of the record.
    struct MailToDelete {
        QString box;
        int id = 0;
    };
    // Presses the real button and reads the answer off the request that follows, so it tests what
    // the window would do and not a field inside it. As the delete fails, the mail stays open and
    // the calling test can go on from there.
    MailToDelete mailToDelete() {
        const QString pageIn = QStringLiteral("/mail/widelin.php");
        const QString pageOut = QStringLiteral("/mail/widelout.php");
        const QHash<QString, QByteArray> kept = pages;
        pages.remove(pageIn);
        pages.remove(pageOut);
        const qsizetype requestsBefore = server.requests.size();
        const qsizetype boxesBefore = services.boxes.size();
        // Put at the front, so that this question gets the Yes even when the test has scripted
        // answers of its own waiting.
        services.answers.prepend(IPlatformServices::Answer::Yes);
        QTest::mouseClick(named<QPushButton>(window, "cmdDelete"), Qt::LeftButton);
        // Cuts the record back to its earlier length, which drops both the question and the
        // failure message. failures() then still counts only what the test itself caused.
        services.boxes.resize(boxesBefore);
        pages = kept;
        MailToDelete target;
        // Only requests made since the click are looked at; the lists and mails loaded before it
        // are skipped.
        for (const QString& path : server.paths().mid(requestsBefore)) {
            const QString page = path.section(QLatin1Char('?'), 0, 0);
            if (page != pageIn && page != pageOut) {
                continue;
            }
            target.box = page == pageIn ? QStringLiteral("in") : QStringLiteral("out");
            // From "/mail/widelout.php?SessionID=S%261&id=21" come the box "out" and the id 21.
            // With no such request the box stays empty and the id 0.
            target.id = QUrlQuery(path.section(QLatin1Char('?'), 1)).queryItemValue("id").toInt();
        }
        return target;
    }
    // Questions are left out by their icon, so a confirmation before a delete never counts as a
    // failure. Text and title are joined with a bar.
    QStringList failures() const {
        QStringList texts;
        for (const auto& b : services.boxes) {
            if (b.icon == Box::Error) texts << b.text + QLatin1Char('|') + b.title;
        }
        return texts;
    }

    // The order of these members matters: the client takes the socket and the session takes the
    // client, so each must exist before the next, and they are destroyed the other way round.
    FakeChatSocket socket;
    clsQuorvix client{&socket};
    SessionContext session{client};
    TaskbarModel& taskbar = session.taskbar;
    QHash<QString, QByteArray> pages;
    ScriptedHttpServer server{[this](const QByteArray& request) {
        const QString target = QString::fromLatin1(request.split(' ').value(1));
        // The query is cut off before the lookup, so one entry serves a page for any session and
        // id. A page without an entry still answers with status 200, but with "kaputt", which is
        // no record body. Failure thus comes from the content and not from the HTTP status.
        const QString path = target.section(QLatin1Char('?'), 0, 0);
        return ScriptedHttpServer::Reply{ScriptedHttpServer::ok(pages.value(path, "kaputt"))};
    }};
    QPointer<frmMail> window;
    QStringList opened;
};

TEST_F(MailWindowTest, LoadingListsBothMailboxesWithMarkersAndDates) {
    load();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Mails"));
    ASSERT_EQ(taskbar.tabs().size(), 1);
    EXPECT_EQ(taskbar.tabs().at(0).iconKey, QStringLiteral("mail"));
    // Exactly two requests, the inbox first. The comparison covers the order and also shows that
    // loading opens no mail.
    EXPECT_EQ(server.paths(), (QStringList{"/mail/wiinbox.php?SessionID=" + kEncoded,
                                           "/mail/wioutbox.php?SessionID=" + kEncoded}));
    EXPECT_EQ(rowTexts(named<QTreeWidget>(window, "lviInbox")),
              (QStringList{"Anna|**NEU** Hallo (beantwortet)|05.11.2002 14:30",
                           "Bert|Termin|31.12.2002 23:59"}));
    EXPECT_EQ(rowTexts(named<QTreeWidget>(window, "lviOutbox")),
              QStringList{"Carl|Frage (ungelesen) (gelöscht)|01.01.2003 08:09"});
    EXPECT_EQ(named<QTreeWidget>(window, "lviInbox")->headerItem()->text(0), QStringLiteral("Von"));
    EXPECT_EQ(named<QTreeWidget>(window, "lviOutbox")->headerItem()->text(0), QStringLiteral("An"));
    EXPECT_TRUE(named<QFrame>(window, "fraInbox")->isVisible());
    EXPECT_FALSE(named<QFrame>(window, "fraOutbox")->isVisible());
    EXPECT_FALSE(named<QFrame>(window, "fraView")->isVisible());
    EXPECT_TRUE(named<QPushButton>(window, "cmdInRefresh")->isEnabled());
    EXPECT_TRUE(named<QPushButton>(window, "cmdOutRefresh")->isEnabled());
    // No mail is open yet, so there is nothing to delete or to answer.
    EXPECT_FALSE(named<QPushButton>(window, "cmdDelete")->isEnabled());
    EXPECT_FALSE(named<QPushButton>(window, "cmdReply")->isEnabled());
    EXPECT_TRUE(services.boxes.isEmpty());
}

TEST_F(MailWindowTest, OpeningAReceivedThenASentMail) {
    load();
    openRow(named<QTreeWidget>(window, "lviInbox"), 0);
    EXPECT_EQ(server.paths().last(), "/mail/wiviewin.php?SessionID=" + kEncoded + "&id=17");
    EXPECT_EQ(named<QTabBar>(window, "tabMails")
                  ->tabText(named<QTabBar>(window, "tabMails")->currentIndex()),
              QStringLiteral("Mailansicht"));
    EXPECT_TRUE(named<QFrame>(window, "fraView")->isVisible());
    EXPECT_FALSE(named<QFrame>(window, "fraInbox")->isVisible());
    EXPECT_EQ(named<QLabel>(window, "lblFromTo")->text(), QStringLiteral("Von:"));
    EXPECT_EQ(named<QLabel>(window, "lblNickName")->text(), QStringLiteral("Anna"));
    EXPECT_EQ(named<QLabel>(window, "lblDatum")->text(), QStringLiteral("05.11.2002 14:30"));
    EXPECT_EQ(named<QLabel>(window, "lblBetreff")->text(), QStringLiteral("Hallo"));
    EXPECT_EQ(named<QPlainTextEdit>(window, "txtViewMsg")->toPlainText(),
              QStringLiteral("Zeile 1\nZeile 2"));
    EXPECT_TRUE(named<QPushButton>(window, "cmdDelete")->isEnabled());
    EXPECT_TRUE(named<QPushButton>(window, "cmdReply")->isEnabled());
    // Asked while the received mail is shown. The refused delete leaves the view alone, so the
    // test can go on to the outbox in the same window.
    const MailToDelete received = mailToDelete();
    EXPECT_EQ(received.box, QStringLiteral("in"));
    EXPECT_EQ(received.id, 17);

    selectTab(1);
    EXPECT_TRUE(named<QFrame>(window, "fraOutbox")->isVisible());
    openRow(named<QTreeWidget>(window, "lviOutbox"), 0);
    EXPECT_EQ(server.paths().last(), "/mail/wiviewout.php?SessionID=" + kEncoded + "&id=21");
    EXPECT_EQ(named<QLabel>(window, "lblFromTo")->text(), QStringLiteral("An:"));
    EXPECT_EQ(named<QLabel>(window, "lblNickName")->text(), QStringLiteral("Carl"));
    EXPECT_TRUE(named<QPushButton>(window, "cmdDelete")->isEnabled());
    // A sent mail can be deleted but not answered. The button was enabled for the mail before, so
    // opening this one has to switch it off.
    EXPECT_FALSE(named<QPushButton>(window, "cmdReply")->isEnabled());
    const MailToDelete sent = mailToDelete();
    EXPECT_EQ(sent.box, QStringLiteral("out"));
    EXPECT_EQ(sent.id, 21);
}

// What a screen reader reads for each label of the view: its visible text, for the captions as
// well as for the sender, date and subject of the mail shown.
TEST_F(MailWindowTest, ViewLabelsAreReadAsTheyAreShown) {
    const auto spoken = [](QLabel* label) {
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(label);
        return item ? item->text(QAccessible::Name) : QStringLiteral("<none>");
    };
    load();
    openRow(named<QTreeWidget>(window, "lviInbox"), 0);
    for (QLabel* label : {named<QLabel>(window, "lblFromTo"), named<QLabel>(window, "lblNickName"),
                          named<QLabel>(window, "lblDatum"), named<QLabel>(window, "lblBetreff")}) {
        // An empty label would match an empty spoken name and hide a fault in either, so the text
        // must be there first.
        ASSERT_FALSE(label->text().isEmpty());
        EXPECT_EQ(spoken(label), label->text());
    }
    EXPECT_EQ(spoken(named<QLabel>(window, "lblNickName")), QStringLiteral("Anna"));
    selectTab(1);
    openRow(named<QTreeWidget>(window, "lviOutbox"), 0);
    // The labels are reused for the second mail. A spoken name that was set once and not updated
    // would still say "Von:" and "Anna" here.
    EXPECT_EQ(spoken(named<QLabel>(window, "lblFromTo")), QStringLiteral("An:"));
    EXPECT_EQ(spoken(named<QLabel>(window, "lblNickName")), QStringLiteral("Carl"));
}

TEST_F(MailWindowTest, DeleteAsksFirstThenSendsTheDeletePageAndRefreshes) {
    load();
    selectTab(1);
    openRow(named<QTreeWidget>(window, "lviOutbox"), 0);
    // Marks where the requests of this test's clicks begin, after the two lists and the mail
    // already fetched.
    const int before = int(server.requests.size());

    services.answers = {IPlatformServices::Answer::No};
    QTest::mouseClick(named<QPushButton>(window, "cmdDelete"), Qt::LeftButton);
    ASSERT_EQ(services.boxes.size(), 1);
    EXPECT_EQ(services.boxes[0].icon, Box::Question);
    EXPECT_EQ(services.boxes[0].buttons, IPlatformServices::Buttons::YesNo);
    EXPECT_EQ(server.requests.size(), before) << "a No deletes nothing";

    services.answers = {IPlatformServices::Answer::Yes};
    // The list is emptied before the click, because the window fetches it again right after the
    // delete. The empty outbox below can only come from that second fetch.
    pages[QStringLiteral("/mail/wioutbox.php")] = MailListBody({});
    QTest::mouseClick(named<QPushButton>(window, "cmdDelete"), Qt::LeftButton);
    // The delete comes first and the reload after it, and only the outbox is fetched again. In the
    // other order the list would still show the deleted mail.
    EXPECT_EQ(server.paths().mid(before),
              (QStringList{"/mail/widelout.php?SessionID=" + kEncoded + "&id=21",
                           "/mail/wioutbox.php?SessionID=" + kEncoded}));
    EXPECT_EQ(named<QTabBar>(window, "tabMails")
                  ->tabText(named<QTabBar>(window, "tabMails")->currentIndex()),
              QStringLiteral("Postausgang"));
    EXPECT_EQ(named<QTreeWidget>(window, "lviOutbox")->topLevelItemCount(), 0);
    EXPECT_TRUE(named<QPushButton>(window, "cmdDelete")->isEnabled());
    EXPECT_TRUE(failures().isEmpty());
}

TEST_F(MailWindowTest, ARefusedDeleteShowsFehlgeschlagen) {
    load();
    openRow(named<QTreeWidget>(window, "lviInbox"), 0);
    // Removed only after the mail is open. No answer is scripted for the question, and an empty
    // script answers Yes, so the delete request does go out.
    pages.remove(QStringLiteral("/mail/widelin.php"));
    const int before = int(server.requests.size());
    QTest::mouseClick(named<QPushButton>(window, "cmdDelete"), Qt::LeftButton);
    // The delete is the only request: after a refusal the list is not fetched again and keeps both
    // its rows.
    EXPECT_EQ(server.paths().mid(before),
              QStringList{"/mail/widelin.php?SessionID=" + kEncoded + "&id=17"});
    EXPECT_EQ(failures(), QStringList{"Fehlgeschlagen!|VelmoraQX"});
    EXPECT_EQ(rowTexts(named<QTreeWidget>(window, "lviInbox")).size(), 2);
    EXPECT_TRUE(named<QPushButton>(window, "cmdDelete")->isEnabled());
}

TEST_F(MailWindowTest, ReplyAndNewMailOpenTheServicePagesWithTheSession) {
    load();
    openRow(named<QTreeWidget>(window, "lviInbox"), 1);
    QTest::mouseClick(named<QPushButton>(window, "cmdReply"), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{MailReplyAddress(kSession)});
    // This tab has no content of its own. Choosing it opens the service's page and leaves all
    // three frames hidden.
    selectTab(2);
    EXPECT_EQ(opened, (QStringList{MailReplyAddress(kSession), NewMailAddress(kSession)}));
    EXPECT_FALSE(named<QFrame>(window, "fraInbox")->isVisible());
    EXPECT_FALSE(named<QFrame>(window, "fraOutbox")->isVisible());
    EXPECT_FALSE(named<QFrame>(window, "fraView")->isVisible());
}

TEST_F(MailWindowTest, AFailedOpenKeepsTheShownMailAsTheOneToDelete) {
    load();
    openRow(named<QTreeWidget>(window, "lviInbox"), 0);
    // From here on views of received mails fail, while mail 17, opened before, is still on
    // display.
    pages.remove(QStringLiteral("/mail/wiviewin.php"));
    selectTab(0);
    openRow(named<QTreeWidget>(window, "lviInbox"), 1);
    EXPECT_EQ(failures(), QStringList{"Fehlgeschlagen!|VelmoraQX"});
    // Row 1 is mail 18, but its page never came. The delete must go by the mail that is shown, 17,
    // and not by the row last picked, or the user would lose a mail they are not looking at.
    EXPECT_EQ(mailToDelete().id, 17);
    EXPECT_EQ(named<QLabel>(window, "lblNickName")->text(), QStringLiteral("Anna"));
}

// Both lists fail alike whether nobody answers or the answer is no record body.
TEST_F(MailWindowTest, FailedListsShowFehlgeschlagenAndStayEmpty) {
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "garbage");
        // The messages of the first round are cleared, so that each round counts its own two.
        services.boxes.clear();
        pages.clear();
        // A closed port makes the connection itself fail. In the second round 0 selects the
        // scripted server, which has no pages left and answers both lists with "kaputt".
        load(refused ? ClosedLoopbackPort() : 0);
        // One message for each list: the failed inbox does not keep the outbox from being tried.
        EXPECT_EQ(failures(),
                  (QStringList{"Fehlgeschlagen!|VelmoraQX", "Fehlgeschlagen!|VelmoraQX"}));
        EXPECT_EQ(named<QTreeWidget>(window, "lviInbox")->topLevelItemCount(), 0);
        EXPECT_EQ(named<QTreeWidget>(window, "lviOutbox")->topLevelItemCount(), 0);
        // A failed list can be asked for again, so both refresh buttons must be usable.
        EXPECT_TRUE(named<QPushButton>(window, "cmdInRefresh")->isEnabled());
        EXPECT_TRUE(named<QPushButton>(window, "cmdOutRefresh")->isEnabled());
        // Each round needs a window of its own, since load() would simply overwrite the pointer to
        // the old one. After the last round the pointer is null and TearDown has nothing to
        // delete.
        delete window.data();
    }
}

TEST_F(MailWindowTest, RefreshButtonReloadsItsList) {
    load();
    // Replaced after loading, so the new row can only come from the refresh. Its flags 1, 0 give a
    // subject without any marker, and the two old rows must be gone.
    pages[QStringLiteral("/mail/wiinbox.php")] =
        MailListBody({{30, "Dora", "Neu", "20040202020202", 1, 0}});
    QTest::mouseClick(named<QPushButton>(window, "cmdInRefresh"), Qt::LeftButton);
    EXPECT_EQ(rowTexts(named<QTreeWidget>(window, "lviInbox")),
              QStringList{"Dora|Neu|02.02.2004 02:02"});
    EXPECT_EQ(server.paths().last(), "/mail/wiinbox.php?SessionID=" + kEncoded);
}

TEST_F(MailWindowTest, MailButtonOfTheFrameOpensOneMoreMailWindow) {
    // The windows are made by the program's own frame here, so load() is not called and `window`
    // stays null.
    DesktopWindows windows(session, nullptr);
    frmMain& main = *windows.loadMain();
    main.showWindow();
    main.toolAction(QStringLiteral("mail"))->trigger();
    main.toolAction(QStringLiteral("mail"))->trigger();
    int mails = 0;
    for (QMdiSubWindow* sub : named<QMdiArea>(&main, "mdiArea")->subWindowList()) {
        // The comparison adds 1 for a mail window and 0 for any other window inside the frame.
        mails += qobject_cast<frmMail*>(sub->widget()) != nullptr;
    }
    EXPECT_EQ(mails, 2);
    EXPECT_EQ(taskbar.tabs().size(), 2);
    EXPECT_EQ(taskbar.tabs().at(0).iconKey, QStringLiteral("mail"));
    // No chat server address in this test: every list fails, none hangs.
    EXPECT_EQ(failures().size(), 4);
}

}  // namespace
