#pragma once

#include "web/webrequest.h"

#include <QByteArray>

// One HTTP/1.0 exchange on the calling (user-interface) thread: connect, send the request,
// read until the server closes. Window events keep running while it waits, so callers must
// expect their own objects to change (or go away) before it returns.

struct HttpLimits {
    // The whole exchange, connecting included; a server that never closes ends here.
    int timeoutMs = 20000;
    // Answers are mailbox listings and single mails; anything larger is not ours.
    qsizetype maxBytes = 2 * 1024 * 1024;
};

enum class HttpOutcome { Ok, ConnectFailed, Broken, TimedOut, TooLarge };

// The whole answer, headers included, in `response` when the outcome is Ok; empty otherwise.
HttpOutcome HttpGet(const WIRequest& request, const HttpLimits& limits, QByteArray* response);
