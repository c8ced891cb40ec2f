#pragma once

#include "web/httpexchange.h"
#include "web/requestgate.h"
#include "web/zorsearchanswer.h"

#include <QObject>
#include <QPointer>
#include <QString>

// One query to the search service. sendQuery starts the request and returns at once; the
// answer arrives through QueryDone, so a slow or dead service never holds up the chat.
// Each object serves one query on its own connection; with a gate in its endpoint the
// connection waits for its turn.
class clsZorSearch : public QObject, public ZorSearchAnswer {
    Q_OBJECT
public:
    struct Endpoint {
        QString host;       // the search host of the build settings by default
        quint16 port = 80;  // tests point it at their own peer
        HttpLimits limits;
        // Queues the query behind others to the same service; null: it starts at once.
        QPointer<RequestGate> gate;
    };
    static Endpoint DefaultEndpoint();

    explicit clsZorSearch(QObject* parent = nullptr);
    clsZorSearch(const Endpoint& endpoint, QObject* parent = nullptr);

    void sendQuery(const QString& Query);

    // The three pieces of the request for a query, in the order they are sent.
    static QList<QByteArray> RequestPieces(const QString& host, const QString& Query);
    // What follows the first CR LF CR LF of an answer (the status line is not examined).
    static QString AnswerBody(const QByteArray& response);

signals:
    // ok: the answer was read; ContainsData() says the same.
    void QueryDone(bool ok);

private:
    void start(const QString& Query);
    void onFinished(HttpOutcome outcome, const QByteArray& response);

    Endpoint endpoint_;
    QPointer<HttpExchange> exchange_;
};
