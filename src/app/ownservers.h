#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Chat servers the user adds beside the fixed entries of the login window, kept for the whole
// program (every nickname sees them) in the settings store, with the certificates the user
// chose to trust for good.
struct OwnServer {
    QString caption;
    QString host;
    qint32 port = 0;
    bool tls = false;
    bool operator==(const OwnServer& other) const;
};

QList<OwnServer> LoadOwnServers();
void SaveOwnServers(const QList<OwnServer>& servers);

// Why the entry cannot be stored, in German for the user; empty when it can. `takenCaptions`
// are the captions already in the login window's list (the fixed ones and the other own
// entries): two entries with one caption could not be told apart there.
QString OwnServerError(const OwnServer& server, const QStringList& takenCaptions);

// The SHA-256 digest of the certificate the user accepted for good at host:port ("Immer
// annehmen"); empty when none is pinned.
QByteArray PinnedCertificate(const QString& host, qint32 port);
void PinCertificate(const QString& host, qint32 port, const QByteArray& sha256);
void ForgetPinnedCertificate(const QString& host, qint32 port);
