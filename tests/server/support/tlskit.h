#pragma once

#include "tlscert.h"

#include <QSslConfiguration>

// Certificates for tests: authorities of the test's own and the leaves they issue, and the
// TLS configurations of both ends.
namespace tlskit {

// Valid from an hour ago for a year; a leaf for 127.0.0.1, ::1 and localhost unless isCa.
tlscert::Request request(const QString& commonName, const tlscert::Pair* issuer = nullptr,
                         bool isCa = false);
// Make() that must succeed; a failure fails the test and gives an empty pair.
tlscert::Pair made(const tlscert::Request& request);
tlscert::Pair authority(const QString& name = QStringLiteral("Testzentrale"));
tlscert::Pair leaf(const tlscert::Pair& issuer);

// What the server presents: the leaf with its key.
QSslConfiguration serverSide(const tlscert::Pair& leaf);
// A client that trusts `caPem` alone (not the system's authorities) and checks the peer.
QSslConfiguration trusting(const QByteArray& caPem);

}  // namespace tlskit
