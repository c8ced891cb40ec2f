// The pack reader and writer: the format, the rules for applying sections, and hostile files.
#include "app/appstate.h"
#include "core/filehelpers.h"
#include "faketarget.h"
#include "lang/langpack.h"
#include "lang/modmlang.h"
#include "support/programfolder.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

using langpack::Control;
using langpack::Pack;
using langpack::Section;

// Encodes a number as two bytes, low byte first. Negative values are allowed on purpose and give
// broken counts and lengths: -1 becomes FF FF.
QByteArray int16(int value) {
    char bytes[2];
    qToLittleEndian<qint16>(qint16(value), bytes);
    return QByteArray(bytes, 2);
}

// A text in the pack is its byte length followed by the bytes, without a terminator: "tip" is 03
// 00 and then three letters. The length is signed, so 32767 bytes is the limit.
QByteArray lstring(const QByteArray& text) {
    return int16(int(text.size())) + text;
}

// Builds the front of a pack by hand: magic, one version byte, a 16-bit zero and the section
// count. Tests use it for headers that the writer would not produce.
QByteArray header(int version, int sections) {
    return QByteArray(langpack::kMagic) + char(version) + int16(0) + int16(sections);
}

Section section(const QString& key, const QString& caption, QList<Control> controls = {},
                QList<std::pair<QString, QString>> strings = {}) {
    return Section{key, caption, std::move(controls), std::move(strings)};
}

// Leaves isArray and index at their defaults; tests that need an array element set both
// afterwards.
Control control(const QString& name, const QString& caption, const QString& tip = {}) {
    Control c;
    c.name = name;
    c.caption = caption;
    c.toolTip = tip;
    return c;
}

// Reports a failed write as a test failure but still returns an empty array, because a fatal
// assertion can't be used in a function that returns a value.
QByteArray packBytes(const Pack& pack) {
    const std::optional<QByteArray> bytes = langpack::write(pack);
    EXPECT_TRUE(bytes.has_value());
    return bytes.value_or(QByteArray());
}

// A pack with a section for another window, then one for frmMain.
Pack twoSectionPack() {
    // The foreign section uses the same control and string names with the text "nope", so anything
    // taken from the wrong section shows up in the results.
    Pack pack;
    pack.sections << section(QStringLiteral("frmOptionen"), QStringLiteral("Options"),
                             {control(QStringLiteral("lblFriends"), QStringLiteral("nope"))},
                             {{QStringLiteral("LanguageName"), QStringLiteral("nope")}})
                  << section(QStringLiteral("frmMain"), QStringLiteral("Main"),
                             {control(QStringLiteral("lblFriends"), QStringLiteral("Friends"),
                                      QStringLiteral("Online friends"))},
                             {{QStringLiteral("LanguageName"), QStringLiteral("English")}});
    return pack;
}

// Takes a pack from bytes to a file in the test's folder and from there to a fake window. Captions
// and tips land in the fake, while strings land in the application's shared LangStrings table,
// which is why several tests fill that table beforehand.
class LangPackTest : public ProgramFolderTest {
protected:
    // Calls without a name share x.lng, so each case in a loop replaces the file of the one
    // before.
    QString file(const QByteArray& bytes, const QString& name = QStringLiteral("x.lng")) {
        const QString p = path(name);
        EXPECT_TRUE(writeBytes(p, bytes));
        return p;
    }
    // With an empty key the section is chosen by the target's own window name. True means that the
    // file was accepted as a pack, not that a section matched.
    bool apply(const QByteArray& bytes, const QString& key = QString()) {
        return ApplyLanguagePack(target, file(bytes), key);
    }
    // The empty last argument makes the lookup use the target's window name. The default fallback
    // stands out, so a missing string can't be confused with an empty one.
    QString lang(const QString& key, const QString& fallback = QStringLiteral("<none>")) {
        return GetLangString(target, key, fallback, QString());
    }

    FakeLangTarget target;
};

TEST_F(LangPackTest, AppliesCaptionControlsAndStrings) {
    ASSERT_TRUE(apply(packBytes(twoSectionPack())));
    EXPECT_EQ(target.caption, QStringLiteral("Main"));
    EXPECT_EQ(target.captions.value(QStringLiteral("lblfriends")), QStringLiteral("Friends"));
    // The fake stores its entries under lower-case names, hence the spelling of the key.
    EXPECT_EQ(target.toolTips.value(QStringLiteral("lblfriends")),
              QStringLiteral("Online friends"));
    EXPECT_EQ(lang(QStringLiteral("LanguageName")), QStringLiteral("English"));
    // String keys and window keys of the table ignore letter case.
    EXPECT_EQ(lang(QStringLiteral("LANGUAGENAME")), QStringLiteral("English"));
    EXPECT_EQ(GetLangString(target, QStringLiteral("languagename"), {}, QStringLiteral("FRMMAIN")),
              QStringLiteral("English"));
    EXPECT_EQ(lang(QStringLiteral("LanguageAutor"), QStringLiteral("dflt")),
              QStringLiteral("dflt"));
}

TEST_F(LangPackTest, ExplicitWindowKeyPicksThatSectionExactly) {
    // The target is still called frmMain; the explicit key overrides that name for choosing the
    // section, and the strings are filed under the given key.
    ASSERT_TRUE(apply(packBytes(twoSectionPack()), QStringLiteral("frmOptionen")));
    EXPECT_EQ(target.caption, QStringLiteral("Options"));
    EXPECT_EQ(
        GetLangString(target, QStringLiteral("LanguageName"), {}, QStringLiteral("frmOptionen")),
        QStringLiteral("nope"));
    // The section key is matched exactly: another spelling finds nothing.
    FakeLangTarget other;
    // Finding no matching section is not an error, so the call succeeds and leaves the window as
    // it was.
    ASSERT_TRUE(
        ApplyLanguagePack(other, file(packBytes(twoSectionPack())), QStringLiteral("FRMMAIN")));
    EXPECT_TRUE(other.untouched());
}

TEST_F(LangPackTest, RejectedHeadersChangeNothing) {
    const QByteArray good = packBytes(twoSectionPack());
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The version rows put a header with another version before the rest of a good pack, so the
    // version decides. The later rows break the magic or end before the section count.
    const Case cases[] = {
        {"version 2", header(2, 0) + good.mid(30)},
        {"version 4", header(4, 0) + good.mid(30)},
        {"magic in lower case", QByteArray(good).replace(0, 11, "kestranosys")},
        {"empty file", QByteArray()},
        {"magic only", QByteArray(langpack::kMagic)},
        {"magic and version, no count", QByteArray(langpack::kMagic) + char(3) + int16(0)},
        {"text file", QByteArray("[frmMain]\nCaption=Main\n")},
    };
    // Stands for a pack applied earlier. Keys are written in lower case, the form in which the
    // lookup finds them.
    App().LangStrings[QStringLiteral("frmmain")][QStringLiteral("languagename")] =
        QStringLiteral("Earlier");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(apply(c.bytes));
        EXPECT_TRUE(target.untouched());
        EXPECT_EQ(lang(QStringLiteral("LanguageName")), QStringLiteral("Earlier"));
    }
}

TEST_F(LangPackTest, MissingFilesFoldersAndDevicesAreNotPacks) {
    EXPECT_FALSE(ApplyLanguagePack(target, path(QStringLiteral("missing.lng")), {}));
    EXPECT_FALSE(ApplyLanguagePack(target, QString(), {}));
    // Makes a folder with the name of a pack, so that a path which exists but isn't a file is
    // tried too.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("x.lng"))));
    EXPECT_FALSE(ApplyLanguagePack(target, path(QStringLiteral("x.lng")), {}));
    // A device that never ends: reading it to its end would hang the test.
    EXPECT_FALSE(ApplyLanguagePack(target, QStringLiteral("/dev/zero"), {}));
    EXPECT_TRUE(target.untouched());
}

TEST_F(LangPackTest, ArrayElementIsLookedUpAsNameWithIndex) {
    Control c = control(QStringLiteral("mnuX"), QStringLiteral("Third"));
    // Flag and index together turn the name mnuX into "mnuX(3)", one of the names the fake window
    // knows.
    c.isArray = true;
    c.index = 3;
    Pack pack;
    pack.sections << section(QStringLiteral("frmMain"), QStringLiteral("Main"), {c});
    ASSERT_TRUE(apply(packBytes(pack)));
    EXPECT_EQ(target.captions.value(QStringLiteral("mnux(3)")), QStringLiteral("Third"));
    // Index present but flag off: the plain name, which does not exist here.
    c.isArray = false;
    pack.sections[0].controls = {c};
    FakeLangTarget plain;
    ASSERT_TRUE(ApplyLanguagePack(plain, file(packBytes(pack)), {}));
    // The fake records names it doesn't know, and this shows that the index was ignored and the
    // bare name asked for.
    EXPECT_EQ(plain.unknown, QStringList{QStringLiteral("mnuX")});
}

TEST_F(LangPackTest, PackWithoutSectionForWindowKeepsItsTable) {
    App().LangStrings[QStringLiteral("frmmain")][QStringLiteral("languagename")] =
        QStringLiteral("Earlier");
    Pack pack;
    pack.sections << section(QStringLiteral("frmOther"), QStringLiteral("Other"), {},
                             {{QStringLiteral("LanguageName"), QStringLiteral("Other")}});
    // The pack is valid and accepted, yet the strings of the earlier pack must survive, because
    // the table is replaced only when a section for this window is applied.
    EXPECT_TRUE(apply(packBytes(pack)));
    EXPECT_TRUE(target.untouched());
    EXPECT_EQ(lang(QStringLiteral("LanguageName")), QStringLiteral("Earlier"));
}

TEST_F(LangPackTest, LaterEntriesAndSectionsWin) {
    Pack pack;
    // "dup" and "DUP" are the same key once letter case is ignored, so the second value replaces
    // the first.
    pack.sections << section(QStringLiteral("frmMain"), QStringLiteral("First"),
                             {control(QStringLiteral("lblFriends"), QStringLiteral("One"))},
                             {{QStringLiteral("a"), QStringLiteral("1")},
                              {QStringLiteral("dup"), QStringLiteral("early")},
                              {QStringLiteral("DUP"), QStringLiteral("late")}});
    ASSERT_TRUE(apply(packBytes(pack)));
    EXPECT_EQ(lang(QStringLiteral("dup")), QStringLiteral("late"));

    // Appends a second section for the same window; both are applied in file order, and the later
    // caption replaces the earlier one.
    pack.sections << section(QStringLiteral("frmMain"), QStringLiteral("Second"),
                             {control(QStringLiteral("lblFriends"), QStringLiteral("Two"))},
                             {{QStringLiteral("b"), QStringLiteral("2")}});
    ASSERT_TRUE(apply(packBytes(pack)));
    EXPECT_EQ(target.caption, QStringLiteral("Second"));
    EXPECT_EQ(target.captions.value(QStringLiteral("lblfriends")), QStringLiteral("Two"));
    // Each applied section starts a new table: the first section's strings are gone.
    EXPECT_EQ(lang(QStringLiteral("b")), QStringLiteral("2"));
    EXPECT_EQ(lang(QStringLiteral("a")), QStringLiteral("<none>"));
}

// Every cut of a good pack: the section for the window is applied whole or not at all, and a
// cut never touches the table of the pack applied before.
TEST_F(LangPackTest, CutFileAppliesOnlyWholeSections) {
    const QByteArray full = packBytes(twoSectionPack());
    // Begins at a length where the header is already accepted, so each cut falls in the sections
    // and the call still returns true.
    for (qsizetype length = 30; length <= full.size(); ++length) {
        SCOPED_TRACE(length);
        FakeLangTarget window;
        // The table outlives a single round, so it is emptied and filled again; otherwise a string
        // from an earlier round could hide a fault.
        App().LangStrings.clear();
        App().LangStrings[QStringLiteral("frmmain")][QStringLiteral("languagename")] =
            QStringLiteral("Earlier");
        ASSERT_TRUE(ApplyLanguagePack(window, file(full.left(length)), {}));
        // The section for frmMain is the last one in the pack, so even one missing byte leaves it
        // incomplete.
        const bool whole = length == full.size();
        EXPECT_EQ(window.untouched(), !whole);
        EXPECT_EQ(GetLangString(window, QStringLiteral("LanguageName"), {}, {}),
                  whole ? QStringLiteral("English") : QStringLiteral("Earlier"));
    }
}

TEST_F(LangPackTest, NegativeAndHugeNumbers) {
    const QByteArray key = lstring("frmMain");
    const QByteArray caption = lstring("Main");
    // One complete control written by hand: name, an empty text, three zero numbers, caption and
    // tip. The rows below need a control that is right in itself, so that only the count around it
    // is wrong.
    const QByteArray okControl = lstring("lblFriends") + lstring("") + int16(0) + int16(0) +
                                 int16(0) + lstring("Friends") + lstring("tip");
    struct Case {
        const char* name;
        QByteArray bytes;
        bool applied;  // the frmMain section reaches the window
    };
    // Negative counts mean none, while a negative length or one past the end makes the section
    // unreadable. With 32767 controls announced and one present, the section never completes and
    // is dropped. With 32767 sections announced, the first is whole and is applied before the data
    // runs out.
    const Case cases[] = {
        {"negative section count", header(3, -1) + key + caption + int16(0) + int16(0), false},
        {"negative control count is none", header(3, 1) + key + caption + int16(-5) + int16(0),
         true},
        {"negative string count is none", header(3, 1) + key + caption + int16(0) + int16(-1),
         true},
        {"negative key length", header(3, 1) + int16(-1) + caption + int16(0) + int16(0), false},
        {"negative caption length", header(3, 1) + key + int16(-2) + int16(0) + int16(0), false},
        {"negative length in a control",
         header(3, 1) + key + caption + int16(1) + lstring("lblFriends") + int16(-32768), false},
        {"length beyond the end", header(3, 1) + key + int16(32767) + "Main", false},
        {"huge control count", header(3, 1) + key + caption + int16(32767) + okControl, false},
        {"huge string count",
         header(3, 1) + key + caption + int16(0) + int16(32767) + lstring("a") + lstring("b"),
         false},
        {"huge section count, one section",
         header(3, 32767) + key + caption + int16(1) + okControl + int16(0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLangTarget window;
        // All these rows have a good header, so the file is accepted in each case; the difference
        // lies in whether the window was touched.
        EXPECT_TRUE(ApplyLanguagePack(window, file(c.bytes), {}));
        EXPECT_EQ(!window.untouched(), c.applied);
    }
}

// Two gigabytes of zeros, sparse on disk: no pack is that large, so it is refused before
// anything is read. The reader itself, given such a file with a right header in front, reads
// the zeros as empty sections until the count runs out.
TEST_F(LangPackTest, TwoGigabytesOfZeros) {
    // 2147483648 bytes, one more than a signed 32-bit number can hold.
    constexpr qint64 kSize = qint64(2) << 30;
    for (const QByteArray& head : {QByteArray(), header(3, 32767)}) {
        SCOPED_TRACE(head.isEmpty() ? "zeros" : "header and zeros");
        const QString p = path(QStringLiteral("zeros.lng"));
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(head);
        // Extends the file without writing the zeros, so the test needs neither the time nor the
        // disk space for them.
        ASSERT_TRUE(f.resize(kSize));
        f.close();
        FakeLangTarget window;
        // No pack is that large: refused before anything of it is read, header or not.
        EXPECT_FALSE(ApplyLanguagePack(window, p, {}));
        EXPECT_TRUE(window.untouched());
        // Counts every callback of the reader, so a total of zero proves that nothing was
        // delivered for the wanted window.
        struct CountingSink : langpack::SectionSink {
            int calls = 0;
            void beginSection(const QString&) override { ++calls; }
            void control(const langpack::Control&) override { ++calls; }
            void string(const QString&, const QString&) override { ++calls; }
        } sink;
        QFile pack(p);
        ASSERT_TRUE(pack.open(QIODevice::ReadOnly));
        // Without the header the magic is missing and the reader refuses. With it, a section of
        // zeros takes 8 bytes (two empty texts and two zero counts), so 32767 sections end after
        // 262136 bytes and the rest is never reached. Their empty keys don't match frmMain.
        EXPECT_EQ(langpack::readSections(pack, QStringLiteral("frmMain"), sink), !head.isEmpty());
        EXPECT_EQ(sink.calls, 0);
        QFile::remove(p);
    }
}

TEST_F(LangPackTest, LoadLanguagePackRemembersFileAndAppliesToMainWindow) {
    const QString p = file(packBytes(twoSectionPack()));
    LoadLanguagePack(p, &target);
    EXPECT_EQ(App().CurrentLangFile, p);
    EXPECT_EQ(target.caption, QStringLiteral("Main"));
    // The path is remembered even when the file can't be loaded, and a null window is accepted
    // here.
    LoadLanguagePack(path(QStringLiteral("missing.lng")), nullptr);
    EXPECT_EQ(App().CurrentLangFile, path(QStringLiteral("missing.lng")));
}

TEST(LangPackFormat, WriterAndReaderRoundTrip) {
    Pack pack = twoSectionPack();
    // "Ö" and "€" lie outside ASCII but exist in Windows-1252, so the round trip also tests the
    // conversion of texts in both directions.
    Control arrayControl = control(QStringLiteral("mnuUserLevel"), QStringLiteral("Öp-Level 3"),
                                   QStringLiteral("€ tip"));
    arrayControl.isArray = true;
    arrayControl.index = 3;
    pack.sections[0].controls << arrayControl;
    const QByteArray bytes = packBytes(pack);
    EXPECT_TRUE(bytes.startsWith(QByteArray(langpack::kMagic) + char(3)));
    // Texts are Windows-1252 bytes: "Ö" is one byte 0xD6.
    EXPECT_TRUE(bytes.contains(QByteArray("\xD6p-Level 3")));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const std::optional<Pack> back = langpack::readPack(buffer);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->sections.size(), 2);
    const Section& s = back->sections.at(0);
    EXPECT_EQ(s.windowKey, QStringLiteral("frmOptionen"));
    ASSERT_EQ(s.controls.size(), 2);
    // The number and the flag are stored apart from the name; lookupName() joins them again for
    // finding the control.
    EXPECT_EQ(s.controls.at(1).lookupName(), QStringLiteral("mnuUserLevel(3)"));
    EXPECT_EQ(s.controls.at(1).caption, QStringLiteral("Öp-Level 3"));
    EXPECT_EQ(s.controls.at(1).toolTip, QStringLiteral("€ tip"));
    // Compares the whole list, so the order of the strings and the spelling of their keys must
    // survive as well.
    EXPECT_EQ(back->sections.at(1).strings, pack.sections.at(1).strings);
}

TEST(LangPackFormat, WriterRefusesWhatTheFormatCannotHold) {
    struct Case {
        const char* name;
        Pack pack;
    };
    // Cyrillic letters have no byte in Windows-1252. The writer must refuse them rather than store
    // a substitute.
    Pack notCp1252;
    notCp1252.sections << section(QStringLiteral("frmMain"), QStringLiteral("Привет"));
    Pack tooLong;
    // 40000 characters exceed 32767, the largest length a signed 16-bit prefix can state.
    tooLong.sections << section(QStringLiteral("frmMain"), QString(40000, QLatin1Char('x')));
    Pack badVersion;
    // The version is stored in a single byte, which ends at 255.
    badVersion.version = 300;
    for (const Case& c : {Case{"outside Windows-1252", notCp1252}, Case{"text too long", tooLong},
                          Case{"version", badVersion}}) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(langpack::write(c.pack, &error).has_value());
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(LangPackFormat, SourceForm) {
    QString error;
    // The sample mixes both comment signs, blanks around "=", escapes, a repeated string key and a
    // repeated section, so one parse covers the rules checked below.
    const std::optional<Pack> pack = langpack::parseSource(
        QStringLiteral("; comment\nVersion=2\n[frmMain]\nCaption = Main window \n"
                       "Control.lblFriends=Friends\nToolTip.lblFriends=\\sOnline\\tfriends\n"
                       "Control.mnuUserLevel(3)=Level 3\n# another comment\n"
                       "String.LanguageName=English\nString.LanguageName=Englisch\n"
                       "[frmMain]\nCaption=Again\n"),
        &error);
    ASSERT_TRUE(pack.has_value()) << error.toStdString();
    // The parser keeps the version as written, although applying a version 2 pack is refused
    // elsewhere in these tests.
    EXPECT_EQ(pack->version, 2);
    // A repeated section name opens a new section instead of adding to the first one.
    ASSERT_EQ(pack->sections.size(), 2);
    const Section& s = pack->sections.at(0);
    EXPECT_EQ(s.caption, QStringLiteral("Main window"));
    // Three lines give two controls, because the caption and the tip of lblFriends are joined in
    // one entry.
    ASSERT_EQ(s.controls.size(), 2);
    EXPECT_EQ(s.controls.at(0).caption, QStringLiteral("Friends"));
    // Blanks around a value are trimmed, so a leading one has to be written as \s; \t gives a tab.
    EXPECT_EQ(s.controls.at(0).toolTip, QStringLiteral(" Online\tfriends"));
    EXPECT_TRUE(s.controls.at(1).isArray);
    EXPECT_EQ(s.controls.at(1).index, 3);
    EXPECT_EQ(s.controls.at(1).name, QStringLiteral("mnuUserLevel"));
    // Both values of the repeated key are kept here; which one wins is settled when the pack is
    // applied.
    EXPECT_EQ(s.strings.size(), 2);

    // Four ways to fail: an entry outside a section, a line without "=", an unknown kind of entry,
    // and a version that isn't a number. The message must start with the place, so that the writer
    // of a pack can find the fault.
    for (const char* bad : {"Caption=before any section", "[frmMain]\nno equals sign",
                            "[frmMain]\nColour.lblFriends=red", "Version=many"}) {
        SCOPED_TRACE(bad);
        QString message;
        EXPECT_FALSE(langpack::parseSource(QString::fromLatin1(bad), &message).has_value());
        EXPECT_TRUE(message.startsWith(QStringLiteral("line "))) << message.toStdString();
    }
}

}  // namespace
