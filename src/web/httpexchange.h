#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class QTcpSocket;

enum class HttpOutcome { Ok, ConnectFailed, Broken, TimedOut, TooLarge };

// What one exchange waits for and takes. Each kind of request has its own figures: the search
// service these defaults, the web interface WebInterfaceLimits(), the update check
// UpdateFetchLimits().
struct HttpLimits {
    int connectTimeoutMs = 5000;
    // From the connection to the server's close; a server that never closes ends here.
    int answerTimeoutMs = 15000;
    // The whole exchange, connecting included; 0 for no bound beyond the two above.
    int totalTimeoutMs = 0;
    qsizetype maxBytes = 128 * 1024;
};

// One HTTP/1.0 exchange that does not hold up its caller: connect, send the request pieces
// (each as one write), collect the answer until the server closes, then report once through
// finished(). Deleting the object abandons the exchange without a report.
class HttpExchange : public QObject {
    Q_OBJECT
public:
    explicit HttpExchange(const HttpLimits& limits, QObject* parent = nullptr);
    ~HttpExchange() override;

    // host: an address or a host name of our build settings.
    void start(const QString& host, quint16 port, const QList<QByteArray>& pieces);

signals:
    // response: everything received, headers included; empty unless outcome is Ok.
    void finished(HttpOutcome outcome, const QByteArray& response);

private:
    void onConnected();
    void take();
    void finish(HttpOutcome outcome);
    int bounded(int timeoutMs) const;

    HttpLimits limits_;
    QElapsedTimer started_;
    QTcpSocket* socket_;
    QTimer timer_;
    QList<QByteArray> pieces_;
    QByteArray received_;
    bool connected_ = false;
    bool done_ = false;
};

// The whole answer of a blocking exchange, for callers that must wait: window events keep
// running meanwhile.
HttpOutcome RunHttpExchange(const QString& host, quint16 port, const QList<QByteArray>& pieces,
                            const HttpLimits& limits, QByteArray* response);
