/*
 * Keeps the user's own servers and the pinned certificate hashes in the settings store. Servers
 * lie under numbered keys such as Server1Host, with a Count that tells how many to read; loading
 * passes each entry through OwnServerError. Pins have their own section, keyed by host and port,
 * and are untouched when the server list is saved.
 */
#include "app/ownservers.h"

#include "app/settings.h"

namespace {

const QString kSection = QStringLiteral("Servers");
const QString kPins = QStringLiteral("Servers\\Pins");
// More would not fit a drop-down list anyone reads; it also bounds what a hand-edited store
// can make the program load.
constexpr int kMaxServers = 100;

// Lower case makes the pin independent of how the host was typed: "Chat.Example" with port 5000
// becomes "chat.example:5000".
QString pinName(const QString& host, qint32 port) {
    return host.toLower() + QLatin1Char(':') + QString::number(port);
}

}  // namespace

bool OwnServer::operator==(const OwnServer& other) const {
    return caption == other.caption && host == other.host && port == other.port && tls == other.tls;
}

// Entries a hand-edited store spoils (no host, a port out of range) are left out.
QList<OwnServer> LoadOwnServers() {
    QList<OwnServer> servers;
    // Text that is no number counts as 0, and a negative count is raised to 0.
    const int count =
        qBound(0, GetAppSetting(kSection, QStringLiteral("Count"), {}).toInt(), kMaxServers);
    for (int i = 1; i <= count; ++i) {
        const QString prefix = QStringLiteral("Server%1").arg(i);
        OwnServer server;
        server.caption = GetAppSetting(kSection, prefix + QStringLiteral("Caption"), {});
        server.host = GetAppSetting(kSection, prefix + QStringLiteral("Host"), {});
        server.port = GetAppSetting(kSection, prefix + QStringLiteral("Port"), {}).toInt();
        server.tls =
            GetAppSetting(kSection, prefix + QStringLiteral("Tls"), {}) == QLatin1String("True");
        // No taken captions are passed, so entries sharing a caption all load.
        if (OwnServerError(server, {}).isEmpty()) {
            servers << server;
        }
    }
    return servers;
}

void SaveOwnServers(const QList<OwnServer>& servers) {
    const int count = int(qMin<qsizetype>(servers.size(), kMaxServers));
    for (int i = 0; i < count; ++i) {
        const OwnServer& server = servers.at(i);
        const QString prefix = QStringLiteral("Server%1").arg(i + 1);
        SaveAppSetting(kSection, prefix + QStringLiteral("Caption"), server.caption);
        SaveAppSetting(kSection, prefix + QStringLiteral("Host"), server.host);
        SaveAppSetting(kSection, prefix + QStringLiteral("Port"), QString::number(server.port));
        SaveAppSetting(kSection, prefix + QStringLiteral("Tls"),
                       server.tls ? QStringLiteral("True") : QStringLiteral("False"));
    }
    // When the list shrinks from 5 to 3, the keys of Server4 and Server5 stay in the store, and
    // only this smaller count keeps them from being read.
    SaveAppSetting(kSection, QStringLiteral("Count"), QString::number(count));
}

// Returns the message for the first failed check, or an empty text for a valid entry. Trimming
// serves the checks only and does not change the record. A caller editing an existing entry must
// leave its own caption out of takenCaptions, or it is reported as taken.
QString OwnServerError(const OwnServer& server, const QStringList& takenCaptions) {
    if (server.caption.trimmed().isEmpty()) {
        return QStringLiteral("Bitte eine Bezeichnung für den Server eingeben.");
    }
    if (takenCaptions.contains(server.caption.trimmed(), Qt::CaseInsensitive)) {
        return QStringLiteral("Ein Server mit der Bezeichnung \"%1\" ist bereits eingetragen.")
            .arg(server.caption.trimmed());
    }
    const QString host = server.host.trimmed();
    if (host.isEmpty()) {
        return QStringLiteral("Bitte den Hostnamen oder die Adresse des Servers eingeben.");
    }
    if (host.contains(QLatin1Char(' ')) || host.contains(QLatin1Char('/'))) {
        return QStringLiteral("\"%1\" ist kein Hostname und keine Adresse.").arg(host);
    }
    if (server.port < 1 || server.port > 65535) {
        return QStringLiteral("Der Port muss eine Zahl von 1 bis 65535 sein.");
    }
    return QString();
}

QByteArray PinnedCertificate(const QString& host, qint32 port) {
    // An empty result means that nothing is pinned, which is also how a forgotten pin reads back.
    return QByteArray::fromHex(GetAppSetting(kPins, pinName(host, port), {}).toLatin1());
}

void PinCertificate(const QString& host, qint32 port, const QByteArray& sha256) {
    SaveAppSetting(kPins, pinName(host, port), QString::fromLatin1(sha256.toHex()));
}

void ForgetPinnedCertificate(const QString& host, qint32 port) {
    // The pin is overwritten with empty text; its key is not removed.
    SaveAppSetting(kPins, pinName(host, port), QString());
}
