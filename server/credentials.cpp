/*
 * Wraps libsodium for password hashing and random values. Hashes are self-describing strings that
 * carry salt and cost, so verifyPassword needs only the stored string and the password, whichever
 * cost was used.
 */
#include "credentials.h"

#include <QByteArray>

#include <sodium.h>

#include <limits>

namespace credentials {

bool initialize() {
    // sodium_init returns 1 when the library is already set up and -1 on failure, so a repeated
    // call also counts as success.
    return sodium_init() >= 0;
}

QString hashPassword(const QString& password, HashCost cost) {
    const QByteArray utf8 = password.toUtf8();
    const bool minimal = cost == HashCost::Minimal;
    const unsigned long long ops =
        minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()), ops,
                          mem) != 0) {
        return QString();
    }
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& hash, const QString& password) {
    const QByteArray stored = hash.toLatin1();
    // A valid hash with its terminating zero fits into crypto_pwhash_STRBYTES, so a text of that
    // length or more cannot be one.
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES) {
        return false;
    }
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

QString newSessionId() {
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex());
}

qint32 newChallengeNumber() {
    for (;;) {
        qint32 value = 0;
        randombytes_buf(&value, sizeof value);
        // Unwanted values are drawn again rather than adjusted, which keeps the others equally
        // likely. The minimum, -2147483648, has no positive counterpart in 32 bits.
        if (value != std::numeric_limits<qint32>::min() && value != 0) {
            return value;
        }
    }
}

}  // namespace credentials
