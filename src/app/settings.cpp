#include "app/settings.h"

#include "app/appstate.h"
#include "platform/inifile.h"
#include "platform/protectedsecret.h"
#include "platform/registrystore.h"

#include <QStandardPaths>

namespace {

RegistryStore store() { return RegistryStore(RegistryStorePath()); }

QStringList appKey(const QString& section) {
    return RegistryStore::splitPath(QLatin1String(kRegistryRoot) + QLatin1Char('\\') + section);
}

QStringList userKey(const QString& section, const QString& nickName) {
    const QString nick = nickName.isEmpty() ? App().CurrentNickName : nickName;
    return appKey(QStringLiteral("User")) << nick << RegistryStore::splitPath(section);
}

QString legacyFile() {
    if (!App().LegacySettingsFile.isEmpty()) {
        return App().LegacySettingsFile;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/VelmoraQX/VelmoraQX.ini");
}

}  // namespace

QString RegistryStorePath() { return ProgramFile(QStringLiteral("VelmoraQX.store")); }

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
    return store().readString(userKey(section, nickName), name, fallback);
}

void SaveUserSetting(const QString& section, const QString& name, const QString& value,
                     const QString& nickName) {
    store().writeString(userKey(section, nickName), name, value);
}

QStringList GetSavedUsers() { return store().listSubKeys(appKey(QStringLiteral("User"))); }

QString GetUserPassword(const QString& nickName, const QString& fallback) {
    const QString stored =
        GetUserSetting(QStringLiteral("Login"), QStringLiteral("Password"), fallback, nickName);
    return ProtectedSecret(App().PasswordKeyFile).reveal(stored).value_or(QString());
}

void SaveUserPassword(const QString& nickName, const QString& password) {
    const auto sealed = ProtectedSecret(App().PasswordKeyFile).protect(password);
    if (sealed) {
        SaveUserSetting(QStringLiteral("Login"), QStringLiteral("Password"), *sealed, nickName);
    }
}

QString GetLegacySetting(const QString& section, const QString& name, const QString& fallback) {
    return inifile::read(legacyFile(), section, name, fallback);
}
