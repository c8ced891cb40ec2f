// The word-information popup and the update window reached the way a user reaches them: a
// word's echo opens a borderless popup in the frame with its own tab, the channel menu's
// item asks for it, and the login window's update link opens the update window.
#include "support/named.h"
#include "web/frmupdate.h"
#include "web/frmwordinfo.h"
#include "windowsfixture.h"

#include "conversation/linestore.h"
#include "conversation/transcript.h"
#include "conversation/transcriptview.h"
#include "loginwindow/frmlogin.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Drives the popup and the update window through the whole program frame. Lines handed to server()
// play the part of the chat server: one that starts with "Jw" and a word makes the frame open a
// popup for that word, which popups() then finds among the MDI subwindows. The menu test closes
// the circle by feeding the line that the client sent back in as the echo. Update windows are
// top-level widgets outside the MDI area, so TearDown() removes them separately.
class WordInfoFrameTest : public WindowsTest {
protected:
    void TearDown() override {
        // topLevelWidgets() returns a list of its own, so deleting a window does not disturb the
        // loop over it.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<frmUpdate*>(widget)) {
                delete widget;
            }
        }
        WindowsTest::TearDown();
    }

    QList<frmWordInfo*> popups() const {
        QList<frmWordInfo*> list;
        // subWindowList() sorts by creation unless told otherwise, so the first entry is the popup
        // opened first. Subwindows that hold other windows fail the cast and are skipped.
        for (QMdiSubWindow* sub : named<QMdiArea>(frame(), "mdiArea")->subWindowList()) {
            if (auto* popup = qobject_cast<frmWordInfo*>(sub->widget())) {
                list << popup;
            }
        }
        return list;
    }
};

TEST_F(WordInfoFrameTest, AWordsEchoOpensABorderlessPopupWithItsTab) {
    server(QStringLiteral("Jwhallo"));
    ASSERT_EQ(popups().size(), 1);
    frmWordInfo* popup = popups().at(0);
    QMdiSubWindow* sub = subWindowOf(popup);
    EXPECT_TRUE(sub->windowFlags() & Qt::FramelessWindowHint);
    // Equal sizes show that the subwindow adds no border or title bar around the popup.
    EXPECT_EQ(sub->size(), popup->size());
    EXPECT_EQ(sub->pos(), QPoint(141, 225));
    EXPECT_EQ(named<QLabel>(popup, "lblTitle")->text(),
              QStringLiteral("Informationen über \"hallo\""));
    EXPECT_TRUE(named<QWidget>(popup, "picLoading")->isVisibleTo(popup));
    // Opened by the frame, the popup fades in, so its timer must already be running.
    EXPECT_TRUE(named<QTimer>(popup, "tmrFadeIn")->isActive());
    const int tab = tabIndex(popup);
    ASSERT_GE(tab, 0);
    EXPECT_EQ(taskbar().tabs().at(tab).iconKey, QStringLiteral("news-empty"));
    EXPECT_EQ(taskbar().tabs().at(tab).toolTip, QStringLiteral("Informationen über \"hallo\""));
}

TEST_F(WordInfoFrameTest, EveryLookupGetsItsOwnPopupAndTheKeepAliveEchoNone) {
    // "Jp" shares only the first letter with a word's echo and must open nothing.
    server(QStringLiteral("Jp"));
    EXPECT_TRUE(popups().isEmpty());
    server(QStringLiteral("Jwhallo"));
    // The same word again still gets a second popup; the open one is not reused.
    server(QStringLiteral("Jwhallo"));
    EXPECT_EQ(popups().size(), 2);
}

TEST_F(WordInfoFrameTest, TheCloseBoxRemovesPopupAndTab) {
    // The frame may have tabs of its own, so the count is compared with this starting value and
    // not with zero.
    const qsizetype tabsBefore = taskbar().tabs().size();
    server(QStringLiteral("Jwhallo"));
    ASSERT_EQ(popups().size(), 1);
    frmWordInfo* popup = popups().at(0);
    named<QPushButton>(popup, "picClose")->click();
    // Carries out pending deleteLater() calls at once, as no event loop runs here to do it. The
    // popup pointer must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popups().isEmpty());
    EXPECT_EQ(taskbar().tabs().size(), tabsBefore);
}

TEST_F(WordInfoFrameTest, RightClickOnATranscriptWordThenTheMenuItemOpensThePopup) {
    frmChannel* window = joinRoom(QStringLiteral("Raum"));
    ASSERT_NE(window, nullptr);
    window->AddUserMessage(QStringLiteral("alice"), QStringLiteral("Wer kennt Smileys hier"));
    TranscriptView* view = window->transcriptView();
    // The click position is computed from the view's layout, so the view has to settle first; a
    // later scroll would put another word under the mouse.
    ASSERT_TRUE(QTest::qWaitFor([view] { return !view->followsSoon(); }));
    const int end = window->transcript()->characterCount() - 1;
    view->setSelection(end, end);  // the caret stands elsewhere: the click moves it
    // Adding 3 to the start of "Smileys" gives the place before its "l", well inside the word, so
    // the click cannot fall on a neighbouring space.
    const int word =
        static_cast<int>(window->transcript()->lines().plainText().indexOf("Smileys")) + 3;
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, view->positionRect(word).center());
    EXPECT_EQ(frame()->wordInfoAction()->text(), "Informationen über \"Smileys\"");
    frame()->channelMenu()->hide();
    frame()->wordInfoAction()->trigger();
    const QStringList sent = socket->takeSentLines();
    ASSERT_EQ(sent, QStringList{"JwSmileys"});
    // The item only sends the request, and the popup comes with the echo. Exactly one popup
    // afterwards shows that the click did not open another.
    server(sent.at(0));
    ASSERT_EQ(popups().size(), 1);
    EXPECT_EQ(named<QLabel>(popups().at(0), "lblTitle")->text(),
              QStringLiteral("Informationen über \"Smileys\""));
}

TEST_F(WordInfoFrameTest, TheLoginWindowsUpdateLinkOpensTheUpdateWindow) {
    login->showWindow();
    frmLogin window(login.get());
    // Has to come before the click, since it sets up what the update link does.
    OfferUpdateCheck(*login);
    QTest::mouseClick(named<QLabel>(&window, "lblUpdate"), Qt::LeftButton);
    frmUpdate* update = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<frmUpdate*>(widget); found && found->isVisible()) {
            update = found;
        }
    }
    ASSERT_NE(update, nullptr);
    // Nothing is waited for after the click, so the check must have run to its end by the time
    // mouseClick() returns.
    EXPECT_TRUE(named<QPushButton>(update, "cmdOK")->isEnabled()) << "the check has ended";
    // The outcome depends on what the update service answers where the test runs, so each regular
    // ending is accepted, including a failed connection.
    const QStringList outcomes = {"Verbdindung fehlgeschlagen!",
                                  "Updatesystem ist nicht aktiviert.", "Kein Update verfügbar."};
    EXPECT_TRUE(outcomes.contains(named<QLabel>(update, "lblStatus")->text()) ||
                named<QLabel>(update, "lblStatus")
                    ->text()
                    .startsWith(QStringLiteral("Update auf Version ")))
        << named<QLabel>(update, "lblStatus")->text().toStdString();
    // Looks at the trace that follows "Checking for updates...". After a failed connection there
    // is none, and value() returns its default "end"; every other outcome must be followed by
    // "Updatecheck done.".
    EXPECT_EQ(services.traces.value(services.traces.indexOf("Checking for updates...") + 1, "end"),
              named<QLabel>(update, "lblStatus")->text() == "Verbdindung fehlgeschlagen!"
                  ? "end"
                  : "Updatecheck done.");
}

}  // namespace
