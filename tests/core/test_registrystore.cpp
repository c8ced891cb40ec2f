/*
 * Exercises the registry-like key and value store directly, and then the settings functions that
 * sit on top of it. Direct tests hand RegistryStore a key as a list of names; the others go
 * through SaveAppSetting, SaveUserSetting and their getters, which work on the file at
 * RegistryStorePath(). Nearly all lookups pass the default text dflt, so getting it back means
 * that nothing usable was found. The tests on damaged and read-only stores also compare the raw
 * file bytes before and after, because a failed write is reported nowhere else.
 */
#include "app/settings.h"
#include "core/filehelpers.h"
#include "core/permissionguard.h"
#include "core/qtprinters.h"
#include "platform/registrystore.h"
#include "support/programfolder.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

class RegistryStoreTest : public ProgramFolderTest {
protected:
    // Builds a new object on the same path at each call, so a test that calls it twice reads
    // through a different object from the one that wrote.
    RegistryStore store() const { return RegistryStore(RegistryStorePath()); }
    // Splits a backslash-separated path into one list entry per key name. The literal is taken as
    // UTF-8, which the umlauts in some key names need.
    static QStringList key(const char* path) {
        return RegistryStore::splitPath(QString::fromUtf8(path));
    }
    // No test stores this text, so a read that returns it can only have fallen back to the
    // default.
    const QString dflt = QStringLiteral("Vorgabe");
};

TEST_F(RegistryStoreTest, KeyAndValueNamesMatchWithoutRegardToCaseAndKeepTheFirstSpelling) {
    const RegistryStore s = store();
    s.writeString(key("Software\\Kestrano\\VelmoraQX\\Login"), QStringLiteral("Nickname"),
                  QStringLiteral("Anna"));
    EXPECT_EQ(
        s.readString(key("SOFTWARE\\kestrano\\VELMORAqx\\login"), QStringLiteral("NICKNAME"), dflt),
        QStringLiteral("Anna"));

    // Every name is spelled in another case than in the first write. It must still hit the same
    // value, so "Bert" replaces "Anna" instead of standing beside it.
    s.writeString(key("software\\KESTRANO\\velmoraqx\\LOGIN"), QStringLiteral("nickname"),
                  QStringLiteral("Bert"));
    EXPECT_EQ(
        s.readString(key("Software\\Kestrano\\VelmoraQX\\Login"), QStringLiteral("Nickname"), dflt),
        QStringLiteral("Bert"));
    // One entry in the first spelling: neither a second key "LOGIN" nor a renamed one.
    EXPECT_EQ(s.listSubKeys(key("Software\\Kestrano\\VelmoraQX")),
              QStringList{QStringLiteral("Login")});
    EXPECT_EQ(s.listSubKeys(key("Software")), QStringList{QStringLiteral("Kestrano")});

    // Letter case beyond ASCII folds as well.
    s.writeString(key("Software\\Kestrano\\VelmoraQX\\User\\Jörg Müller"), QStringLiteral("Größe"),
                  QStringLiteral("1"));
    // The ß stays as it is in the upper-case spelling, because its usual upper case is the two
    // letters SS, which folding letter by letter would not match.
    EXPECT_EQ(s.readString(key("SOFTWARE\\KESTRANO\\VELMORAQX\\USER\\JÖRG MÜLLER"),
                           QStringLiteral("GRÖßE"), dflt),
              QStringLiteral("1"));
    EXPECT_EQ(s.listSubKeys(key("Software\\Kestrano\\VelmoraQX\\User")),
              QStringList{QStringLiteral("Jörg Müller")});
}

TEST_F(RegistryStoreTest, MissingStoreKeyOrValueGivesTheDefault) {
    const RegistryStore s = store();
    EXPECT_EQ(
        s.readString(key("Software\\Kestrano\\VelmoraQX\\Login"), QStringLiteral("Nickname"), dflt),
        dflt);
    EXPECT_TRUE(s.listSubKeys(key("Software\\Kestrano\\VelmoraQX\\User")).isEmpty());
    // Has to stand before the first write below, since that write creates the file.
    EXPECT_FALSE(QFile::exists(s.path())) << "reading must not create the store";

    s.writeString(key("Software\\Kestrano\\VelmoraQX\\Login"), QStringLiteral("Nickname"),
                  QStringLiteral("Anna"));
    // The store exists from here on, so the lookups now miss at different depths: a missing value
    // in an existing key, a missing sibling key, and a missing sub-key of an existing key.
    EXPECT_EQ(
        s.readString(key("Software\\Kestrano\\VelmoraQX\\Login"), QStringLiteral("Password"), dflt),
        dflt);
    EXPECT_EQ(s.readString(key("Software\\Kestrano\\VelmoraQX\\Logout"), QStringLiteral("Nickname"),
                           dflt),
              dflt);
    EXPECT_EQ(s.readString(key("Software\\Kestrano\\VelmoraQX\\Login\\Sub"),
                           QStringLiteral("Nickname"), dflt),
              dflt);
    // Login holds a value but no keys, and a value must not show up in the list of sub-keys.
    EXPECT_TRUE(s.listSubKeys(key("Software\\Kestrano\\VelmoraQX\\Login")).isEmpty());
}

TEST_F(RegistryStoreTest, StringValuesReadBackExactlyUpToTheirFirstNul) {
    // The text handed to the store and the text that must come back; they differ where the stored
    // text contains a NUL.
    struct Case {
        QString stored;
        QString read;
    };
    // Reading stops at the first NUL: "ab", NUL, "cd" comes back as "ab", and a lone NUL as the
    // empty text. Blanks, line ends and characters outside the 16-bit range come back unchanged.
    const Case cases[] = {
        {QString(), QString()},
        {QStringLiteral(""), QString()},
        {QStringLiteral("geheim"), QStringLiteral("geheim")},
        {QStringLiteral("geheim") + QChar(0), QStringLiteral("geheim")},
        {QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"), QStringLiteral("ab")},
        {QString(QChar(0)), QString()},
        {QStringLiteral("  Blanks\tund\r\nZeilen  "), QStringLiteral("  Blanks\tund\r\nZeilen  ")},
        {QStringLiteral("äöü ß € \U0001F600"), QStringLiteral("äöü ß € \U0001F600")},
        {QString(5000, QLatin1Char('x')), QString(5000, QLatin1Char('x'))},
    };
    const RegistryStore s = store();
    const QStringList k = key("Software\\Kestrano\\VelmoraQX\\Test");
    // All cases go to the same value name, so each write replaces the one before. "ab" following
    // "geheim" would also show a leftover tail of a longer text.
    for (const Case& c : cases) {
        // Cut to 40 characters so that the case of 5000 letters does not flood the failure
        // message.
        SCOPED_TRACE(c.stored.left(40).toStdString());
        s.writeString(k, QStringLiteral("Wert"), c.stored);
        const QString read = s.readString(k, QStringLiteral("Wert"), dflt);
        EXPECT_EQ(read, c.read);
        // QString compares null and empty as equal, so the comparison above cannot tell them
        // apart. Null has to be checked separately.
        EXPECT_FALSE(read.isNull()) << "a stored value is a text, even when empty";
    }
}

TEST_F(RegistryStoreTest, ValueOfAnotherTypeGivesTheDefault) {
    const RegistryStore s = store();
    const QStringList k = key("Software\\Kestrano\\VelmoraQX\\Login");
    // The length 6 is given because the literal contains NULs; without it the array would end
    // after "g". The bytes are "geh" in UTF-16LE, so a reader that ignored the value's type could
    // take them for text.
    s.writeBinary(k, QStringLiteral("Password"), QByteArray("g\0e\0h\0", 6));
    EXPECT_EQ(s.readString(k, QStringLiteral("Password"), dflt), dflt);

    s.writeString(k, QStringLiteral("Nickname"), QStringLiteral("Anna"));
    // Same value name in another case: the write changes the type of the existing value, so the
    // text "Anna" must be gone as well.
    s.writeBinary(k, QStringLiteral("NICKNAME"), QByteArray("\x01\x02"));
    EXPECT_EQ(s.readString(k, QStringLiteral("Nickname"), dflt), dflt);

    // The type changes back just as easily, and the value is readable as text again.
    s.writeString(k, QStringLiteral("nickname"), QStringLiteral("Bert"));
    EXPECT_EQ(s.readString(k, QStringLiteral("Nickname"), dflt), QStringLiteral("Bert"));
}

TEST_F(RegistryStoreTest, SubKeysAreListedInAStableOrderWhateverTheOrderOfCreation) {
    // The mixed case tells the two orders apart. By character code it would be ALPHA2, Alpha,
    // Delta, bravo, charlie; without regard to case it is Alpha, ALPHA2, bravo, charlie, Delta.
    const QStringList names = {QStringLiteral("charlie"), QStringLiteral("Alpha"),
                               QStringLiteral("bravo"), QStringLiteral("ALPHA2"),
                               QStringLiteral("Delta")};
    const QStringList reversed(names.rbegin(), names.rend());
    QStringList listings[2];
    int n = 0;
    for (const QStringList& order : {names, reversed}) {
        // Each order of creation gets a store file of its own, order0.store and order1.store, so
        // the second round does not find the keys of the first.
        const RegistryStore s(path(QStringLiteral("order%1.store").arg(n)));
        for (const QString& name : order) {
            // Only the grandchild Login is written to; the key named after the user comes into
            // being as its parent and must be listed all the same.
            s.writeString(key("Root\\User") << name << QStringLiteral("Login"),
                          QStringLiteral("Password"), name);
        }
        // Values and grandchildren are not sub-keys of "Root\User".
        s.writeString(key("Root\\User"), QStringLiteral("NotAKey"), QStringLiteral("x"));
        listings[n] = s.listSubKeys(key("Root\\User"));
        EXPECT_EQ(s.listSubKeys(key("Root\\User")), listings[n]);
        ++n;
    }
    EXPECT_EQ(listings[0], listings[1]);
    QStringList sorted = names;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(listings[0], sorted);
}

TEST_F(RegistryStoreTest, SubKeyNamesAreListedWithAtMost255Characters) {
    const RegistryStore s = store();
    // The key is created with all 300 characters; the listing gives the first 255 of them.
    const QString longName(300, QLatin1Char('n'));
    s.writeString(key("Root") << longName, QStringLiteral("v"), QStringLiteral("x"));
    EXPECT_EQ(s.listSubKeys(key("Root")), QStringList{longName.left(255)});
}

// A nickname is one key name, whatever characters it holds.
TEST_F(RegistryStoreTest, NicknamesWithSeparatorsQuotesOrSqlAreJustNames) {
    // Each entry holds something that a layer below could misread: the path separator, quotes, SQL
    // statements, or wildcards of a pattern search.
    const QStringList nicknames = {
        QStringLiteral("Anna"),
        QStringLiteral("back\\slash"),
        QStringLiteral("\\"),
        QStringLiteral("it's"),
        QStringLiteral("\"zitiert\""),
        QStringLiteral("x'); DROP TABLE reg_keys;--"),
        QStringLiteral("\"; DELETE FROM reg_values; --"),
        QStringLiteral("%_*?"),
    };
    for (const QString& nick : nicknames) {
        // The nickname is an argument of its own and not part of a path text, so a backslash in it
        // must not split it.
        SaveUserSetting(QStringLiteral("Login"), QStringLiteral("Farbe"),
                        QStringLiteral("Farbe von ") + nick, nick);
    }
    // Both lists are sorted the same way, so the check is about which names exist and not about
    // the order of the listing.
    QStringList saved = GetSavedUsers();
    QStringList expected = nicknames;
    saved.sort();
    expected.sort();
    EXPECT_EQ(saved, expected);
    // Reads only after all names have been written. Two names that fell together on one key would
    // show here, because the later text would have replaced the earlier one.
    for (const QString& nick : nicknames) {
        SCOPED_TRACE(nick.toStdString());
        EXPECT_EQ(GetUserSetting(QStringLiteral("Login"), QStringLiteral("Farbe"), dflt, nick),
                  QStringLiteral("Farbe von ") + nick);
    }
    // "back\slash" did not make a user "back" with a sub-key "slash".
    EXPECT_EQ(GetUserSetting(QStringLiteral("slash\\Login"), QStringLiteral("Farbe"), dflt,
                             QStringLiteral("back")),
              dflt);
}

// The parameter names the kind of damage and is turned into file contents by corruptBytes().
class CorruptStoreTest : public RegistryStoreTest,
                         public testing::WithParamInterface<const char*> {};

// Builds the contents for a kind. The seed is fixed, so the noise is the same in every run and a
// failure can be repeated.
QByteArray corruptBytes(const char* kind) {
    QRandomGenerator random(20021105);
    QByteArray noise(8192, Qt::Uninitialized);
    for (char& c : noise) {
        c = static_cast<char>(random.bounded(256));
    }
    // Wrapped in a QByteArray so that == compares the characters and not the pointers.
    const QByteArray which(kind);
    if (which == "noise") {
        return noise;
    }
    if (which == "header then noise") {
        // The text has 15 characters; the length 16 takes in the literal's closing NUL, which
        // belongs to SQLite's file signature.
        return QByteArray("SQLite format 3", 16) + noise;
    }
    // Any kind not matched above ends up here too. The result is 16 + 84 = 100 bytes, the size of
    // an SQLite file header without any pages after it.
    return QByteArray("SQLite format 3", 16) + QByteArray(84, '\0');  // "header only"
}

TEST_P(CorruptStoreTest, GivesDefaultsAndIsNeverDeletedOrOverwritten) {
    const QByteArray bytes = corruptBytes(GetParam());
    ASSERT_TRUE(writeBytes(RegistryStorePath(), bytes));

    EXPECT_EQ(GetAppSetting(QStringLiteral("Login"), QStringLiteral("Nickname"), dflt), dflt);
    EXPECT_EQ(GetUserSetting(QStringLiteral("Login"), QStringLiteral("Password"), dflt,
                             QStringLiteral("Anna")),
              dflt);
    EXPECT_TRUE(GetSavedUsers().isEmpty());
    // Compared once before the writes and once after them, so a failure shows whether reading or
    // writing touched the file.
    EXPECT_EQ(readBytes(RegistryStorePath()), bytes);

    SaveAppSetting(QStringLiteral("Login"), QStringLiteral("Nickname"), QStringLiteral("Anna"));
    SaveUserSetting(QStringLiteral("Prefs"), QStringLiteral("Farbe"), QStringLiteral("blau"),
                    QStringLiteral("Anna"));
    // The write was dropped without an error, so the getter still finds nothing.
    EXPECT_EQ(GetAppSetting(QStringLiteral("Login"), QStringLiteral("Nickname"), dflt), dflt);
    EXPECT_EQ(readBytes(RegistryStorePath()), bytes);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CorruptStoreTest,
                         testing::Values("noise", "header then noise", "header only"));

TEST_F(RegistryStoreTest, UnwritableStoreIsIgnored) {
    // Written while the folder is still writable, so that there is a value which the read-only
    // phase can keep or lose.
    SaveAppSetting(QStringLiteral("Login"), QStringLiteral("Nickname"), QStringLiteral("Anna"));
    const QByteArray before = readBytes(RegistryStorePath());
    {
        // Both guards are needed: the file mode blocks changes to the store, and the folder mode
        // blocks new files beside it, such as a journal. They live until the end of the inner
        // block.
        PermissionGuard readOnlyFile(RegistryStorePath(), 0444);
        PermissionGuard readOnlyFolder(App().ProgramFolder, 0555);
        // Permission bits do not stop a privileged process such as root. The test would prove
        // nothing there and is skipped.
        if (PermissionGuard::canCreateIn(App().ProgramFolder)) {
            GTEST_SKIP() << "this process can write into read-only folders";
        }
        SaveAppSetting(QStringLiteral("Login"), QStringLiteral("Nickname"), QStringLiteral("Bert"));
        SaveUserSetting(QStringLiteral("Prefs"), QStringLiteral("Farbe"), QStringLiteral("blau"),
                        QStringLiteral("Bert"));
        // Reading still works in this state: the old "Anna" comes back, not "Bert" and not the
        // default.
        EXPECT_EQ(GetAppSetting(QStringLiteral("Login"), QStringLiteral("Nickname"), dflt),
                  QStringLiteral("Anna"));
        EXPECT_EQ(GetUserSetting(QStringLiteral("Prefs"), QStringLiteral("Farbe"), dflt,
                                 QStringLiteral("Bert")),
                  dflt);
        EXPECT_TRUE(GetSavedUsers().isEmpty());
    }
    EXPECT_EQ(readBytes(RegistryStorePath()), before);
}

TEST_F(RegistryStoreTest, StoreThatCannotBeCreatedIsIgnored) {
    {
        PermissionGuard readOnlyFolder(App().ProgramFolder, 0555);
        if (PermissionGuard::canCreateIn(App().ProgramFolder)) {
            GTEST_SKIP() << "this process can write into read-only folders";
        }
        SaveAppSetting(QStringLiteral("Login"), QStringLiteral("Nickname"), QStringLiteral("Anna"));
        EXPECT_EQ(GetAppSetting(QStringLiteral("Login"), QStringLiteral("Nickname"), dflt), dflt);
    }
    // The failed attempt must not leave an empty or half-made file behind.
    EXPECT_TRUE(folderEntries(App().ProgramFolder).isEmpty());

    // A folder where the store file should be.
    ASSERT_TRUE(QDir().mkpath(RegistryStorePath()));
    // The path now names a directory, which cannot be opened as a store, although the folder
    // around it is writable again.
    SaveAppSetting(QStringLiteral("Login"), QStringLiteral("Nickname"), QStringLiteral("Anna"));
    EXPECT_EQ(GetAppSetting(QStringLiteral("Login"), QStringLiteral("Nickname"), dflt), dflt);
    EXPECT_TRUE(GetSavedUsers().isEmpty());
}

TEST_F(RegistryStoreTest, StoreIsReadableByItsOwnerOnly) {
    // All permission bits for group and others; the owner's bits are left out because they are not
    // under test.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    // With this mask a file created in the ordinary way would get mode 0644. A private file can
    // then only be the store's own doing. The mask belongs to the whole process, so it is put back
    // right after the write.
    const mode_t previous = ::umask(022);
    store().writeString(key("Software\\Kestrano\\VelmoraQX\\Login"), QStringLiteral("Nickname"),
                        QStringLiteral("Anna"));
    ::umask(previous);
    const QFileInfo created(RegistryStorePath());
    ASSERT_TRUE(created.exists());
    EXPECT_EQ(created.permissions() & others, QFileDevice::Permissions());

    // A store an earlier version left readable by others is made private by the next write.
    ASSERT_TRUE(QFile::setPermissions(RegistryStorePath(), created.permissions() |
                                                               QFileDevice::ReadOther |
                                                               QFileDevice::ReadGroup));
    store().writeString(key("Software\\Kestrano\\VelmoraQX\\Login"), QStringLiteral("Nickname"),
                        QStringLiteral("Bert"));
    // Uses a new QFileInfo because the one above keeps the permissions it has already read.
    EXPECT_EQ(QFileInfo(RegistryStorePath()).permissions() & others, QFileDevice::Permissions());
    // Tightening the permissions must not get in the way of the write itself.
    EXPECT_EQ(store().readString(key("Software\\Kestrano\\VelmoraQX\\Login"),
                                 QStringLiteral("Nickname"), dflt),
              QStringLiteral("Bert"));
}

}  // namespace
