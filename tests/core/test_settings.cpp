/*
 * Checks where application and user settings end up in the store, which nickname a call applies
 * to, and how passwords are kept. Tests write through the Save functions and then read back
 * through the getters, or look behind them with store(), the key file and the raw bytes of the
 * program folder. A protected password needs two parts to be read: its value in the store and the
 * key in the file at App().PasswordKeyFile. App() is shared with the code under test, so a
 * CurrentNickName set in a test steers the calls after it.
 */
#include "app/settings.h"
#include "core/filehelpers.h"
#include "core/qtprinters.h"
#include "platform/protectedsecret.h"
#include "platform/registrystore.h"
#include "support/programfolder.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

class SettingsTest : public ProgramFolderTest {
protected:
    static QStringList key(const QString& path) { return RegistryStore::splitPath(path); }
    // Gives access beneath the settings functions: reads through it show the stored text as it is,
    // and writes through it bypass the password protection.
    RegistryStore store() const { return RegistryStore(RegistryStorePath()); }
    QString keyFile() const { return App().PasswordKeyFile; }

    // Every byte the program folder holds (the store and anything SQLite put beside it).
    QByteArray programFolderBytes() const {
        // The contents are simply joined one after another, which is enough for searching them for
        // a text.
        QByteArray all;
        for (const QString& name : folderEntries(App().ProgramFolder)) {
            all += readBytes(path(name));
        }
        return all;
    }
    // The password in every encoding it could have been written in.
    static void expectNotContained(const QByteArray& bytes, const QString& password) {
        // Built by hand, byte by byte: "ä" is U+00E4 and becomes E4 00 in the first array and 00
        // E4 in the second.
        QByteArray utf16le;
        QByteArray utf16be;
        for (QChar c : password) {
            utf16le += static_cast<char>(c.unicode() & 0xFF);
            utf16le += static_cast<char>(c.unicode() >> 8);
            utf16be += static_cast<char>(c.unicode() >> 8);
            utf16be += static_cast<char>(c.unicode() & 0xFF);
        }
        EXPECT_FALSE(bytes.contains(password.toUtf8())) << "UTF-8";
        EXPECT_FALSE(bytes.contains(password.toLatin1())) << "8-bit";
        EXPECT_FALSE(bytes.contains(utf16le)) << "UTF-16LE";
        EXPECT_FALSE(bytes.contains(utf16be)) << "UTF-16BE";
    }

    const QString dflt = QStringLiteral("Vorgabe");
    // The umlauts make the encodings differ: "ä" is C3 A4 in UTF-8 but the single byte E4 in
    // Latin-1. With ASCII alone those two searches would be the same.
    const QString password = QStringLiteral("Geheim-äöüß-4711");
};

TEST_F(SettingsTest, KeysLieBelowTheProgramsRoot) {
    SaveAppSetting(QStringLiteral("Login"), QStringLiteral("Nickname"), QStringLiteral("Anna"));
    SaveUserSetting(QStringLiteral("Prefs"), QStringLiteral("Farbe"), QStringLiteral("blau"),
                    QStringLiteral("Anna"));
    // Read by full path, so the test pins the place in the store and not merely that getter and
    // setter agree.
    EXPECT_EQ(store().readString(key(QStringLiteral("Software\\Kestrano\\VelmoraQX\\Login")),
                                 QStringLiteral("Nickname"), dflt),
              QStringLiteral("Anna"));
    EXPECT_EQ(
        store().readString(key(QStringLiteral("Software\\Kestrano\\VelmoraQX\\User\\Anna\\Prefs")),
                           QStringLiteral("Farbe"), dflt),
        QStringLiteral("blau"));
    // A section may itself be a path with backslashes, and the user keys lie below the same root,
    // so the application getter reaches a user's value this way.
    EXPECT_EQ(GetAppSetting(QStringLiteral("User\\Anna\\Prefs"), QStringLiteral("Farbe"), dflt),
              QStringLiteral("blau"));
}

TEST_F(SettingsTest, EmptyNicknameMeansTheCurrentNickname) {
    App().CurrentNickName = QStringLiteral("Anna");
    SaveUserSetting(QStringLiteral("Prefs"), QStringLiteral("Farbe"), QStringLiteral("blau"));
    // Naming Anna outright proves that the call without a nickname stored the value under her key.
    EXPECT_EQ(GetUserSetting(QStringLiteral("Prefs"), QStringLiteral("Farbe"), dflt,
                             QStringLiteral("Anna")),
              QStringLiteral("blau"));
    EXPECT_EQ(GetUserSetting(QStringLiteral("Prefs"), QStringLiteral("Farbe"), dflt),
              QStringLiteral("blau"));
    EXPECT_EQ(GetSavedUsers(), QStringList{QStringLiteral("Anna")});

    App().CurrentNickName = QStringLiteral("Bert");
    // The nickname is looked up at each call: after the change the same call reads Bert's key,
    // which is still empty.
    EXPECT_EQ(GetUserSetting(QStringLiteral("Prefs"), QStringLiteral("Farbe"), dflt), dflt);
    // An empty nickname passed explicitly counts the same as one left out.
    SaveUserSetting(QStringLiteral("Prefs"), QStringLiteral("Farbe"), QStringLiteral("rot"),
                    QString());
    EXPECT_EQ(GetUserSetting(QStringLiteral("Prefs"), QStringLiteral("Farbe"), dflt,
                             QStringLiteral("Anna")),
              QStringLiteral("blau"));
    EXPECT_EQ(GetUserSetting(QStringLiteral("Prefs"), QStringLiteral("Farbe"), dflt,
                             QStringLiteral("Bert")),
              QStringLiteral("rot"));
}

TEST_F(SettingsTest, WithoutAnyNicknameNothingIsStoredForAUser) {
    // The rest depends on there being no current nickname to fall back on.
    ASSERT_TRUE(App().CurrentNickName.isEmpty());
    SaveUserSetting(QStringLiteral("Prefs"), QStringLiteral("Farbe"), QStringLiteral("blau"));
    SaveUserPassword(QString(), password);
    // Also rules out a user key with an empty name, which would be listed here.
    EXPECT_TRUE(GetSavedUsers().isEmpty()) << GetSavedUsers().join(u',').toStdString();
    EXPECT_EQ(GetUserSetting(QStringLiteral("Prefs"), QStringLiteral("Farbe"), dflt), dflt);
    EXPECT_EQ(GetUserPassword(QString(), QStringLiteral("alt")), QStringLiteral("alt"));
}

TEST_F(SettingsTest, NoSavedUsersWithoutAUserKey) {
    EXPECT_TRUE(GetSavedUsers().isEmpty());
    // Creates the store and the program's root but no User key. The check above covers a missing
    // store, the one below a store without users.
    SaveAppSetting(QStringLiteral("Login"), QStringLiteral("Nickname"), QStringLiteral("Anna"));
    EXPECT_TRUE(GetSavedUsers().isEmpty());
}

TEST_F(SettingsTest, PasswordIsStoredOnlyInProtectedForm) {
    // No key exists yet, so the first save below has to create it.
    ASSERT_FALSE(QFile::exists(keyFile()));
    SaveUserPassword(QStringLiteral("Anna"), password);
    // The generic operation protects the password just the same.
    SaveUserSetting(QStringLiteral("Login"), QStringLiteral("Password"), password,
                    QStringLiteral("Bert"));
    App().CurrentNickName = QStringLiteral("Cleo");
    // The third way in: nickname from the program state, section and name in another case. The
    // store ignores case, so the test for the password's name has to ignore it too, or this
    // password would be written in plain form.
    SaveUserSetting(QStringLiteral("login"), QStringLiteral("PASSWORD"), password);

    for (const char* nick : {"Anna", "Bert", "Cleo"}) {
        SCOPED_TRACE(nick);
        EXPECT_EQ(GetUserPassword(QLatin1String(nick)), password);
        EXPECT_EQ(GetUserSetting(QStringLiteral("Login"), QStringLiteral("Password"), dflt,
                                 QLatin1String(nick)),
                  password);
        // Reads past the settings functions to see the text that was really stored.
        const QString stored =
            store().readString(key(QStringLiteral("Software\\Kestrano\\VelmoraQX\\User\\%1\\Login")
                                       .arg(QLatin1String(nick))),
                               QStringLiteral("Password"), dflt);
        EXPECT_TRUE(ProtectedSecret::isProtected(stored)) << stored.toStdString();
    }
    // Searches whole files instead of the value alone, so copies elsewhere in the store or in
    // files beside it are found as well.
    expectNotContained(programFolderBytes(), password);
}

TEST_F(SettingsTest, KeyFileIsMadeOnFirstNeedAndOnlyItsOwnerMayReadIt) {
    EXPECT_EQ(GetUserPassword(QStringLiteral("Anna"), QStringLiteral("alt")),
              QStringLiteral("alt"));
    // Has to come before the first save, which creates the key file.
    EXPECT_FALSE(QFile::exists(keyFile())) << "reading needs no key";

    SaveUserPassword(QStringLiteral("Anna"), password);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(keyFile()).constData(), &st), 0);
    // The mask drops the file type and keeps all permission bits, so the mode must be exactly
    // 0600, with no special bits set.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    const QByteArray key = readBytes(keyFile());
    EXPECT_FALSE(key.isEmpty());

    // The next password uses the same key, so the first one stays readable.
    SaveUserPassword(QStringLiteral("Bert"), QStringLiteral("anderes"));
    // A new key for each save would make Anna's password unreadable, since hers was protected with
    // the first one.
    EXPECT_EQ(readBytes(keyFile()), key);
    EXPECT_EQ(GetUserPassword(QStringLiteral("Anna")), password);
    EXPECT_EQ(GetUserPassword(QStringLiteral("Bert")), QStringLiteral("anderes"));
}

TEST_F(SettingsTest, PlainPasswordOfAnEarlierVersionIsStillRead) {
    // Written directly to the store and therefore unprotected. The getters must hand such a text
    // back as it stands.
    store().writeString(key(QStringLiteral("Software\\Kestrano\\VelmoraQX\\User\\Anna\\Login")),
                        QStringLiteral("Password"), QStringLiteral("alt-äö"));
    EXPECT_EQ(GetUserPassword(QStringLiteral("Anna")), QStringLiteral("alt-äö"));
    EXPECT_EQ(GetUserSetting(QStringLiteral("Login"), QStringLiteral("Password"), dflt,
                             QStringLiteral("Anna")),
              QStringLiteral("alt-äö"));
}

TEST_F(SettingsTest, ReplacingAPlainPasswordLeavesNoTraceOfIt) {
    const QString old = QStringLiteral("UralterKlartext-2002");
    store().writeString(key(QStringLiteral("Software\\Kestrano\\VelmoraQX\\User\\Anna\\Login")),
                        QStringLiteral("Password"), old);
    // Saves the same text again, so the getter must still return it while its plain form has to
    // vanish from the files.
    SaveUserPassword(QStringLiteral("Anna"), old);
    EXPECT_EQ(GetUserPassword(QStringLiteral("Anna")), old);
    // SQLite can leave replaced content in free space of its file or in a journal, so checking the
    // current value alone would not be enough.
    expectNotContained(programFolderBytes(), old);
}

TEST_F(SettingsTest, ProtectedPasswordWithoutItsKeyReadsAsEmpty) {
    SaveUserPassword(QStringLiteral("Anna"), password);
    const QString stored =
        store().readString(key(QStringLiteral("Software\\Kestrano\\VelmoraQX\\User\\Anna\\Login")),
                           QStringLiteral("Password"), dflt);
    ASSERT_TRUE(ProtectedSecret::isProtected(stored));
    // Keeps the real key, from which the wrong ones below are derived.
    const QByteArray key = readBytes(keyFile());

    struct Case {
        const char* name;
        QByteArray keyBytes;  // empty: no key file
    };
    // The second key has the right length but other contents; the last two are one byte too short
    // and one byte too long.
    const Case cases[] = {
        {"missing key file", QByteArray()},
        {"another key", QByteArray(key.size(), '\x5A')},
        {"short key file", key.left(key.size() - 1)},
        {"long key file", key + '\0'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears away the key file of the round before, which the case without a key file depends
        // on.
        QFile::remove(keyFile());
        if (!c.keyBytes.isEmpty()) {
            ASSERT_TRUE(writeBytes(keyFile(), c.keyBytes));
        }
        // Empty and not "alt": the default is for a password that was never stored, while this one
        // exists but cannot be read.
        EXPECT_EQ(GetUserPassword(QStringLiteral("Anna"), QStringLiteral("alt")), QString());
        EXPECT_EQ(GetUserSetting(QStringLiteral("Login"), QStringLiteral("Password"), dflt,
                                 QStringLiteral("Anna")),
                  QString());
    }
}

TEST_F(SettingsTest, DamagedProtectedValueReadsAsEmpty) {
    SaveUserPassword(QStringLiteral("Anna"), password);
    const QStringList k = key(QStringLiteral("Software\\Kestrano\\VelmoraQX\\User\\Anna\\Login"));
    const QString stored = store().readString(k, QStringLiteral("Password"), dflt);
    const QString marker = QLatin1String(ProtectedSecret::kMarker);
    QString flipped = stored;
    // Changes the third character from the end. An "A" becomes "B" and anything else becomes "A",
    // so the result differs from the original in every case.
    flipped[flipped.size() - 3] = flipped.at(flipped.size() - 3) == u'A' ? u'B' : u'A';
    // Four kinds of damage: one changed character, the last four cut off, the marker alone, and
    // the marker followed by text that is no protected password.
    for (const QString& damaged :
         {flipped, stored.left(stored.size() - 4), marker, marker + QStringLiteral("***")}) {
        SCOPED_TRACE(damaged.toStdString());
        // Goes straight into the store; SaveUserPassword would protect the damaged text as if it
        // were a new password.
        store().writeString(k, QStringLiteral("Password"), damaged);
        EXPECT_EQ(GetUserPassword(QStringLiteral("Anna")), QString());
    }
}

TEST_F(SettingsTest, LegacySettingsAreReadFromSectionLogin) {
    const QString legacy = App().LegacySettingsFile;
    EXPECT_EQ(GetLegacySetting(QStringLiteral("Login"), QStringLiteral("Nickname"), dflt), dflt);
    // The same name stands in an earlier section with another value, so a search that ignored
    // sections would give "Falsch". The byte F6 is "ö" in the 8-bit Western encodings and not
    // valid UTF-8 here.
    ASSERT_TRUE(writeBytes(legacy,
                           "[Other]\r\nNickname=Falsch\r\n"
                           "[Login]\r\nNickname=J\xF6rg\r\nPassword=alt\r\n"));
    EXPECT_EQ(GetLegacySetting(QStringLiteral("Login"), QStringLiteral("Nickname"), dflt),
              QStringLiteral("Jörg"));
    EXPECT_EQ(GetLegacySetting(QStringLiteral("Login"), QStringLiteral("Password"), dflt),
              QStringLiteral("alt"));
    EXPECT_EQ(GetLegacySetting(QStringLiteral("Login"), QStringLiteral("Server"), dflt), dflt);
    // Reading old settings copies nothing into the program folder; the legacy file itself lies
    // outside it.
    EXPECT_TRUE(folderEntries(App().ProgramFolder).isEmpty());
}

}  // namespace
