#pragma once

#include "buildsettings.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

// Everything an operator or a test may change about one server instance.
struct ServerConfig {
    QHostAddress bindAddress = QHostAddress::LocalHost;
    quint16 chatPort = 43985;
    quint16 extraChatPort = 666;  // 0: not opened
    quint16 httpPort = 80;        // 0: not opened
    quint16 httpAltPort = 8080;
    QString dataDir;

    int challengeMultiplier = buildsettings::kChallengeMultiplier;
    int challengeMask = buildsettings::kChallengeMask;

    int floodLinesPerSecond = 10;
    int maxClients = 5000;
    int roomCapacity = 500;
    int maxRoomsPerUser = 20;
    int maxFriends = 100;
    qsizetype maxLineLength = 4096;
    qint64 maxPendingOutput = 512 * 1024;  // bytes a client may leave unread before it is dropped
    int loginTimeoutMs = 30000;
    int harshKickBanSeconds = 600;
    bool fastPasswordHashing = false;  // cheap hashes, for tests only

    int updateVersionNumber = 0;  // an update is offered to clients below this number
    QString updateVersionText;
    bool updateServiceActive = true;

    // Rooms that exist even while empty; the first entry is where newcomers are pointed to.
    QStringList permanentRooms = {QStringLiteral("Lobby"), QStringLiteral("Plauderecke"),
                                  QStringLiteral("Hilfe")};
};
