#pragma once

#include <QString>
#include <QtGlobal>

// Everything that must come from libsodium: password hashes, session ids, challenge numbers.
namespace credentials {

// Must succeed once before any other call.
bool initialize();

enum class HashCost { Interactive, Minimal };

// A crypto_pwhash string, or an empty string when hashing failed (out of memory).
QString hashPassword(const QString& password, HashCost cost = HashCost::Interactive);
bool verifyPassword(const QString& hash, const QString& password);

// 128 random bits as 32 lower-case hex digits.
QString newSessionId();
// A random number for the login challenge; never the one value whose magnitude overflows.
qint32 newChallengeNumber();

}  // namespace credentials
