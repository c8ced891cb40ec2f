#pragma once

#include <QString>
#include <QStringList>

// A hierarchical key/value store in one SQLite file, standing in for the machine-wide registry.
// A key is a list of names; names of keys and values match without regard to case and keep
// the spelling they were created with. Every call opens the file, so nothing is cached and an
// unreadable, unwritable or corrupt file only makes reads return their defaults.
class RegistryStore {
public:
    explicit RegistryStore(QString databasePath);

    // A key path written with "\" between its names, as the program's settings spell them.
    static QStringList splitPath(const QString& path);

    // The string value, cut at its first NUL; fallback when the key or value is missing or the
    // value is not a string.
    QString readString(const QStringList& key, const QString& valueName,
                       const QString& fallback) const;
    // Creates missing keys along the path; failures are ignored.
    void writeString(const QStringList& key, const QString& valueName, const QString& data) const;
    // Stores a value of another type (binary); the program itself writes only strings.
    void writeBinary(const QStringList& key, const QString& valueName,
                     const QByteArray& data) const;
    // Direct sub-key names in a stable order (by name, without regard to case); each cut at
    // 255 characters and at a NUL.
    QStringList listSubKeys(const QStringList& key) const;

    const QString& path() const { return path_; }

private:
    QString path_;
};
