#pragma once

#include "web/httpexchange.h"

#include <QString>

// The update check without its window: the request address, the fetch and what an answer
// means. The window (frmUpdate) shows the outcome.

// "http://" + update host + "/velmoraqx/int/update/check.php?vs=...&vi=...&pf=win32&os=..."
// with the version text and the system description percent-encoded.
QString UpdateRequestURL(const QString& host, const QString& versionText, qint32 versionNumber,
                         const QString& osDescription);

// What the update check waits for and takes.
inline HttpLimits UpdateFetchLimits() {
    return HttpLimits{5000, 15000, 0, 64 * 1024};
}

// The body of an HTTP GET of an "http://host[:port]/path" address, empty on any failure
// (no such address, no connection, time-out, an answer over the size cap). Direct connection,
// never from a cache. Blocks its caller; window events keep running meanwhile.
QString FetchUrlText(const QString& url, const HttpLimits& limits = UpdateFetchLimits());

// The request FetchUrlText sends for a path on a host.
QList<QByteArray> FetchRequestPieces(const QString& host, const QString& path);

struct UpdateOutcome {
    enum class Kind { ConnectionFailed, ServiceInactive, NoUpdate, UpdateOffered };
    Kind kind = Kind::ConnectionFailed;
    QString status;     // the status line the window shows
    QString updateURL;  // set only when an update is offered
};

// What the update service's answer says; an empty answer is a failed connection.
UpdateOutcome DecideUpdate(const QString& answer);

// True for an absolute http or https address with a host: what the program hands to the
// desktop's browser from outside answers.
bool IsWebAddress(const QString& target);
