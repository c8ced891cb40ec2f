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

    // The TLS chat port serves the same chat as the plain ones. Its certificate comes from
    // the two files, or is the server's own self-signed one, kept in the data folder.
    quint16 tlsPort = 0;  // 0: not opened
    QString tlsCertFile;
    QString tlsKeyFile;
    bool tlsSelfSigned = false;
    // A peer that has not finished its handshake by then is closed without ever reaching the
    // chat: it would otherwise hold one of the max-clients places for as long as it likes.
    int tlsHandshakeTimeoutMs = 10000;

    int challengeMultiplier = buildsettings::kChallengeMultiplier;
    int challengeMask = buildsettings::kChallengeMask;

    int floodLinesPerSecond = 10;
    int maxClients = 5000;
    int roomCapacity = 500;
    int maxRoomsPerUser = 20;
    int maxFriends = 100;
    qsizetype maxLineLength = 4096;
    qint64 maxPendingOutput = 512 * 1024;  // unsent bytes above which a client counts as behind
    int slowReaderGraceMs = 10000;         // how long a client may stay behind before it is dropped
    qint64 maxQueuedOutput = 8 * 1024 * 1024;  // unsent bytes that drop a client at once
    int maxIgnored = 100;
    qsizetype maxRoomListBytes = 256 * 1024;  // the room list answer is cut to fit
    int loginTimeoutMs = 30000;
    // A logged-in chat client that sends no line at all for this long is gone (the client's
    // keep-alive writes one every 30 s): its login is dropped, so that the nickname is free
    // again for the client's next attempt after a network drop.
    int chatSilenceTimeoutMs = 90000;
    int acceptRetryMs = 500;  // pause of a listener after accept failed (no file handles left)

    // Password hashing runs on its own threads with a bounded queue; wrong passwords are
    // limited per address and per nickname within a sliding window.
    int passwordThreads = 2;
    int maxQueuedPasswordChecks = 32;
    int maxPasswordChecksPerAddress = 2;  // at once
    int maxLoginFailuresPerAddress = 20;
    int maxLoginFailuresPerNick = 10;
    int loginFailureWindowSec = 300;
    int maxRegistrationsPerAddress = 5;
    int registrationWindowSec = 3600;

    // Web side.
    int maxHttpConnections = 256;
    int maxHttpConnectionsPerAddress = 32;
    int httpHeaderTimeoutMs = 10000;  // from connecting to the end of the request head
    int httpBodyTimeoutMs = 30000;    // from the end of the head to the end of the body
    int httpIdleTimeoutMs = 5000;     // without any byte from the client
    qint64 maxHttpHeaderBytes = 16 * 1024;
    qint64 maxHttpBodyBytes = 1024 * 1024;
    int databaseBusyTimeoutMs = 2000;  // how long a write waits for another writer's lock
    int harshKickBanSeconds = 600;
    bool fastPasswordHashing = false;  // cheap hashes, for tests only

    // An update is offered to clients below this number; with 0, a version text alone offers
    // its version to every client.
    int updateVersionNumber = 0;
    QString updateVersionText;
    bool updateServiceActive = true;

    // Rooms that exist even while empty; the first entry is where newcomers are pointed to.
    QStringList permanentRooms = {QStringLiteral("Lobby"), QStringLiteral("Plauderecke"),
                                  QStringLiteral("Hilfe")};
};
