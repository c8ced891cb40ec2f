/*
 * Encrypts a text with libsodium's secret box and decrypts it again, under a random key kept in a
 * file. Both directions get the key through loadKey, which reads the file or, when protecting,
 * creates it on first use. The stored text is the marker followed by the Base64 form of nonce,
 * authentication tag and ciphertext, so revealing needs only that text and the key file.
 */
#include "platform/protectedsecret.h"

#include <sodium.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool sodiumReady() {
    // sodium_init returns 1 when the library is already initialised, so only a negative value is a
    // failure. The static keeps the first result, a failure included.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool readExactly(int fd, unsigned char* buffer, size_t size) {
    size_t done = 0;
    // read may deliver fewer bytes than asked for, so the loop runs until the buffer is full; an
    // end of file before that means the file is too short.
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, size - done);
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    unsigned char extra = 0;
    return ::read(fd, &extra, 1) == 0;  // a key file of another size is not ours
}

bool writeAll(int fd, const unsigned char* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, buffer + done, size - done);
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // Success includes fsync: a value protected under a key that never reached the disk could not
    // be opened again.
    return ::fsync(fd) == 0;
}

}  // namespace

ProtectedSecret::ProtectedSecret(QString keyFilePath)
    : keyFilePath_(keyFilePath.isEmpty() ? defaultKeyFilePath() : std::move(keyFilePath)) {}

QString ProtectedSecret::defaultKeyFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/VelmoraQX/password.key");
}

bool ProtectedSecret::isProtected(const QString& stored) {
    return stored.startsWith(QLatin1String(kMarker));
}

bool ProtectedSecret::loadKey(unsigned char* key, bool createWhenMissing) const {
    const QByteArray path = QFile::encodeName(keyFilePath_);
    int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        const bool ok = readExactly(fd, key, crypto_secretbox_KEYBYTES);
        ::close(fd);
        // A file of the wrong size is reported, not replaced: a new key would make values
        // protected under the old one unreadable.
        return ok;
    }
    if (!createWhenMissing) {
        return false;
    }
    const QString dir = QFileInfo(keyFilePath_).absolutePath();
    if (!QDir().mkpath(dir)) {
        return false;
    }
    ::chmod(QFile::encodeName(dir).constData(), 0700);
    // O_EXCL lets only one instance create the file. The one that loses gets EEXIST and reads the
    // winner's key; passing false there keeps the recursion to one level.
    fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        // Another instance may have made the key a moment ago.
        return errno == EEXIST && loadKey(key, false);
    }
    randombytes_buf(key, crypto_secretbox_KEYBYTES);
    const bool ok = writeAll(fd, key, crypto_secretbox_KEYBYTES);
    ::close(fd);
    // A partly written key would fail the size check on each later load and block the creation of
    // a new one.
    if (!ok) {
        ::unlink(path.constData());
    }
    return ok;
}

std::optional<QString> ProtectedSecret::protect(const QString& secret) const {
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!sodiumReady() || !loadKey(key, true)) {
        return std::nullopt;
    }
    const QByteArray plain = secret.toUtf8();
    // An 8-byte password takes 24 nonce, 16 tag and 8 cipher bytes, 48 in all, which become 64
    // Base64 characters after the marker.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(),
                   Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    // A nonce must not repeat under the same key, so each call draws a new one; the same password
    // therefore gives a different text each time.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), nonce, key);
    sodium_memzero(key, sizeof key);
    return QLatin1String(kMarker) + QString::fromLatin1(box.toBase64());
}

std::optional<QString> ProtectedSecret::reveal(const QString& stored) const {
    if (!isProtected(stored)) {
        return stored;
    }
    // sizeof counts the marker's terminating zero, hence the minus one.
    const QByteArray box =
        QByteArray::fromBase64(stored.mid(static_cast<qsizetype>(sizeof kMarker) - 1).toLatin1());
    // An empty secret still gives nonce plus tag; anything shorter would make the size of the
    // plain text below negative.
    if (box.size() <
        static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)) {
        return std::nullopt;
    }
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!sodiumReady() || !loadKey(key, false)) {
        return std::nullopt;
    }
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    const qsizetype cipherSize = box.size() - crypto_secretbox_NONCEBYTES;
    QByteArray plain(cipherSize - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    const int rc = crypto_secretbox_open_easy(
        reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
        static_cast<unsigned long long>(cipherSize), nonce, key);
    sodium_memzero(key, sizeof key);
    // The tag did not match: the text was changed or damaged, or it was made under another key.
    if (rc != 0) {
        return std::nullopt;
    }
    return QString::fromUtf8(plain);
}
