// The WebEngine page view on real pages from a temporary folder: what it reports to the windows
// that show it. Loading takes the engine's own time, so each test waits for the notifications
// it needs (with a generous limit that only a broken engine reaches).
#include "platform/webengineview.h"
#include "web/scriptedserver.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 60000;

class WebEngineViewTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QUrl page(const QString& name, const QByteArray& html) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(html);
        return QUrl::fromLocalFile(file.fileName());
    }
    QStringList addresses() const {
        QStringList list;
        for (const QList<QVariant>& call : *navigated) list << call.at(0).toString();
        return list;
    }
    bool waitForLoads(int count) {
        return QTest::qWaitFor([&] { return loaded->count() >= count; }, kWaitMs);
    }

    QTemporaryDir dir;
    QWidget host;
    WebEngineView* view = new WebEngineView(QUrl(), &host);
    std::unique_ptr<QSignalSpy> navigated =
        std::make_unique<QSignalSpy>(view, &IWebView::navigateComplete);
    std::unique_ptr<QSignalSpy> loaded =
        std::make_unique<QSignalSpy>(view, &IWebView::documentComplete);
    std::unique_ptr<QSignalSpy> status =
        std::make_unique<QSignalSpy>(view, &IWebView::statusTextChanged);
};

TEST_F(WebEngineViewTest, APageWithThreeFramesReportsFourAddresses) {
    QStringList frames;
    for (const char* name : {"a.html", "b.html", "c.html"}) {
        frames << page(QString::fromLatin1(name), QByteArray("<p>") + name + "</p>").toString();
    }
    const QUrl top = page(QStringLiteral("top.html"),
                          "<html><body><iframe src='a.html'></iframe><iframe src='b.html'>"
                          "</iframe><iframe src='c.html'></iframe><iframe></iframe>"
                          // A page's own console line never passes for a frame.
                          "<script>console.log('0123 http://fake.invalid/');</script>"
                          "</body></html>");
    view->navigate(top);
    ASSERT_TRUE(waitForLoads(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigated->count() >= 4; }, kWaitMs));
    // A page without frames afterwards: its one address comes after everything of the first.
    const QUrl plain = page(QStringLiteral("plain.html"), "<html><body>ohne</body></html>");
    view->navigate(plain);
    ASSERT_TRUE(waitForLoads(2));

    const QStringList seen = addresses();
    ASSERT_EQ(seen.size(), 5) << seen.join(' ').toStdString();
    EXPECT_EQ(seen.last(), plain.toString());
    EXPECT_EQ(seen.first(), top.toString());
    QStringList frameSeen = seen.mid(1, 3);
    frameSeen.sort();
    EXPECT_EQ(frameSeen, frames);
}

TEST_F(WebEngineViewTest, StatusTextFollowsLoading) {
    const QUrl url = page(QStringLiteral("p.html"), "<html><body>Hallo</body></html>");
    view->navigate(url);
    ASSERT_TRUE(waitForLoads(1));
    QStringList texts;
    for (const QList<QVariant>& call : *status) texts << call.at(0).toString();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.first(), QStringLiteral("Seite wird geladen: ") + url.toDisplayString());
    EXPECT_EQ(texts.last(), QStringLiteral("Fertig"));
}

// The advertising strip is a local frame page around a page from the web. The engine keeps local
// files apart from the web unless the view was told otherwise; a browser never is.
TEST_F(WebEngineViewTest, WebFramesInLocalPagesLoadOnlyWhereAllowed) {
    ScriptedHttpServer server([](const QByteArray&) {
        return ScriptedHttpServer::Reply{ScriptedHttpServer::ok("<p>Werbung</p>")};
    });
    const QString ad = QStringLiteral("http://127.0.0.1:%1/ad.html").arg(server.port());
    const QUrl frame = page(QStringLiteral("ads.html"), "<html><frameset><frame src='" +
                                                            ad.toLatin1() + "'></frameset></html>");
    for (const bool allowed : {false, true}) {
        if (allowed) view->allowWebFramesInLocalPages();
        loaded->clear();
        view->navigate(frame);
        ASSERT_TRUE(waitForLoads(1)) << "allowed " << allowed;
        if (allowed) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !server.requests.isEmpty(); }, kWaitMs));
            EXPECT_EQ(server.paths(), QStringList{"/ad.html"});
        } else {
            QTest::qWait(500);  // a request that was going to come would have come by now
            EXPECT_TRUE(server.requests.isEmpty());
        }
    }
}

}  // namespace
