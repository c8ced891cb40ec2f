#pragma once

#include <QString>
#include <QStringList>

// The program's settings: INI files beside the program and the hierarchical store below
// "Software\Kestrano\VelmoraQX\" (a SQLite file in the program folder).

QString ReadIniString(const QString& file, const QString& section, const QString& key,
                      const QString& fallback);
bool WriteIniString(const QString& file, const QString& section, const QString& key,
                    const QString& value);

// section: a key path below the program's root, "\" between names.
QString GetAppSetting(const QString& section, const QString& name, const QString& fallback);
void SaveAppSetting(const QString& section, const QString& name, const QString& value);
// An empty nickname means CurrentNickName. The nickname is one key name whatever it contains;
// when both are empty, reads give the default and writes are ignored.
// The value "Password" of section "Login" is stored only in protected form and read back as
// the password (a plain value of an earlier version as well); one that cannot be opened reads
// as empty.
QString GetUserSetting(const QString& section, const QString& name, const QString& fallback,
                       const QString& nickName = QString());
void SaveUserSetting(const QString& section, const QString& name, const QString& value,
                     const QString& nickName = QString());
QStringList GetSavedUsers();

// The login password of a nickname ("Login" \ "Password" above): stored only in protected
// form; a plain value left by an earlier version is read as well. A password that cannot be
// protected is not stored at all.
QString GetUserPassword(const QString& nickName, const QString& fallback = QString());
void SaveUserPassword(const QString& nickName, const QString& password);

// The older per-user settings area (read only): section "Login" of the user's config file.
QString GetLegacySetting(const QString& section, const QString& name, const QString& fallback);

QString RegistryStorePath();
inline constexpr char kRegistryRoot[] = "Software\\Kestrano\\VelmoraQX";
