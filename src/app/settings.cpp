/*
 * Routes settings to two back ends: flat INI files through inifile, and the hierarchical store
 * through a RegistryStore built for each call. Values of a user lie below "User" and the nickname;
 * GetUserSetting and SaveUserSetting first settle which nickname is meant, then send the login
 * password through ProtectedSecret and other values straight to the store. The password helpers
 * only wrap these two, so the protection sits in one place. App() supplies the current nickname
 * and the key file, so both must be set before user values are used.
 */
#include "app/settings.h"

#include "app/appstate.h"
#include "platform/inifile.h"
#include "platform/protectedsecret.h"
#include "platform/registrystore.h"

#include <QStandardPaths>

namespace {

RegistryStore store() {
    return RegistryStore(RegistryStorePath());
}

QStringList appKey(const QString& section) {
    return RegistryStore::splitPath(QLatin1String(kRegistryRoot) + QLatin1Char('\\') + section);
}

QString effectiveNick(const QString& nickName) {
    return nickName.isEmpty() ? App().CurrentNickName : nickName;
}

// The nickname is appended as one list element and never split, unlike the section. Nickname "a\b"
// with section "Login" therefore ends in "User", "a\b", "Login" and cannot reach into another
// user's keys.
QStringList userKey(const QString& section, const QString& nick) {
    return appKey(QStringLiteral("User")) << nick << RegistryStore::splitPath(section);
}

// The login password of a user ("Login" \ "Password") never reaches the store as plain text.
bool isPasswordValue(const QString& section, const QString& name) {
    // Case is ignored, so "login" and "PASSWORD" are protected too. The path must be exactly one
    // name long: "Password" in a deeper section is stored as an ordinary value.
    const QStringList path = RegistryStore::splitPath(section);
    return path.size() == 1 &&
           path.first().compare(QLatin1String("Login"), Qt::CaseInsensitive) == 0 &&
           name.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0;
}

QString legacyFile() {
    if (!App().LegacySettingsFile.isEmpty()) {
        return App().LegacySettingsFile;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/VelmoraQX/VelmoraQX.ini");
}

}  // namespace

QString RegistryStorePath() {
    return ProgramFile(QStringLiteral("VelmoraQX.store"));
}

QString ReadIniString(const QString& file, const QString& section, const QString& key,
                      const QString& fallback) {
    return inifile::read(file, section, key, fallback);
}

bool WriteIniString(const QString& file, const QString& section, const QString& key,
                    const QString& value) {
    return inifile::write(file, section, key, value);
}

QString GetAppSetting(const QString& section, const QString& name, const QString& fallback) {
    return store().readString(appKey(section), name, fallback);
}

void SaveAppSetting(const QString& section, const QString& name, const QString& value) {
    store().writeString(appKey(section), name, value);
}

QString GetUserSetting(const QString& section, const QString& name, const QString& fallback,
                       const QString& nickName) {
    // Without any nickname there is no user key: an empty name is no user of the saved list.
    const QString nick = effectiveNick(nickName);
    // For the password the fallback takes the same way as a stored value and also goes through
    // reveal() below.
    const QString stored =
        nick.isEmpty() ? fallback : store().readString(userKey(section, nick), name, fallback);
    if (!isPasswordValue(section, name)) {
        return stored;
    }
    // A value that cannot be revealed becomes an empty string, not the fallback.
    return ProtectedSecret(App().PasswordKeyFile).reveal(stored).value_or(QString());
}

void SaveUserSetting(const QString& section, const QString& name, const QString& value,
                     const QString& nickName) {
    const QString nick = effectiveNick(nickName);
    if (nick.isEmpty()) {
        return;
    }
    if (!isPasswordValue(section, name)) {
        store().writeString(userKey(section, nick), name, value);
        return;
    }
    // If protect() gives no result, nothing is written, since plain text must not be the way out.
    // A value already in the store then stays as it was.
    const auto sealed = ProtectedSecret(App().PasswordKeyFile).protect(value);
    if (sealed) {
        store().writeString(userKey(section, nick), name, *sealed);
    }
}

// No separate user list is kept: the names are the child keys on the level where userKey() puts
// the nickname.
QStringList GetSavedUsers() {
    return store().listSubKeys(appKey(QStringLiteral("User")));
}

QString GetUserPassword(const QString& nickName, const QString& fallback) {
    return GetUserSetting(QStringLiteral("Login"), QStringLiteral("Password"), fallback, nickName);
}

void SaveUserPassword(const QString& nickName, const QString& password) {
    SaveUserSetting(QStringLiteral("Login"), QStringLiteral("Password"), password, nickName);
}

QString GetLegacySetting(const QString& section, const QString& name, const QString& fallback) {
    return inifile::read(legacyFile(), section, name, fallback);
}
