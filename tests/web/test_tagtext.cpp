// The tag reader and the codings of the search and update services, as tables of cases: the
// position limit of the original 16-bit reader, the percent and entity codings with their
// fixed order, and the one-pass index that must agree with the plain reader.
#include "core/qtprinters.h"
#include "web/tagtext.h"

#include <gtest/gtest.h>

namespace {

// The name becomes the test name, so it has to be unique within the table and made of letters and
// digits. An empty expected text stands both for an empty value and for a tag that is not found;
// the reader does not tell them apart.
struct TagCase {
    const char* name;
    QString text;
    const char* tag;
    QString expected;
};

// GoogleTest finds this overload by the argument type and prints the short name instead of the
// whole text, which has over 32,000 characters in some rows.
void PrintTo(const TagCase& c, std::ostream* os) {
    *os << c.name;
}

// A marker that starts at the given 1-based position.
QString markerAt(qsizetype position, const QString& marker) {
    // Position 3 gives two dots and then the marker; position 1 gives the marker alone.
    return QString(position - 1, QLatin1Char('.')) + marker;
}

class TagValue : public ::testing::TestWithParam<TagCase> {};

TEST_P(TagValue, ReadsTheFirstValue) {
    const TagCase& c = GetParam();
    EXPECT_EQ(GetTagValue(c.text, QString::fromLatin1(c.tag)), c.expected);
    // Each row also runs through the index, so a rule added to the table binds both
    // implementations.
    EXPECT_EQ(TagIndex(c.text).value(QString::fromLatin1(c.tag)), c.expected)
        << "the index must read what the reader reads";
}

// The last four rows pin the position limit from both sides: a marker at 32767 is found, one at
// 32768 is not. For the close marker the position counts from the end of the open marker, so the
// value may hold 32766 characters, although the close marker then stands at 32770 in the whole
// text. The row with title=1 and title=10 shows that a name must match up to its closing bracket.
INSTANTIATE_TEST_SUITE_P(
    Texts, TagValue,
    ::testing::Values(TagCase{"Simple", "<code>1</code>", "code", "1"},
                      TagCase{"Empty", "<q></q>", "q", ""},
                      TagCase{"FirstOfTwo", "<a>x</a><a>y</a>", "a", "x"},
                      TagCase{"MissingOpen", "x</a>", "a", ""},
                      TagCase{"MissingClose", "<a>x", "a", ""},
                      TagCase{"CloseBeforeOpenIsNotUsed", "</a><a>x</a>", "a", "x"},
                      TagCase{"NestedBlockIsReadWhole", "<g><anz>2</anz></g>", "g", "<anz>2</anz>"},
                      TagCase{"NumberedNamesDoNotMix", "<title=10>b</title=10><title=1>a</title=1>",
                              "title=1", "a"},
                      TagCase{"CaseMatters", "<Code>1</Code>", "code", ""},
                      TagCase{"OpenMarkerInsideAnother", "<<a>x</a>", "a", "x"},
                      TagCase{"OpenAtLastPosition", markerAt(32767, "<a>x</a>"), "a", "x"},
                      TagCase{"OpenBeyondPositions", markerAt(32768, "<a>x</a>"), "a", ""},
                      TagCase{"CloseAtLastPosition", "<a>" + markerAt(32767, "</a>"), "a",
                              QString(32766, QLatin1Char('.'))},
                      TagCase{"CloseBeyondPositions", "<a>" + markerAt(32768, "</a>"), "a", ""}),
    [](const auto& row) { return std::string(row.param.name); });

// Shared by the three suites below; which text is the coded one depends on the suite.
struct CodingCase {
    const char* name;
    QString input;
    QString expected;
};

void PrintTo(const CodingCase& c, std::ostream* os) {
    *os << c.name;
}

// Percent signs in the input must be coded without touching those the coding itself adds: a blank
// gives %20, and coding that result again would give %2520.
class Encode : public ::testing::TestWithParam<CodingCase> {};
TEST_P(Encode, AsTheServiceExpects) {
    EXPECT_EQ(URLEncode(GetParam().input), GetParam().expected);
}
// Letters and digits of ASCII stay, other characters become the hex value of their Windows-1252
// byte, so the euro sign gives %80 and not its UTF-8 bytes. A character without such a byte passes
// through unchanged. Carriage return and line feed are coded too, which keeps a value from ending
// the request line it is put into.
INSTANTIATE_TEST_SUITE_P(
    Texts, Encode,
    ::testing::Values(CodingCase{"BlankPlusPercent", "a b+c%", "a%20b%2Bc%25"},
                      CodingCase{"Hyphen", "-", "%2D"}, CodingCase{"Empty", "", ""},
                      CodingCase{"LonePercent", "%", "%25"},
                      CodingCase{"VersionText", "0.5.0a", "0%2E5%2E0a"},
                      CodingCase{"SystemName", "Windows XP (Build 2600)",
                                 "Windows%20XP%20%28Build%202600%29"},
                      CodingCase{"LettersAndDigitsStay", "AZaz09", "AZaz09"},
                      CodingCase{"UmlautAsWindows1252", "Kopfh\u00f6rer", "Kopfh%F6rer"},
                      CodingCase{"EuroAsWindows1252", "\u20ac", "%80"},
                      CodingCase{"LineBreakCannotEndTheRequest", "a\r\nb", "a%0D%0Ab"},
                      CodingCase{"OutsideWindows1252Stays", "\u0142", "\u0142"}),
    [](const auto& row) { return std::string(row.param.name); });

// Decoding is lenient: a percent sign without two hex digits after it stays as it is, and the text
// around it is kept.
class Decode : public ::testing::TestWithParam<CodingCase> {};
TEST_P(Decode, BackToText) {
    EXPECT_EQ(URLDecode(GetParam().input), GetParam().expected);
}
// A plus sign is not turned into a blank. In the row with two percent signs the first has no hex
// digits directly behind it and stays, while the second takes 41 and gives A. Just two digits
// belong to a code, so %41BC gives ABC.
INSTANTIATE_TEST_SUITE_P(Texts, Decode,
                         ::testing::Values(CodingCase{"NoPercentUnchanged", "a+b c", "a+b c"},
                                           CodingCase{"Encoded", "a%20b%2Bc%25", "a b+c%"},
                                           CodingCase{"LowerCaseHex", "%2d", "-"},
                                           CodingCase{"Windows1252", "%80%F6", "\u20ac\u00f6"},
                                           CodingCase{"RestOfPieceKept", "%41BC", "ABC"},
                                           CodingCase{"TrailingPercentKept", "a%", "a%"},
                                           CodingCase{"OneDigitKept", "%4", "%4"},
                                           CodingCase{"NoHexKept", "%zz1", "%zz1"},
                                           CodingCase{"DoublePercent", "%%41", "%A"}),
                         [](const auto& row) { return std::string(row.param.name); });

// An entity that appears through the replacement of an ampersand must not be replaced again, or
// text that was coded twice would lose both layers at once.
class Entities : public ::testing::TestWithParam<CodingCase> {};
TEST_P(Entities, ReplacedOnceInOrder) {
    EXPECT_EQ(HTMLReplace(GetParam().input), GetParam().expected);
}
// The service writes its quotation mark with a final e, so the usual HTML spelling is left alone.
// A bare ampersand is ordinary text.
INSTANTIATE_TEST_SUITE_P(
    Texts, Entities,
    ::testing::Values(CodingCase{"All", "&gt;&lt;&amp;&quote;&apos;", "><&\"'"},
                      CodingCase{"AmpersandLessThanStaysAnEntity", "&amp;lt;", "&lt;"},
                      CodingCase{"AmpersandGreaterThan", "&amp;gt;", "&gt;"},
                      CodingCase{"HtmlQuotIsNotTheServicesQuote", "&quot;", "&quot;"},
                      CodingCase{"PlainText", "Tom & Jerry", "Tom & Jerry"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(DoubleHex, UpperCaseAtLeastTwoDigits) {
    // Two digits are a minimum and not a width: 10 is padded to 0A, while 256 keeps its three
    // digits.
    const struct {
        qint32 number;
        const char* expected;
    } cases[] = {{0, "00"}, {10, "0A"}, {0x2D, "2D"}, {255, "FF"}, {256, "100"}};
    for (const auto& c : cases) {
        EXPECT_EQ(DoubleHex(c.number), QString::fromLatin1(c.expected)) << c.number;
    }
}

TEST(URLCoding, EveryWindows1252CharacterSurvivesTheRoundTrip) {
    QString all;
    for (int byte = 0; byte < 256; ++byte) {
        // Code points 0x80 to 0x9F are control characters in Unicode and not what Windows-1252
        // holds at those bytes, so the euro sign takes their 32 places. The other values have the
        // same number in both sets.
        all += QChar(byte < 0x80 || byte >= 0xA0 ? byte : 0x20AC);
    }
    const QString encoded = URLEncode(all);
    for (const QChar c : encoded) {
        // Whatever is neither letter nor digit has to be coded, so the percent sign is the one
        // mark left in the result.
        EXPECT_TRUE(c.isLetterOrNumber() || c == QLatin1Char('%')) << encoded.toStdString();
    }
    EXPECT_EQ(URLDecode(encoded), all);
}

// The plain reader serves as the reference here, so no values are written out. The table of
// TagValue above is what pins the reader itself.
TEST(TagIndex, AgreesWithTheReaderOnEveryNameOfAMessyBlock) {
    // The block mixes an empty value, a close marker before its open marker, an open marker
    // repeated inside a value, doubled brackets and a name that ends in an equals sign.
    const QString block = QStringLiteral(
        "<anz>3</anz><title=1>a</title=1><url=1></url=1></title=2><title=2>b<title=2>c"
        "</title=2></title=2><url=3>u<</url=3><<url=3>>x</url=3></anz><title=>e</title=>");
    const TagIndex index(block);
    // The names /anz and <url=3 look odd but have open markers in the block, because a close
    // marker or a doubled bracket reads as one. They have no matching close marker, and url=2 and
    // nothing do not occur at all.
    for (const char* name : {"anz", "title=1", "url=1", "title=2", "url=2", "url=3",
                             "title=", "/anz", "<url=3", "nothing"}) {
        EXPECT_EQ(index.value(QString::fromLatin1(name)),
                  GetTagValue(block, QString::fromLatin1(name)))
            << name;
    }
}

TEST(TagIndex, LongNamesAreReadToo) {
    // Forty characters, to show that the index does not stop at short names.
    const QString name(40, QLatin1Char('n'));
    const QString text = QLatin1Char('<') + name + QStringLiteral(">v</") + name + QLatin1Char('>');
    EXPECT_EQ(TagIndex(text).value(name), QStringLiteral("v"));
}

}  // namespace
