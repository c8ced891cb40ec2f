// The word-information popup against a scripted search service: the loading panel, headings
// with the full counts, ten labels each, the fade-in steps, links to the browser, the close
// box, dragging, and several lookups at once.
#include "support/named.h"
#include "core/qtprinters.h"
#include "scriptedserver.h"
#include "searchanswers.h"
#include "web/frmwordinfo.h"

#include "protocol/clsquorvix.h"
#include "session/sessioncontext.h"
#include "support/fakechatsocket.h"
#include "support/programfolder.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

using Reply = ScriptedHttpServer::Reply;
using Builder = SearchAnswerBuilder;

// Checks frmWordInfo from loading to unloading, with a search service on the loopback address in
// place of the real one. A test shapes answer, makes a popup with load() and starts a query with
// InitWithoutData(). The server builds its reply from answer when the request arrives, so changes
// count up to that moment. Children are looked up by object name, and the tests wait for the
// search's QueryDone before they read results. Popups stored in popup are deleted by TearDown();
// tests that keep popups in pointers of their own delete them themselves.
class WordInfoTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // The default answer has two web pages and one article; tests that need other results
        // overwrite these before their lookup.
        answer.web = Builder::pages(2);
        answer.shop = {{QStringLiteral("Buch"), QStringLiteral("3898640001")}};
    }
    void TearDown() override {
        // The popup was built on session, so it has to go before the fixture's members do. A popup
        // that is already gone has set the QPointer to null, and deleting null does nothing.
        delete popup.data();
        ProgramFolderTest::TearDown();
    }

    // Port 0 stands for the fixture's own server; another value sends the search elsewhere, such
    // as to a closed port. The caller owns the returned window.
    frmWordInfo* load(quint16 port = 0, bool fadeIn = false) {
        clsZorSearch::Endpoint endpoint;
        endpoint.host = QStringLiteral("127.0.0.1");
        endpoint.port = port ? port : server.port();
        endpoint.limits.answerTimeoutMs = 300;
        auto* window = new frmWordInfo(session, endpoint);
        window->Load(fadeIn);
        return window;
    }
    // Runs a lookup to its end; false when the search never reported.
    static bool lookUp(frmWordInfo* window, const QString& word) {
        // The spy is attached only after the query has started, so this relies on QueryDone coming
        // from the event loop. A signal emitted inside InitWithoutData() would be missed, and the
        // wait would end after 10 seconds with false. True means only that the search reported,
        // not that it found anything.
        window->InitWithoutData(word);
        clsZorSearch* search = named<clsZorSearch>(window, "search");
        if (!search) {
            return false;
        }
        QSignalSpy done(search, &clsZorSearch::QueryDone);
        return done.wait(10000);
    }
    static QStringList visibleTexts(const QList<QLabel*>& labels) {
        QStringList texts;
        for (QLabel* label : labels) {
            // isVisibleTo() asks whether the label would show if its parent did, so the result
            // does not depend on the popup itself being on screen.
            if (label->isVisibleTo(label->parentWidget())) {
                texts << label->text();
            }
        }
        return texts;
    }
    // The labels of the web pages and of the shop articles, from the top (0) down.
    static QLabel* webResult(const frmWordInfo* w, int i) {
        // The index is part of the object name, so the first label is found as
        // "lblGoogleResult(0)".
        return named<QLabel>(w, QStringLiteral("lblGoogleResult(%1)").arg(i));
    }
    static QLabel* shopResult(const frmWordInfo* w, int i) {
        return named<QLabel>(w, QStringLiteral("lblAmazonResult(%1)").arg(i));
    }
    static QList<QLabel*> webLabels(frmWordInfo* w) {
        QList<QLabel*> list;
        for (int i = 0; i < frmWordInfo::kShownResults; ++i) list << webResult(w, i);
        return list;
    }
    static QList<QLabel*> shopLabels(frmWordInfo* w) {
        QList<QLabel*> list;
        for (int i = 0; i < frmWordInfo::kShownResults; ++i) list << shopResult(w, i);
        return list;
    }
    static void click(QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    static bool fading(const frmWordInfo* w) { return named<QTimer>(w, "tmrFadeIn")->isActive(); }
    // The alpha the popup is drawn with, 0 (invisible) to 255 (opaque): that of its opacity
    // effect while it fades in, opaque without one.
    static qreal drawnOpacity(const frmWordInfo* w) {
        // A popup without a graphics effect gives a null pointer here, which counts as fully
        // opaque. That is also the state after the fade-in has ended.
        const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(w->graphicsEffect());
        return effect ? effect->opacity() : 1.0;
    }
    static int drawnAlpha(const frmWordInfo* w) {
        const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(w->graphicsEffect());
        // Rounding matters because the opacity is a fraction: alpha 5 is stored as about 0.0196,
        // and multiplying back by 255 may land just beside 5.
        return effect ? qRound(effect->opacity() * 255) : 255;
    }
    // Presses the mouse on handle at start (its middle when null), moves it by the given
    // distance and lets go, as the user drags.
    void drag(QWidget* handle, const QPoint& by, QPoint start = QPoint()) {
        // A null QPoint is (0, 0), so the top left corner itself cannot be requested as the start;
        // it is taken as "use the middle".
        if (start.isNull()) {
            start = handle->rect().center();
        }
        QMouseEvent press(QEvent::MouseButtonPress, start, handle->mapToGlobal(start),
                          Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(handle, &press);
        const QPoint end = start + by;
        // A move reports no button of its own but lists the left one as held, as Qt does for a
        // real drag. Move and release go straight to the popup, whichever child was pressed,
        // because sendEvent() does not follow the mouse grab.
        QMouseEvent move(QEvent::MouseMove, end, handle->mapToGlobal(start) + by, Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(popup.data(), &move);
        QMouseEvent release(QEvent::MouseButtonRelease, end, handle->mapToGlobal(start) + by,
                            Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(popup.data(), &release);
    }

    // The order of these members matters: client takes the socket's address, session refers to
    // client and taskbar to a member of session. They are built from the top down and destroyed in
    // reverse, so each outlives what refers to it.
    FakeChatSocket socket;
    clsQuorvix client{&socket};
    SessionContext session{client};
    TaskbarModel& taskbar = session.taskbar;
    Builder answer;
    ScriptedHttpServer server{[this](const QByteArray& request) {
        // The copy keeps the change for "zwei" out of the shared answer. Every other word gets
        // answer as it stands, including its query text, whatever word was asked for.
        Builder reply = answer;
        if (request.contains("q=zwei")) {
            reply.query = QStringLiteral("zwei");
            reply.web = Builder::pages(1);
        }
        return Reply{ScriptedHttpServer::ok(reply.body().toLatin1())};
    }};
    QPointer<frmWordInfo> popup;
};

TEST_F(WordInfoTest, LoadingShowsEmptyHeadingsHiddenLabelsAndItsTab) {
    // No lookup is started in this test, so everything checked is the state that Load() leaves
    // behind.
    popup = load();
    EXPECT_EQ(named<QLabel>(popup, "lblGoogle")->text(),
              QStringLiteral("0 Internetseiten gefunden (Google):"));
    EXPECT_EQ(named<QLabel>(popup, "lblAmazon")->text(),
              QStringLiteral("0 Artikel gefunden (Amazon):"));
    EXPECT_TRUE(named<QLabel>(popup, "lblGoogle")->font().underline());
    EXPECT_TRUE(visibleTexts(webLabels(popup) + shopLabels(popup)).isEmpty());
    ASSERT_EQ(taskbar.tabs().size(), 1);
    EXPECT_EQ(taskbar.tabs().at(0).iconKey, QStringLiteral("news-empty"));
    EXPECT_EQ(popup->size(), QSize(306, 412));
    EXPECT_EQ(popup->palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0xC0));
    // grab() renders the title bar, so this tests the colour really painted and not just a palette
    // entry.
    EXPECT_EQ(named<QWidget>(popup, "picTitle")->grab().toImage().pixelColor(1, 1),
              QColor(0x00, 0x54, 0xE3));
    EXPECT_EQ(named<QPushButton>(popup, "picClose")->text(), QStringLiteral("X"));
    // Rows are 16 pixels apart: web label 3 sits at y = 48 + 48 = 96, and the last article label,
    // index 9, at y = 240 + 144 = 384.
    EXPECT_EQ(webResult(popup, 3)->geometry().topLeft(), QPoint(24, 48 + 3 * 16));
    EXPECT_EQ(shopResult(popup, 9)->geometry().topLeft(), QPoint(24, 240 + 9 * 16));
    EXPECT_EQ(webResult(popup, 0)->cursor().shape(), Qt::CrossCursor);
}

TEST_F(WordInfoTest, LookupShowsTheLoadingPanelThenTheResults) {
    popup = load();
    popup->InitWithoutData(QStringLiteral("Haus"));
    // The event loop has not run since the lookup began, so the loading panel and the title are
    // checked before an answer can have been handled.
    EXPECT_TRUE(named<QWidget>(popup, "picLoading")->isVisibleTo(popup));
    EXPECT_EQ(named<QLabel>(popup, "lblTitle")->text(),
              QStringLiteral("Informationen über \"Haus\""));
    EXPECT_EQ(popup->windowTitle(), QStringLiteral("Informationen über \"Haus\""));
    EXPECT_EQ(taskbar.tabs().at(0).toolTip, QStringLiteral("Informationen über \"Haus\""));
    QSignalSpy done(named<clsZorSearch>(popup, "search"), &clsZorSearch::QueryDone);
    ASSERT_TRUE(done.wait(10000));
    EXPECT_FALSE(named<QWidget>(popup, "picLoading")->isVisibleTo(popup));
    EXPECT_EQ(visibleTexts(webLabels(popup)), (QStringList{"Seite 1", "Seite 2"}));
    // The pre style keeps a long address on one line, since Qt would otherwise wrap a rich-text
    // tooltip.
    EXPECT_EQ(webResult(popup, 1)->toolTip(),
              QStringLiteral("<p style='white-space:pre'>http://example.org/2</p>"));
    EXPECT_EQ(named<QLabel>(popup, "lblGoogle")->text(),
              QStringLiteral("2 Internetseiten gefunden (Google):"));
    EXPECT_EQ(named<QLabel>(popup, "lblAmazon")->text(),
              QStringLiteral("1 Artikel gefunden (Amazon):"));
    EXPECT_EQ(visibleTexts(shopLabels(popup)), QStringList{"Buch"});
    EXPECT_EQ(shopResult(popup, 0)->toolTip(),
              QStringLiteral("<p style='white-space:pre'>ASIN: 3898640001</p>"));
    EXPECT_EQ(shopResult(popup, 0)->accessibleName(), QStringLiteral("Buch"));
}

TEST_F(WordInfoTest, TwelveResultsFillTenLabelsAndTheHeadingSaysTwelve) {
    // Both counts lie above the ten labels of each list, and they differ, so a heading that showed
    // the label count or the other list's count would fail.
    answer.web = Builder::pages(12);
    answer.shop.clear();
    for (int i = 1; i <= 11; ++i) {
        answer.shop << Builder::Shop{QStringLiteral("Artikel %1").arg(i),
                                     QStringLiteral("A%1").arg(i)};
    }
    popup = load();
    ASSERT_TRUE(lookUp(popup, QStringLiteral("Haus")));
    EXPECT_EQ(visibleTexts(webLabels(popup)).size(), 10);
    // Index 9 is the tenth and last label, so the results keep their order and the surplus is cut
    // from the end.
    EXPECT_EQ(webResult(popup, 9)->text(), QStringLiteral("Seite 10"));
    EXPECT_EQ(named<QLabel>(popup, "lblGoogle")->text(),
              QStringLiteral("12 Internetseiten gefunden (Google):"));
    EXPECT_EQ(visibleTexts(shopLabels(popup)).size(), 10);
    EXPECT_EQ(named<QLabel>(popup, "lblAmazon")->text(),
              QStringLiteral("11 Artikel gefunden (Amazon):"));
}

TEST_F(WordInfoTest, DroppedAddressBlankTitleEntitiesAndMarkup) {
    answer.web = Builder::pages(4);
    // Four pages become three rows. The first has no address and is dropped, also from the count;
    // the second has a blank title and shows its address. The last two lose one level of entities:
    // "&amp;lt;" becomes "&lt;" and "&lt;" becomes "<".
    answer.web[0].url.clear();
    answer.web[1].title = QStringLiteral("  ");
    answer.web[2].title = QStringLiteral("&amp;lt;b&amp;gt;");
    answer.web[3].title = QStringLiteral("&lt;b&gt;fett&lt;/b&gt;");
    popup = load();
    ASSERT_TRUE(lookUp(popup, QStringLiteral("Haus")));
    EXPECT_EQ(visibleTexts(webLabels(popup)),
              (QStringList{"http://example.org/2", "&lt;b&gt;", "<b>fett</b>"}));
    // Label 2 holds "<b>fett</b>" because the dropped page moved the others up by one. With
    // QLabel's automatic text format it would appear as bold text without its tags.
    EXPECT_EQ(webResult(popup, 2)->textFormat(), Qt::PlainText);
    EXPECT_EQ(named<QLabel>(popup, "lblGoogle")->text(),
              QStringLiteral("3 Internetseiten gefunden (Google):"));
}

TEST_F(WordInfoTest, AFailedLookupKeepsTheLoadingPanel) {
    answer.code = QStringLiteral("0");
    // Two kinds of failure: port 0 reaches the fixture's server, which answers with code "0", and
    // the other port has nobody listening. Both must still end in QueryDone, or lookUp() would
    // return false.
    for (const quint16 port : {quint16(0), ClosedLoopbackPort()}) {
        QPointer<frmWordInfo> window = load(port);
        ASSERT_TRUE(lookUp(window, QStringLiteral("Haus")));
        EXPECT_TRUE(named<QWidget>(window, "picLoading")->isVisibleTo(window));
        EXPECT_EQ(named<QLabel>(window, "lblGoogle")->text(),
                  QStringLiteral("0 Internetseiten gefunden (Google):"));
        EXPECT_TRUE(services.boxes.isEmpty()) << "no message is shown";
        delete window.data();
    }
}

TEST_F(WordInfoTest, ABodyWithoutCodeKeepsTheLoadingPanel) {
    popup = load();
    answer.version = QStringLiteral("1");
    // This server's answer arrives properly but holds no code element at all, unlike the code "0"
    // of the test before. The result must be the same: the lookup ends and the panel stays.
    ScriptedHttpServer bare(
        [](const QByteArray&) { return Reply{ScriptedHttpServer::ok("<version>1</version>")}; });
    QPointer<frmWordInfo> window = load(bare.port());
    ASSERT_TRUE(lookUp(window, QStringLiteral("Haus")));
    EXPECT_TRUE(named<QWidget>(window, "picLoading")->isVisibleTo(window));
    delete window.data();
}

TEST_F(WordInfoTest, ClickingAResultOpensItInANewBrowserWindow) {
    answer.web = {{QStringLiteral("Web"), QStringLiteral("http://example.org/w")},
                  {QStringLiteral("Datei"), QStringLiteral("file:///etc/passwd")}};
    popup = load();
    ASSERT_TRUE(lookUp(popup, QStringLiteral("Haus")));
    popup->show();
    click(webResult(popup, 0));
    // The second result is listed like any other, but its file address must leave no entry, so
    // three clicks make two entries.
    click(webResult(popup, 1));
    click(shopResult(popup, 0));
    EXPECT_EQ(services.opened,
              (QStringList{"http://example.org/w|browser",
                           shopResult(popup, 0)->property("vqxLink").toString() + "|browser"}))
        << "a link to a local file is not opened";
    EXPECT_TRUE(services.opened.last().contains(QStringLiteral("/exec/obidos/ASIN/3898640001/")));
}

// Each step draws the popup with the alpha the step before left and then goes 5 further: the
// first step still shows it invisible, the second with alpha 5, the 52nd opaque.
TEST_F(WordInfoTest, FadesInStepByStepThenPaintsOpaque) {
    popup = load(0, true);
    EXPECT_EQ(drawnAlpha(popup), 0);
    EXPECT_EQ(drawnOpacity(popup), 0.0);
    EXPECT_TRUE(fading(popup));
    // The steps are called by hand without running the event loop, so the real timer cannot add
    // steps of its own and the count stays exact.
    popup->tmrFadeIn_Timer();
    popup->tmrFadeIn_Timer();
    EXPECT_EQ(drawnAlpha(popup), 5);
    // With the two steps above this makes 51, and the last of them draws with alpha (51 - 1) * 5 =
    // 250.
    for (int tick = 3; tick <= 51; ++tick) {
        popup->tmrFadeIn_Timer();
    }
    EXPECT_DOUBLE_EQ(drawnOpacity(popup), 250 / 255.0);
    // Drawn through the effect, the title bar keeps its blue (nearly opaque by now).
    const QColor bar = popup->grab().toImage().pixelColor(
        named<QWidget>(popup, "picTitle")->geometry().topRight() + QPoint(-2, 2));
    // The bar's blue is 0xE3, or 227; at alpha 250 about 222 of it remains. The limits leave room
    // for whatever shows through the last 5 steps of alpha.
    EXPECT_GT(bar.blue(), 200);
    EXPECT_LT(bar.red(), 40);
    EXPECT_TRUE(fading(popup));
    // Step 52 reaches 255. The timer stops and the effect is removed, so later painting no longer
    // goes through it.
    popup->tmrFadeIn_Timer();
    EXPECT_EQ(drawnAlpha(popup), 255);
    EXPECT_FALSE(fading(popup));
    EXPECT_EQ(drawnOpacity(popup), 1.0);
    EXPECT_EQ(popup->graphicsEffect(), nullptr);
}

TEST_F(WordInfoTest, WithoutFadeInTheWindowIsSimplyShown) {
    popup = load(0, false);
    EXPECT_FALSE(fading(popup));
    EXPECT_EQ(drawnOpacity(popup), 1.0);
    // The test never calls show(), so Load() itself has to do it.
    EXPECT_TRUE(popup->isVisible());
}

TEST_F(WordInfoTest, TheCloseBoxUnloadsThePopup) {
    popup = load();
    popup->InitWithoutData(QStringLiteral("Haus"));
    named<QPushButton>(popup, "picClose")->click();
    EXPECT_TRUE(taskbar.tabs().isEmpty());
    // The popup may be deleted at once or only hidden by now; both pass. Its tab, however, must be
    // gone as soon as the click returns.
    EXPECT_FALSE(popup && popup->isVisible());
}

TEST_F(WordInfoTest, DraggedByTitleAndBackgroundButNotByAResult) {
    popup = load();
    popup->move(100, 100);
    popup->show();
    // The drags add up, each starting where the last one ended: (100, 100), (130, 120), (120,
    // 125), (121, 126).
    drag(named<QLabel>(popup, "lblTitle"), QPoint(30, 20));
    EXPECT_EQ(popup->pos(), QPoint(130, 120));
    drag(popup, QPoint(-10, 5), QPoint(3, 300));  // the margin beside the results
    EXPECT_EQ(popup->pos(), QPoint(120, 125));
    drag(named<QLabel>(popup, "imgIcon"), QPoint(1, 1));
    EXPECT_EQ(popup->pos(), QPoint(121, 126));
    // Result labels stay hidden until a lookup fills them, so this one is shown by hand to give
    // the drag a visible target.
    webResult(popup, 0)->show();
    drag(webResult(popup, 0), QPoint(50, 50));
    EXPECT_EQ(popup->pos(), QPoint(121, 126));
    drag(named<QLabel>(popup, "lblGoogle"), QPoint(50, 50));
    EXPECT_EQ(popup->pos(), QPoint(121, 126));
}

TEST_F(WordInfoTest, SeveralLookupsAtOnceEachGetTheirOwnAnswer) {
    QPointer<frmWordInfo> first = load();
    QPointer<frmWordInfo> second = load();
    first->InitWithoutData(QStringLiteral("eins"));
    second->InitWithoutData(QStringLiteral("zwei"));
    // Both lookups are already under way, and nothing has run the event loop yet, so neither
    // signal can have been missed.
    QSignalSpy firstDone(named<clsZorSearch>(first, "search"), &clsZorSearch::QueryDone);
    QSignalSpy secondDone(named<clsZorSearch>(second, "search"), &clsZorSearch::QueryDone);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return firstDone.size() == 1 && secondDone.size() == 1; }, 10000));
    // Asked for "eins", the server sends the unchanged answer, whose query is "Haus", and the
    // title follows the answer. The second popup gets "zwei" and one page, which shows that the
    // replies were not mixed up.
    EXPECT_EQ(named<QLabel>(first, "lblTitle")->text(),
              QStringLiteral("Informationen über \"Haus\""))
        << "the title names the query as the service echoed it";
    EXPECT_EQ(named<QLabel>(second, "lblTitle")->text(),
              QStringLiteral("Informationen über \"zwei\""));
    EXPECT_EQ(visibleTexts(webLabels(first)).size(), 2);
    EXPECT_EQ(visibleTexts(webLabels(second)).size(), 1);
    EXPECT_EQ(taskbar.tabs().size(), 2);
    delete first.data();
    delete second.data();
    EXPECT_TRUE(taskbar.tabs().isEmpty());
}

TEST_F(WordInfoTest, ClosedWhileTheServiceIsAskedNothingHappensLater) {
    ScriptedHttpServer silent([](const QByteArray&) { return Reply{QByteArray(), false}; });
    popup = load(silent.port());
    popup->InitWithoutData(QStringLiteral("Haus"));
    // Waiting until the server has the request makes sure that the popup is deleted in the middle
    // of a lookup and not before it began.
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.requests.size() == 1; }, 10000));
    delete popup.data();
    // Runs the events that are already pending, so that anything still addressed to the deleted
    // popup would come to light here.
    QTest::qWait(0);
    EXPECT_TRUE(taskbar.tabs().isEmpty());
}

// Dragged by its title bar, the popup lands where it was let go.
TEST_F(WordInfoTest, ThePopupStaysWhereItIsDropped) {
    popup = load();
    popup->move(100, 100);
    popup->show();
    // Here the drag goes up and to the left, by negative distances: (100, 100) becomes (40, 50).
    drag(named<QLabel>(popup, "lblTitle"), QPoint(-60, -50));
    EXPECT_EQ(popup->frameGeometry().topLeft(), QPoint(40, 50));
    EXPECT_EQ(popup->pos(), QPoint(40, 50));
}

}  // namespace
