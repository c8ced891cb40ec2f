/*
 * Feeds server lines to the chat client and checks the dialog window they open: its caption and
 * tab, its log file, its layout and what remains after closing. Tests get the window by sending a
 * line with server() and then looking it up with dialog(), which must happen in this order because
 * the line creates the window. What the client sends back is read from the fixture's socket, and
 * takeSentLines also empties that record, so a call before an action sets the starting point for
 * the check after it.
 */
#include "conversation/linestore.h"
#include "conversation/savedrtf.h"
#include "support/named.h"
#include "conversation/talkline.h"
#include "conversation/transcript.h"
#include "conversation/transcriptview.h"
#include "windowsfixture.h"

#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

class DialogWindowTest : public WindowsTest {
protected:
    // Gives an empty text for a window without a tab, so a comparison with a caption fails instead
    // of reading index -1.
    QString tabText(IChildWindow* window) {
        const int index = tabIndex(window);
        return index < 0 ? QString() : taskbar().tabs().at(index).toolTip;
    }
};

TEST_F(DialogWindowTest, PrivateMessageOpensTheWindow) {
    server(QStringLiteral("-bob#G#Hallo du"));
    frmDialog* window = dialog(QStringLiteral("bob"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->MyUser(), "bob");
    EXPECT_EQ(window->windowTitle(), "bob");
    EXPECT_FALSE(window->IsOffline());
    EXPECT_FALSE(window->IsAway());
    EXPECT_TRUE(window->transcript()->lines().plainText().contains(QStringLiteral("Hallo du")));
    EXPECT_EQ(subWindowOf(window)->mdiArea(), named<QMdiArea>(frame(), "mdiArea"));
    ASSERT_GE(tabIndex(window), 0);
    EXPECT_EQ(taskbar().tabs().at(tabIndex(window)).iconKey, "dia-off");

    window->talkLine()->setEditText(QStringLiteral("/msg bob hi"));
    QTest::keyClick(window->talkLine(), Qt::Key_Return);  // focus sits on the box
    EXPECT_EQ(socket->takeSentLines().size(), 1);
}

// Each step is one server line; the caption after it follows.
struct PresenceCase {
    // Steps build on each other within one window, so a case can check that a mark is set, kept,
    // replaced or cleared.
    const char* name;
    QList<QPair<QString, QString>> steps;
};

// Test names and failure messages show the case's name, not its bytes.
void PrintTo(const PresenceCase& c, std::ostream* os) {
    *os << c.name;
}

class PresenceTest : public DialogWindowTest, public ::testing::WithParamInterface<PresenceCase> {};

// The window is looked up after each line, since the first one opens it. In OwnLineKeepsAway the
// caption goes from "bob (Away)" through an own line (#w), which leaves it alone, to "bob" with
// the partner's line (#G). An own line does clear Offline.
TEST_P(PresenceTest, CaptionAndTabFollowTheMarks) {
    for (const auto& [line, caption] : GetParam().steps) {
        server(line);
        frmDialog* window = dialog(QStringLiteral("bob"));
        ASSERT_NE(window, nullptr) << line.toStdString();
        EXPECT_EQ(window->windowTitle(), caption) << line.toStdString();
        EXPECT_EQ(tabText(window), caption) << line.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PresenceTest,
    ::testing::Values(
        PresenceCase{"AwayClearedByPartnerLine",
                     {{"ubob#h", "bob (Away)"}, {"-bob#G#wieder da", "bob"}}},
        PresenceCase{"OfflineClearedByOwnDeliveredLine",
                     {{"xbob#h", "bob (Offline)"}, {"-bob#w#bist du da?", "bob"}}},
        PresenceCase{"OfflineAfterAway", {{"ubob#h", "bob (Away)"}, {"xbob#h", "bob (Offline)"}}},
        PresenceCase{
            "OwnLineKeepsAway",
            {{"ubob#h", "bob (Away)"}, {"-bob#w#hallo", "bob (Away)"}, {"-bob#G#ja", "bob"}}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(DialogWindowTest, ClosingSendsNothingAndUnregisters) {
    server(QStringLiteral("-bob#G#Hallo"));
    frmDialog* window = dialog(QStringLiteral("bob"));
    ASSERT_NE(window, nullptr);
    socket->takeSentLines();
    subWindowOf(window)->close();
    // A deletion asked for with deleteLater waits for the event loop, which does not run here.
    // Delivering it by hand makes the window go before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(socket->takeSentLines().isEmpty());
    EXPECT_TRUE(registry().dialogs.values().isEmpty());
    EXPECT_TRUE(taskbar().tabs().isEmpty());

    // A presence line is enough to open a dialog again; the new window must start without the old
    // one's text.
    server(QStringLiteral("ubob#h"));
    frmDialog* fresh = dialog(QStringLiteral("bob"));
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->transcript()->lines().plainText().contains(QStringLiteral("Hallo")));
}

TEST_F(DialogWindowTest, ClosingKeepsTheLastLinesInTheLogFile) {
    server(QStringLiteral("-bob#G#Hallo"));
    frmDialog* window = dialog(QStringLiteral("bob"));
    ASSERT_NE(window, nullptr);
    // Read now, because the window no longer exists when the file is opened.
    const QString path = window->logFilePath();
    subWindowOf(window)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_TRUE(file.readAll().contains(": Hallo"));
}

TEST_F(DialogWindowTest, RightClickInTranscriptDoesNothing) {
    server(QStringLiteral("-bob#G#Hallo http://example.org"));
    frmDialog* window = dialog(QStringLiteral("bob"));
    ASSERT_NE(window, nullptr);
    session().PopupChannel = nullptr;
    // The click goes to the viewport, the child that receives mouse events in a scroll area.
    // PopupChannel was set to null beforehand so that any room put there would show.
    QTest::mouseClick(window->transcriptView()->viewport(), Qt::RightButton, {}, QPoint(20, 8));
    EXPECT_EQ(session().PopupChannel, nullptr);
    EXPECT_FALSE(frame()->channelMenu()->isVisible());
    EXPECT_FALSE(frame()->userMenu()->isVisible());
    EXPECT_TRUE(browsers().isEmpty());
    EXPECT_TRUE(socket->takeSentLines().isEmpty());
}

TEST_F(DialogWindowTest, AutosaveWritesTheTranscriptToTheLogPath) {
    server(QStringLiteral("-bob#G#Grüße"));
    frmDialog* window = dialog(QStringLiteral("bob"));
    ASSERT_NE(window, nullptr);
    const QString folder = App().ProgramFolder + QStringLiteral("/logs/dias/bob");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(named<QTimer>(window, "tmrAutoSaveLog")->isActive());
    EXPECT_EQ(named<QTimer>(window, "tmrAutoSaveLog")->interval(), 20000);
    // Called directly instead of waiting 20 seconds for the timer; that the timer runs at this
    // interval is checked above.
    window->AutoSaveLog();
    QFile file(folder + QLatin1Char('/') + window->LOGFileName() + QStringLiteral(".rtf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compares bytes with SavedRtf of the same lines, so the umlauts must reach the file in the
    // same encoding.
    EXPECT_EQ(file.readAll(), SavedRtf(window->transcript()->lines()));
}

TEST_F(DialogWindowTest, ResizeFollowsTheLayoutRules) {
    server(QStringLiteral("-bob#G#Hallo"));
    frmDialog* window = dialog(QStringLiteral("bob"));
    ASSERT_NE(window, nullptr);
    window->resize(400, 300);
    // The expected layout comes from ResizeDialog itself. The test thus proves that the window
    // applies those rules to its new size, not that the rules give particular numbers.
    const DialogLayout expected = ResizeDialog(DialogDesignLayout(), QSize(400, 300));
    EXPECT_EQ(window->transcriptView()->geometry(), expected.transcript);
    EXPECT_EQ(window->talkLine()->geometry(), expected.talkLine);
    EXPECT_EQ(session().SharedPlacementMode, 0);
    EXPECT_EQ(window->ori, QRect()) << "no part in the shared placement";
}

}  // namespace
