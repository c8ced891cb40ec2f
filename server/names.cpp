/*
 * Checks nicknames and room names and builds their lookup keys. Both checks admit only characters
 * that Windows-1252 can express; nicknames are further held to letters, digits and a few signs,
 * while room names may contain inner spaces.
 */
#include "names.h"

#include "platform/cp1252.h"

#include <QStringList>

namespace names {
namespace {

// Names the client itself uses for its own windows, or that would pose as the service.
const QStringList& reservedNicknames() {
    static const QStringList reserved = {QStringLiteral("QXDebug"), QStringLiteral("Server"),
                                         QStringLiteral("System"), QStringLiteral("Quorvix"),
                                         QStringLiteral("VelmoraQX")};
    return reserved;
}

bool isNickCharacter(QChar ch) {
    // Comes before the letter test, which accepts letters of any script: é passes both, a Cyrillic
    // ж stops here.
    if (cp1252::fromUnicode(ch) < 0) {
        return false;
    }
    if (ch.isLetterOrNumber()) {
        return true;
    }
    return QStringLiteral("-_.[]{}|^`").contains(ch);
}

bool isControl(QChar ch) {
    return ch.unicode() < 32 || ch.unicode() == 127;
}

}  // namespace

NickVerdict checkNickname(const QString& nick) {
    if (nick.size() < kMinNickLength) {
        return NickVerdict::TooShort;
    }
    if (nick.size() > kMaxNickLength) {
        return NickVerdict::TooLong;
    }
    for (const QChar ch : nick) {
        if (!isNickCharacter(ch)) {
            return NickVerdict::Forbidden;
        }
    }
    for (const QString& reserved : reservedNicknames()) {
        // Letter case is ignored, so "sYsTeM" is refused like "System".
        if (nick.compare(reserved, Qt::CaseInsensitive) == 0) {
            return NickVerdict::Forbidden;
        }
    }
    return NickVerdict::Ok;
}

bool isValidRoomName(const QString& room) {
    // Comparing with the trimmed text refuses white space at either end.
    if (room.isEmpty() || room.size() > kMaxRoomNameLength || room.trimmed() != room) {
        return false;
    }
    for (const QChar ch : room) {
        if (isControl(ch) || ch == QLatin1Char('#') || cp1252::fromUnicode(ch) < 0) {
            return false;
        }
    }
    // Of the reserved nicknames only this one is barred for rooms; a room may be called "Server".
    return room.compare(QStringLiteral("QXDebug"), Qt::CaseInsensitive) != 0;
}

QString key(const QString& name) {
    return name.toLower();
}

}  // namespace names
