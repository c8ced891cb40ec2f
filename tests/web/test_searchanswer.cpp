// What the search client keeps of an answer: the rules for missing and broken fields, results
// without an address, entity decoding, the counts, and the shop links it builds.
#include "core/qtprinters.h"
#include "searchanswers.h"
#include "web/zorsearchanswer.h"

#include "buildsettings.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Builder = SearchAnswerBuilder;

// The body is a function, so the answer is built when the test asks for it and not while the cases
// are being listed.
struct FailCase {
    const char* name;
    std::function<QString()> body;
};

void PrintTo(const FailCase& c, std::ostream* os) {
    *os << c.name;
}

// A complete answer that parses, with one page and one article. Each failing case that starts from
// it spoils a single thing, so the failure can be put down to that change.
Builder withOne() {
    Builder b;
    b.web = Builder::pages(1);
    b.shop = {{QStringLiteral("Buch"), QStringLiteral("3898640001")}};
    return b;
}

template <typename Change>
std::function<QString()> changed(Change change) {
    // The change is captured by value because the lambda passed in is a temporary that is gone
    // long before the test runs. Each call starts from a fresh builder, so cases can't affect one
    // another.
    return [change] {
        Builder b = withOne();
        change(b);
        return b.body();
    };
}

QString without(const QString& text, const QString& piece) {
    // remove() works in place and takes out every occurrence, hence the copy. The piece must match
    // the builder's output exactly. If it does not, the answer stays whole, parses, and the case
    // fails.
    QString out = text;
    return out.remove(piece);
}

class FailingAnswer : public ::testing::TestWithParam<FailCase> {};

// It is not enough that ParseAnswer returns false: both counts must be 0 as well, even where only
// one part of the answer is broken, such as the shop count.
TEST_P(FailingAnswer, KeepsNoResults) {
    ZorSearchAnswer answer;
    EXPECT_FALSE(answer.ParseAnswer(GetParam().body()));
    EXPECT_FALSE(answer.ContainsData());
    EXPECT_EQ(answer.getGoogleResultCount(), 0);
    EXPECT_EQ(answer.getAmazonResultCount(), 0);
}

// Code 1 is the one that succeeds; 0 and 2 are both refused. The version 70000 doesn't fit into 16
// bits and is an error, whereas a found total that is too large is clamped. A shop count of 1.5 is
// refused too, although the total may have a fraction.
INSTANTIATE_TEST_SUITE_P(
    Bodies, FailingAnswer,
    ::testing::Values(
        FailCase{"Empty", [] { return QString(); }},
        FailCase{"NoCode",
                 [] { return without(withOne().body(), QStringLiteral("<code>1</code>")); }},
        FailCase{"NoVersion",
                 [] { return without(withOne().body(), QStringLiteral("<version>1</version>")); }},
        FailCase{"CodeNotANumber", changed([](Builder& b) { b.code = QStringLiteral("eins"); })},
        FailCase{"VersionTooLarge",
                 changed([](Builder& b) { b.version = QStringLiteral("70000"); })},
        FailCase{"CodeZero", changed([](Builder& b) { b.code = QStringLiteral("0"); })},
        FailCase{"CodeTwo", changed([](Builder& b) { b.code = QStringLiteral("2"); })},
        FailCase{"WebCountNotANumber",
                 changed([](Builder& b) { b.webCount = QStringLiteral("x"); })},
        FailCase{"FoundNotANumber", changed([](Builder& b) { b.found = QStringLiteral("viele"); })},
        FailCase{"FoundMissing",
                 [] { return without(withOne().body(), QStringLiteral("<found>1234</found>")); }},
        FailCase{"ShopCountNotANumber",
                 changed([](Builder& b) { b.shopCount = QStringLiteral("1.5"); })},
        FailCase{"NoShopBlock",
                 [] {
                     const QString body = withOne().body();
                     // Cuts everything from the tag on. With no such tag the index would be -1,
                     // left() would return the whole body, and the case would fail by parsing.
                     return body.left(body.indexOf(QStringLiteral("<amazon>")));
                 }}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(SearchAnswer, ReadsQueryVersionResultsAndShopLinks) {
    Builder b;
    // The query holds an entity on purpose: titles and addresses are decoded, the query is not. A
    // caller that shows or compares it has to allow for that.
    b.query = QStringLiteral("Tom &amp; Jerry");
    b.version = QStringLiteral("3");
    b.web = {{QStringLiteral("Erste"), QStringLiteral("http://example.org/a?x=1&amp;y=2")},
             {QStringLiteral("Zweite"), QStringLiteral("http://example.org/b")}};
    // The answers spell the quotation mark as &quote;, not as HTML's &quot;, and the decoder has
    // to know that spelling.
    b.shop = {{QStringLiteral("Buch &quote;Chat&quote;"), QStringLiteral("3898640001")}};
    ZorSearchAnswer answer;
    ASSERT_TRUE(answer.ParseAnswer(b.body()));
    EXPECT_TRUE(answer.ContainsData());
    EXPECT_EQ(answer.getQuery(), QStringLiteral("Tom &amp; Jerry")) << "the query stays as sent";
    EXPECT_EQ(answer.getServerVersion(), 3);
    EXPECT_EQ(answer.getServerCode(), 1);
    EXPECT_EQ(answer.getGoogleResultCount(), 2);
    EXPECT_EQ(answer.getGoogleTotalResults(), 1234);
    EXPECT_EQ(answer.getGoogleResultTitle(1), QStringLiteral("Erste"));
    EXPECT_EQ(answer.getGoogleResultURL(1), QStringLiteral("http://example.org/a?x=1&y=2"));
    EXPECT_EQ(answer.getGoogleResultURL(2), QStringLiteral("http://example.org/b"));
    // Results count from 1, so with two of them both 3 and 0 lie outside and give an empty string.
    EXPECT_EQ(answer.getGoogleResultURL(3), QString());
    EXPECT_EQ(answer.getGoogleResultURL(0), QString());
    EXPECT_EQ(answer.getAmazonResultCount(), 1);
    EXPECT_EQ(answer.getAmazonResultTitle(1), QStringLiteral("Buch \"Chat\""));
    EXPECT_EQ(answer.getAmazonResultASIN(1), QStringLiteral("3898640001"));
    EXPECT_EQ(answer.getAmazonResultURL(1),
              QStringLiteral("http://") + QLatin1String(buildsettings::kShopHost) +
                  QStringLiteral("/exec/obidos/ASIN/3898640001/kestrano-21"));
}

TEST(SearchAnswer, AResultWithoutAddressIsDroppedAndTheNextMovesUp) {
    Builder b;
    b.web = Builder::pages(3);
    // Only the address goes; the title stays. The address alone decides whether a page is kept, so
    // pages 1 and 3 remain and page 3 becomes result 2. The count is what was kept, not the 3 that
    // were sent.
    b.web[1].url.clear();
    ZorSearchAnswer answer;
    ASSERT_TRUE(answer.ParseAnswer(b.body()));
    EXPECT_EQ(answer.getGoogleResultCount(), 2);
    EXPECT_EQ(answer.getGoogleResultTitle(2), QStringLiteral("Seite 3"));
    EXPECT_EQ(answer.getGoogleResultURL(2), QStringLiteral("http://example.org/3"));
}

TEST(SearchAnswer, CountsAreTheFullCountsAndEntitiesAreReplacedOnce) {
    Builder b;
    b.web = Builder::pages(12);
    // A single pass turns &amp;lt; into &lt; and leaves it there. Replacing &amp; first and then
    // &lt; in the result would give "<b>", a tag the sender had escaped.
    b.web[0].title = QStringLiteral("&amp;lt;b&amp;gt;");
    // A title of blanks neither drops the result nor gets trimmed.
    b.web[1].title = QStringLiteral("   ");
    ZorSearchAnswer answer;
    ASSERT_TRUE(answer.ParseAnswer(b.body()));
    EXPECT_EQ(answer.getGoogleResultCount(), 12);
    EXPECT_EQ(answer.getGoogleResultTitle(1), QStringLiteral("&lt;b&gt;"));
    EXPECT_EQ(answer.getGoogleResultTitle(2), QStringLiteral("   "));
}

TEST(SearchAnswer, CountsOfZeroOrBelowGiveEmptyListsAndStillSucceed) {
    // Zero and a negative number are readable counts, unlike "x" or "1.5" in the failing cases, so
    // they mean an empty list and not a broken answer.
    for (const char* count : {"0", "-3"}) {
        Builder b;
        b.webCount = QString::fromLatin1(count);
        b.shopCount = QString::fromLatin1(count);
        ZorSearchAnswer answer;
        EXPECT_TRUE(answer.ParseAnswer(b.body())) << count;
        EXPECT_EQ(answer.getGoogleResultCount(), 0) << count;
        EXPECT_EQ(answer.getAmazonResultCount(), 0) << count;
    }
}

TEST(SearchAnswer, ShopCountIsTakenAsSentWithEmptyArticlesForMissingTags) {
    Builder b = withOne();
    // One article is there but three are claimed. Unlike web results, the missing ones are not
    // dropped: articles 2 and 3 exist with empty fields, so a caller must expect empty titles
    // within the count.
    b.shopCount = QStringLiteral("3");
    ZorSearchAnswer answer;
    ASSERT_TRUE(answer.ParseAnswer(b.body()));
    EXPECT_EQ(answer.getAmazonResultCount(), 3);
    EXPECT_EQ(answer.getAmazonResultTitle(2), QString());
}

TEST(SearchAnswer, TotalsWithFractionsAndBeyondSixteenBits) {
    const struct {
        const char* found;
        qint16 total;
    } cases[] = {{"12.5", 13}, {"  7 ", 7}, {"100000", 32767}, {"-100000", -32768}};
    for (const auto& c : cases) {
        Builder b = withOne();
        b.found = QString::fromLatin1(c.found);
        ZorSearchAnswer answer;
        ASSERT_TRUE(answer.ParseAnswer(b.body())) << c.found;
        EXPECT_EQ(answer.getGoogleTotalResults(), c.total) << c.found;
    }
}

// Dots and slashes are encoded, so the whole ASIN remains one path segment. A raw ? or # would end
// the path early and push the closing "/kestrano-21" into the query or the fragment.
TEST(SearchAnswer, AnAsinCannotPointTheShopLinkElsewhere) {
    EXPECT_EQ(
        ZorSearchAnswer::ShopLink(QStringLiteral("../../admin?x=1#")),
        QStringLiteral("http://") + QLatin1String(buildsettings::kShopHost) +
            QStringLiteral("/exec/obidos/ASIN/%2E%2E%2F%2E%2E%2Fadmin%3Fx%3D1%23/kestrano-21"));
}

TEST(SearchAnswer, AHugeClaimedCountKeepsWhatExists) {
    Builder b;
    b.web = Builder::pages(2);
    // 32767 is the top of a 16-bit count. Web places 3 and up have no address and fall away, which
    // leaves 2; the shop list keeps its full claimed length with empty articles.
    b.webCount = QStringLiteral("32767");
    b.shopCount = QStringLiteral("32767");
    ZorSearchAnswer answer;
    ASSERT_TRUE(answer.ParseAnswer(b.body()));
    EXPECT_EQ(answer.getGoogleResultCount(), 2);
    EXPECT_EQ(answer.getAmazonResultCount(), 32767);
}

TEST(SearchAnswer, AFailedParseForgetsTheEarlierAnswer) {
    Builder b = withOne();
    ZorSearchAnswer answer;
    ASSERT_TRUE(answer.ParseAnswer(b.body()));
    // The same object parses twice, and the second answer differs only in its code. The results
    // and the code 1 of the first must not survive the failure.
    b.code = QStringLiteral("0");
    EXPECT_FALSE(answer.ParseAnswer(b.body()));
    EXPECT_EQ(answer.getGoogleResultCount(), 0);
    EXPECT_EQ(answer.getServerCode(), 0);
}

}  // namespace
