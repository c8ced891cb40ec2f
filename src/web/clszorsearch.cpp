/*
 * Runs a search query over HTTP without blocking and reports its end through QueryDone. sendQuery
 * drops earlier state and has start called, at once or when the gate gives the turn; onFinished
 * tells the gate, cuts the body from the response and has it parsed.
 */
#include "web/clszorsearch.h"

#include "buildsettings.h"
#include "platform/cp1252.h"
#include "web/tagtext.h"

clsZorSearch::Endpoint clsZorSearch::DefaultEndpoint() {
    Endpoint endpoint;
    endpoint.host = QString::fromLatin1(buildsettings::kSearchHost);
    return endpoint;
}

clsZorSearch::clsZorSearch(QObject* parent) : clsZorSearch(DefaultEndpoint(), parent) {}

clsZorSearch::clsZorSearch(const Endpoint& endpoint, QObject* parent)
    : QObject(parent), endpoint_(endpoint) {}

QList<QByteArray> clsZorSearch::RequestPieces(const QString& host, const QString& Query) {
    // The request target is the absolute address; the query is percent-encoded, so nothing
    // in it can end the request line.
    return {
        cp1252::encode(QStringLiteral("GET http://") + host +
                       QStringLiteral("/search/zorsearch.php?q=") + URLEncode(Query) +
                       QStringLiteral(" HTTP/1.0\r\n")),
        cp1252::encode(QStringLiteral("Host: ") + host + QStringLiteral("\r\n")),
        QByteArray("\r\n\r\n"),
    };
}

QString clsZorSearch::AnswerBody(const QByteArray& response) {
    const qsizetype end = response.indexOf("\r\n\r\n");
    // For "HTTP/1.0 200 OK", CR LF CR LF and "abc", end is 15 and the body starts at 19; without a
    // blank line the result is a null string.
    return end < 0 ? QString() : cp1252::decode(QByteArrayView(response).sliced(end + 4));
}

void clsZorSearch::sendQuery(const QString& Query) {
    clear();
    // Deleting the old exchange also ends its connection to onFinished; with no exchange the
    // pointer is null and nothing happens.
    delete exchange_.data();
    if (endpoint_.gate) {
        endpoint_.gate->enqueue(this, [this, Query] { start(Query); });
    } else {
        start(Query);
    }
}

void clsZorSearch::start(const QString& Query) {
    exchange_ = new HttpExchange(endpoint_.limits, this);
    // Connected before the start, so that even an immediate finish is heard.
    connect(exchange_.data(), &HttpExchange::finished, this, &clsZorSearch::onFinished);
    exchange_->start(endpoint_.host, endpoint_.port, RequestPieces(endpoint_.host, Query));
}

void clsZorSearch::onFinished(HttpOutcome outcome, const QByteArray& response) {
    if (exchange_) {
        // This slot is called from the exchange's own signal, so the exchange must outlive the
        // call.
        exchange_->deleteLater();
    }
    if (endpoint_.gate) {
        endpoint_.gate->finished(this);
    }
    const bool ok = outcome == HttpOutcome::Ok && ParseAnswer(AnswerBody(response));
    emit QueryDone(ok);
}
