#pragma once

#include <QString>

#include <optional>

// Turns a password into a form that only the same user account can turn back: an authenticated
// secret box under a random key kept in a file that only this account may read (mode 0600).
class ProtectedSecret {
public:
    static constexpr char kMarker[] = "vqxsb1:";

    // keyFilePath empty: the key file in the user's data folder.
    explicit ProtectedSecret(QString keyFilePath = QString());

    static QString defaultKeyFilePath();
    static bool isProtected(const QString& stored);

    // The protected form; nothing when no key could be made or read.
    std::optional<QString> protect(const QString& secret) const;
    // The secret of a protected form; a value without the marker was stored in plain text by an
    // earlier version and is the secret itself. Nothing when the value cannot be opened.
    std::optional<QString> reveal(const QString& stored) const;

    const QString& keyFilePath() const { return keyFilePath_; }

private:
    bool loadKey(unsigned char* key, bool createWhenMissing) const;

    QString keyFilePath_;
};
