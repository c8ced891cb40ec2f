#pragma once

#include "web/httpexchange.h"
#include "web/qxwirecords.h"

#include <QString>

class IPlatformServices;

// Mailbox listings and single mails: the whole exchange, connecting included, within 20
// seconds, and nothing larger than 2 MB is ours.
inline HttpLimits WebInterfaceLimits() {
    return HttpLimits{20000, 20000, 20000, 2 * 1024 * 1024};
}

// Fetches one web-interface page and reads its records. The fetch blocks its caller; window
// events keep running meanwhile, so callers must expect their own objects to change. Made fresh for
// each request: GetWI once, then the values, then dropped. Every failure (no connection, no end,
// too large, not a record body, a record cut short) leaves DataOK false; the caller shows its own
// message.
class clsQXWIClient {
public:
    explicit clsQXWIClient(const HttpLimits& limits = WebInterfaceLimits());

    bool GetWI(const QString& WIURL);

    // iRow counts from 1. 0 or "" outside the table, for an unknown id or the wrong type.
    qint32 GetNumericField(qint16 iRow, qint16 iFieldID) const;
    QString GetStringField(qint16 iRow, qint16 iFieldID) const;

    // Rows and Fields keep the last body's header values until a new header was read.
    qint16 Rows() const { return rows_; }
    qint16 Fields() const { return fields_; }
    bool DataOK() const { return table_.ok(); }

    // How the last fetch's exchange ended; Ok when the page came, even if its records were
    // unusable (table() tells why).
    HttpOutcome lastOutcome() const { return outcome_; }
    const qxwi::Table& table() const { return table_; }

    // Diagnostics: the last result in message boxes, the URL first, then one box per record.
    void DisplayDataInfo(IPlatformServices& services) const;

private:
    HttpLimits limits_;
    QString url_;
    HttpOutcome outcome_ = HttpOutcome::Ok;
    qxwi::Table table_;
    qint16 rows_ = 0;
    qint16 fields_ = 0;
};
