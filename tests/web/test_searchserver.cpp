// The search client and the update check against the real development server: the popup's
// words come back with results, and each of the four update outcomes can be produced.
#include "serverfixture.h"
#include "web/clszorsearch.h"
#include "web/updatecheck.h"

#include "buildsettings.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Each helper starts the server from ServerFixture, so a test that changes config does so before
// it calls endpoint() or askForUpdate(). Search tests go from endpoint() through lookUp() to the
// result getters; update tests take the whole path from request URL to outcome.
class SearchServerTest : public ServerFixture {
protected:
    // The spy is connected before the query is sent, so that the signal cannot be missed. False
    // means either that no signal came within ten seconds or that its first argument was false;
    // the wait comes first in the condition because at(0) needs a recorded signal.
    bool lookUp(clsZorSearch& search, const QString& word) {
        QSignalSpy done(&search, &clsZorSearch::QueryDone);
        search.sendQuery(word);
        return done.wait(10000) && done.at(0).at(0).toBool();
    }
    // webPort is read after start(). One test calls this twice, so a second start() must leave the
    // running server usable.
    clsZorSearch::Endpoint endpoint() {
        start();
        clsZorSearch::Endpoint e;
        e.host = QStringLiteral("127.0.0.1");
        e.port = webPort;
        return e;
    }
    UpdateOutcome askForUpdate() {
        start();
        const QString url = UpdateRequestURL(QStringLiteral("127.0.0.1:%1").arg(webPort),
                                             QString::fromLatin1(buildsettings::kVersionText),
                                             buildsettings::kVersionNumber, QStringLiteral("???"));
        return DecideUpdate(FetchUrlText(url));
    }
};

TEST_F(SearchServerTest, AWordFromTheWordListHasWebAndShopResults) {
    clsZorSearch search(endpoint());
    ASSERT_TRUE(lookUp(search, QStringLiteral("Smileys")));
    EXPECT_EQ(search.getQuery(), QStringLiteral("Smileys"));
    // Results are numbered from 1, and the count is asserted first so that result 1 exists when it
    // is read.
    ASSERT_GE(search.getGoogleResultCount(), 1);
    // The ampersand and angle brackets in this title show that such characters reach the caller as
    // plain text.
    EXPECT_EQ(search.getGoogleResultTitle(1), QStringLiteral("Smileys & Emoticons <:-)>"));
    EXPECT_TRUE(search.getGoogleResultURL(1).endsWith(QStringLiteral("/wiki/smileys")));
    ASSERT_EQ(search.getAmazonResultCount(), 1);
    EXPECT_EQ(search.getAmazonResultTitle(1), QStringLiteral("Das gro\u00dfe Smiley-Lexikon"));
    // The expected ending is built from the ASIN of the same result, so the test ties address and
    // number together without fixing the number.
    EXPECT_TRUE(search.getAmazonResultURL(1).endsWith(QStringLiteral("/exec/obidos/ASIN/") +
                                                      search.getAmazonResultASIN(1) +
                                                      QStringLiteral("/kestrano-21")));
}

TEST_F(SearchServerTest, UmlautsAndRoomsOfTheRunningChat) {
    // Anna stays in scope until the end of the test, so her session is still there when the room
    // name is searched.
    auto anna = loggedIn(QStringLiteral("Anna"));
    join(*anna, QStringLiteral("Kaffeeklatsch"));
    clsZorSearch rooms(endpoint());
    ASSERT_TRUE(lookUp(rooms, QStringLiteral("Kaffeeklatsch")));
    EXPECT_TRUE(rooms.getGoogleResultURL(1).contains(QStringLiteral("raum.php")));
    clsZorSearch umlaut(endpoint());
    ASSERT_TRUE(lookUp(umlaut, QStringLiteral("Kopfh\u00f6rer")));
    EXPECT_EQ(umlaut.getQuery(), QStringLiteral("Kopfh\u00f6rer"));
    EXPECT_EQ(umlaut.getAmazonResultCount(), 1);
}

TEST_F(SearchServerTest, AnEmptyWordHasNoResults) {
    clsZorSearch search(endpoint());
    EXPECT_FALSE(lookUp(search, QString()));
}

TEST_F(SearchServerTest, UpdateServiceDefaultsToNoUpdate) {
    EXPECT_EQ(askForUpdate().kind, UpdateOutcome::Kind::NoUpdate);
}

TEST_F(SearchServerTest, UpdateServiceOffersAVersionTextAlone) {
    config.updateVersionText = QStringLiteral("0.6");
    const UpdateOutcome outcome = askForUpdate();
    // Setting the version text is enough for an offer: no download address is configured here, yet
    // the outcome must carry a usable one.
    EXPECT_EQ(outcome.status, QStringLiteral("Update auf Version 0.6 verfügbar!"));
    EXPECT_TRUE(IsWebAddress(outcome.updateURL)) << outcome.updateURL.toStdString();
}

TEST_F(SearchServerTest, UpdateServiceSwitchedOff) {
    config.updateVersionText = QStringLiteral("0.6");
    // The version text stays set, so this shows that the switch wins over an available version.
    config.updateServiceActive = false;
    EXPECT_EQ(askForUpdate().status, QStringLiteral("Updatesystem ist nicht aktiviert."));
}

TEST_F(SearchServerTest, UpdateServiceUnreachable) {
    start();
    // The port is copied while the server exists; after web.reset() the request goes to a port
    // whose server is gone.
    const quint16 port = webPort;
    web.reset();
    // One arg() call replaces the lowest numbered marker, here %1, so the %2E codes in the query
    // survive it. A second arg() call would damage them.
    EXPECT_EQ(DecideUpdate(FetchUrlText(QStringLiteral("http://127.0.0.1:%1/velmoraqx/int/update/"
                                                       "check.php?vs=0%2E5%2E0a")
                                            .arg(port)))
                  .status,
              QStringLiteral("Verbdindung fehlgeschlagen!"));
}

}  // namespace
