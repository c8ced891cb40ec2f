#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// An address of the form "[http://]host[:port][/path]", split once for every web request the
// program makes itself. Each caller adds its own rules (a required scheme or path, an IPv4
// host).
struct HttpAddress {
    QString host;
    quint16 port = 80;
    QString path;  // from the first "/" after the host, query included; empty when none
    bool hadScheme = false;
};

// nullopt for an empty host, a port that is not a number from 1 to 65535, or blanks or control
// characters in the host or the path, which would change the request itself.
std::optional<HttpAddress> SplitHttpAddress(const QString& url);
