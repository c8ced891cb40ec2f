// The record reader on whole bodies: every field type, the lookups, and bodies that are cut,
// lie about their lengths or are no record bodies at all.
#include "core/qtprinters.h"
#include "qxwibytes.h"
#include "web/qxwirecords.h"

#include <gtest/gtest.h>

namespace {

using qxwi::Status;

// One record of three fields: id 1 a long, id 2 a string, id 5 a byte.
QByteArray workedLayout() {
    // The bytes by part: 51585749 is the magic QXWI, then come 0100 for version 1, 0100 for one
    // record and 03 for three fields. The pairs 01 03, 02 04 and 05 01 each give a field's id and
    // its type. The values follow in field order without padding: 2A000000 is the long 42, 0300
    // with 616263 is a counted "abc", and 01 is the byte. Two-byte and four-byte numbers have
    // their low byte first.
    return QByteArray::fromHex(
        "5158574901000100030103020405012A0000000300616263"
        "01");
}

// Lookups take a record number from 1 and a field id, not a column position: id 5 is the third
// field here. A wrong record, id or kind gives 0 or an empty string and no error, so a caller
// can't tell a stored 0 from a failed lookup by the value alone.
TEST(QxwiReader, WorkedLayoutAndItsLookups) {
    const qxwi::Table t = qxwi::read(workedLayout());
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(t.rows(), 1);
    EXPECT_EQ(t.fields(), 3);
    EXPECT_EQ(t.number(1, 1), 42);
    EXPECT_EQ(t.text(1, 2), QStringLiteral("abc"));
    EXPECT_EQ(t.number(1, 5), 1);
    EXPECT_EQ(t.text(1, 1), QString()) << "a number field read as text";
    EXPECT_EQ(t.number(1, 2), 0) << "a text field read as number";
    EXPECT_EQ(t.number(2, 1), 0) << "no such record";
    EXPECT_EQ(t.number(0, 1), 0) << "records count from 1";
    EXPECT_EQ(t.number(1, 9), 0) << "no such field";
}

// Each case states both readings of its value. The one that doesn't fit the type must be 0 or
// empty, so a number that also leaks out as text, or the reverse, fails the test.
struct ValueCase {
    const char* name;
    int type;
    QByteArray encoded;
    qint32 number;
    QString text;
};

// googletest finds this by the argument's type, so it has to stay in the same namespace as
// ValueCase. It makes a failure show the case name.
void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.name;
}

class QxwiFieldTypes : public ::testing::TestWithParam<ValueCase> {};

// Each value sits between two byte fields, so a wrong size shows in the field after it.
TEST_P(QxwiFieldTypes, ValueAndSize) {
    const ValueCase& c = GetParam();
    // For ShortLittleEndian the record is 07 34 12 09. A reader that took only one byte for the
    // short would give 0x12, that is 18, for field 3 instead of 9. Types that carry no value put
    // 09 straight after 07.
    const QByteArray body =
        QxwiBytes::header(1, {{1, 1}, {2, c.type}, {3, 1}}).byte(7).raw(c.encoded).byte(9);
    const qxwi::Table t = qxwi::read(body);
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(t.number(1, 1), 7);
    EXPECT_EQ(t.number(1, 2), c.number);
    EXPECT_EQ(t.text(1, 2), c.text);
    EXPECT_EQ(t.number(1, 3), 9);
}

// Text is decoded as Windows-1252: FC is ü, DF is ß and 80 is the euro sign, which Latin-1 would
// not give. The zero-byte case passes its length, 4, because a plain C string would end at the
// first zero. Its literal is split in two because "a" is a hex digit and would otherwise be taken
// into the escape \x00. The row names become test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    AllTypes, QxwiFieldTypes,
    ::testing::Values(
        ValueCase{"ByteTop", 1, QByteArray::fromHex("FF"), 255, {}},
        ValueCase{"ShortLittleEndian", 2, QByteArray::fromHex("3412"), 0x1234, {}},
        ValueCase{"ShortTop", 2, QByteArray::fromHex("FF7F"), 32767, {}},
        ValueCase{"ShortHighBitSignExtends", 2, QByteArray::fromHex("FFFF"), -1, {}},
        ValueCase{"LongLittleEndian", 3, QByteArray::fromHex("78563412"), 0x12345678, {}},
        ValueCase{"LongTop", 3, QByteArray::fromHex("FFFFFF7F"), 2147483647, {}},
        ValueCase{"LongHighBitIsNegative", 3, QByteArray::fromHex("FFFFFFFF"), -1, {}},
        ValueCase{"CountedString", 4, QByteArray::fromHex("0300") + "abc", 0, "abc"},
        ValueCase{"CountedStringEmpty", 4, QByteArray::fromHex("0000"), 0, {}},
        ValueCase{"CountedStringKeepsZeroBytes", 4,
                  QByteArray("\x02\x00"
                             "a\0",
                             4),
                  0, QString(QStringLiteral("a")) + QChar(0)},
        ValueCase{"CountedStringWindows1252", 4, QByteArray::fromHex("0500") + "Gr\xfc\xdf\x80", 0,
                  QStringLiteral("Grüß€")},
        ValueCase{"TerminatedString", 5, QByteArray("abc\0", 4), 0, "abc"},
        ValueCase{"TerminatedStringEmpty", 5, QByteArray(1, '\0'), 0, {}},
        ValueCase{"UnknownTypeReadsNothing", 7, QByteArray(), 0, {}},
        ValueCase{"TypeZeroReadsNothing", 0, QByteArray(), 0, {}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(QxwiReader, FirstFieldOfAnIdDecidesAndRowsKeepTheirOrder) {
    // Both ids occur twice with different types. Record 1 is "erste", 1, nothing, 2, and record 2
    // is "zweite", 3, nothing, 4.
    const QByteArray body = QxwiBytes::header(2, {{4, 4}, {4, 1}, {6, 7}, {6, 1}})
                                .str("erste")
                                .byte(1)
                                .byte(2)
                                .str("zweite")
                                .byte(3)
                                .byte(4);
    const qxwi::Table t = qxwi::read(body);
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(t.text(1, 4), QStringLiteral("erste"));
    EXPECT_EQ(t.text(2, 4), QStringLiteral("zweite"));
    // The search by id stops at the first match even when its type doesn't fit the question. The
    // later id-4 byte, 3, is not used as a fallback, nor is the 4 of the second id-6 field.
    EXPECT_EQ(t.number(2, 4), 0) << "the first id-4 field is a string";
    EXPECT_EQ(t.number(2, 6), 0) << "the first id-6 field carries no value";
}

TEST(QxwiReader, EmptyListAndTrailingBytes) {
    // No records is a good answer as long as the field table is there; the same count with no
    // fields is refused as NoFields below.
    const qxwi::Table empty = qxwi::read(QxwiBytes::header(0, {{1, 3}, {2, 4}}));
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty.rows(), 0);
    EXPECT_EQ(empty.number(1, 1), 0);
    EXPECT_EQ(empty.text(1, 2), QString());

    // Reading stops after the last value the header announces, so what follows is ignored and does
    // not spoil the status.
    const qxwi::Table trailing =
        qxwi::read(QxwiBytes::header(1, {{1, 1}}).byte(5).raw("und noch mehr"));
    ASSERT_TRUE(trailing.ok());
    EXPECT_EQ(trailing.number(1, 1), 5);
}

struct BadBody {
    const char* name;
    QByteArray body;
    Status status;
    // Tells a failure inside the fixed nine bytes (magic, version, record count, field count) from
    // a later one. A refused version or record count leaves it false; a cut field table or value
    // leaves it true.
    bool headerRead;
};

void PrintTo(const BadBody& c, std::ostream* os) {
    *os << c.name;
}

class QxwiRejected : public ::testing::TestWithParam<BadBody> {};

TEST_P(QxwiRejected, NeverOk) {
    const BadBody& c = GetParam();
    const qxwi::Table t = qxwi::read(c.body);
    EXPECT_FALSE(t.ok());
    EXPECT_EQ(t.status(), c.status);
    EXPECT_EQ(t.headerRead(), c.headerRead);
    // Values read before the failure must not be handed out. In SecondRecordMissing the first
    // record holds a complete 1, yet the lookup has to give 0.
    EXPECT_EQ(t.number(1, 1), 0);
    EXPECT_EQ(t.text(1, 1), QString());
}

// Bodies with zero bytes pass their length, 12, for the reason given above. HeaderCut keeps 8 of
// the 9 header bytes and so loses the field count. The count 0x8000 is 32768, one more than the
// largest accepted. StringLengthLies claims 10 bytes where 3 are left. The last case holds one
// whole record out of 32767 and fails at the second.
INSTANTIATE_TEST_SUITE_P(
    Bodies, QxwiRejected,
    ::testing::Values(
        BadBody{"Empty", QByteArray(), Status::Empty, false},
        BadBody{"WrongMagic", QByteArray("QXWJ\x01\x00\x01\x00\x01\x01\x01\x05", 12),
                Status::NoMagic, false},
        BadBody{"MagicIsCaseSensitive", QByteArray("qxwi\x01\x00\x01\x00\x01\x01\x01\x05", 12),
                Status::NoMagic, false},
        BadBody{"HtmlPage", QByteArray("<html>Ungueltige Sitzung</html>"), Status::NoMagic, false},
        BadBody{"MagicAlone", QByteArray("QXWI"), Status::CutShort, false},
        BadBody{"VersionTwo", QxwiBytes::header(1, {{1, 1}}, 2).byte(5), Status::BadVersion, false},
        BadBody{"VersionZero", QxwiBytes::header(1, {{1, 1}}, 0).byte(5), Status::BadVersion,
                false},
        BadBody{"HeaderCut", QxwiBytes::header(1, {}).bytes().left(8), Status::CutShort, false},
        BadBody{"RecordCountBeyond32767", QxwiBytes::header(0x8000, {{1, 1}}),
                Status::BadRecordCount, false},
        BadBody{"NoFields", QxwiBytes::header(0, {}), Status::NoFields, true},
        BadBody{"FieldTableCut", QxwiBytes::header(0, {{1, 1}, {2, 2}}).bytes().chopped(1),
                Status::CutShort, true},
        BadBody{"LongCut", QxwiBytes::header(1, {{1, 3}}).raw("\x2A\x00\x00"), Status::CutShort,
                true},
        BadBody{"ShortCut", QxwiBytes::header(1, {{1, 2}}).byte(1), Status::CutShort, true},
        BadBody{"ByteMissing", QxwiBytes::header(1, {{1, 1}}), Status::CutShort, true},
        BadBody{"StringLengthLies", QxwiBytes::header(1, {{1, 4}}).u16(10).raw("abc"),
                Status::CutShort, true},
        BadBody{"StringLengthCut", QxwiBytes::header(1, {{1, 4}}).byte(3), Status::CutShort, true},
        BadBody{"TerminatorMissing", QxwiBytes::header(1, {{1, 5}}).raw("abc"), Status::CutShort,
                true},
        BadBody{"SecondRecordMissing", QxwiBytes::header(2, {{1, 1}}).byte(1), Status::CutShort,
                true},
        BadBody{"RecordCountFarBeyondTheBody", QxwiBytes::header(32767, {{1, 4}}).str("x"),
                Status::CutShort, true}),
    [](const auto& row) { return std::string(row.param.name); });

// Fields without values take no bytes; a header that claims the most records of the most
// such fields must neither fail nor build a table of that size.
TEST(QxwiReader, LargestHeaderOfValuelessFields) {
    // The field count is a single byte, so 255 is its top. The body is 9 + 255 * 2 = 519 bytes,
    // yet it describes 32767 * 255, over eight million, values. Type 9 has no value format, so
    // reading the records uses up no input and can't run short.
    QList<QPair<int, int>> fields;
    for (int i = 0; i < 255; ++i) {
        fields.append({i, 9});
    }
    const qxwi::Table t = qxwi::read(QxwiBytes::header(32767, fields));
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(t.rows(), 32767);
    EXPECT_EQ(t.fields(), 255);
    EXPECT_EQ(t.number(32767, 254), 0);
    EXPECT_EQ(t.text(32767, 0), QString());
}

}  // namespace
