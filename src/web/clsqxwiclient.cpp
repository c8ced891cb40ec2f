/*
 * Fetches a web-interface page and keeps its parsed records for the getters. GetWI splits the URL,
 * runs the blocking exchange and hands the response body to the record reader; the getters then
 * read only the resulting table. DisplayDataInfo shows the same state in message boxes.
 */
#include "web/clsqxwiclient.h"

#include "platform/services.h"
#include "web/webrequest.h"

clsQXWIClient::clsQXWIClient(const HttpLimits& limits) : limits_(limits) {}

bool clsQXWIClient::GetWI(const QString& WIURL) {
    url_ = WIURL;
    QByteArray response;
    WIRequest request;
    if (!ParseWIURL(WIURL, &request)) {
        outcome_ = HttpOutcome::ConnectFailed;
    } else {
        outcome_ = RunHttpExchange(request.host, request.port, WIRequestPieces(request), limits_,
                                   &response);
    }
    // Runs after an unusable URL or a failed exchange too, so the previous table is replaced and
    // DataOK speaks for this fetch.
    table_ = qxwi::read(WIResponseBody(response));
    if (table_.headerRead()) {
        rows_ = table_.rows();
        fields_ = table_.fields();
    }
    return DataOK();
}

qint32 clsQXWIClient::GetNumericField(qint16 iRow, qint16 iFieldID) const {
    return table_.number(iRow, iFieldID);
}

QString clsQXWIClient::GetStringField(qint16 iRow, qint16 iFieldID) const {
    return table_.text(iRow, iFieldID);
}

void clsQXWIClient::DisplayDataInfo(IPlatformServices& services) const {
    const QString crlf = QStringLiteral("\r\n");
    const auto box = [&services](const QString& text) {
        services.messageBox(text, IPlatformServices::Icon::None, IPlatformServices::Buttons::Ok,
                            QStringLiteral("VelmoraQX"));
    };
    box(QStringLiteral("URL: ") + url_);
    box(QString::number(rows_) + QStringLiteral(" Datens\u00e4tze a ") + QString::number(fields_) +
        QStringLiteral(" Feldern"));
    // Records are listed only for a usable table; the counts shown above may still stem from an
    // earlier header.
    if (!table_.ok()) {
        return;
    }
    for (int r = 1; r <= table_.rows(); ++r) {
        QString text = QStringLiteral("Datensatz #") + QString::number(r) + QLatin1Char(':') + crlf;
        for (const qxwi::FieldInfo& f : table_.fieldTable()) {
            QString value;
            // Types 1 to 3 are read as numbers, 4 and 5 as text; for another type the value stays
            // empty.
            if (f.type >= 1 && f.type <= 3) {
                value = QString::number(table_.number(r, f.id));
            } else if (f.type == 4 || f.type == 5) {
                value = table_.text(r, f.id);
            }
            text += QStringLiteral("Feld ") + QString::number(f.id) + QStringLiteral(" (Typ ") +
                    QString::number(f.type) + QStringLiteral("): ") + value + crlf;
        }
        box(text);
    }
}
