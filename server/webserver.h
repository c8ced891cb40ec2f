#pragma once

#include "attemptlimiter.h"
#include "chatview.h"
#include "postbox.h"
#include "serverconfig.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class HttpConnection;
class PasswordWorker;
class QTcpServer;
class Store;
struct HttpRequest;

struct WebRequest {
    QByteArray method;
    QString path;
    QString host;  // the Host header, used to build absolute links
    QHash<QString, QString> query;
    QHash<QString, QString> form;
    QByteArray rawQuery;
    QHostAddress peer;

    // A form value wins over a query value of the same name.
    QString param(const QString& key) const { return form.value(key, query.value(key)); }
    bool isPost() const { return method == "POST"; }
};

struct WebReply {
    int status = 200;
    QByteArray contentType = "text/html; charset=utf-8";
    QByteArray body;

    // Password hashing must not run on the event loop: a page that needs it hands the work
    // over here, and `finish` builds the answer from its result back on the event loop. An
    // invalid result means the work could not be queued (the server is too busy).
    std::function<QVariant()> offload;
    std::function<WebReply(const QVariant&)> finish;
    bool isDeferred() const { return bool(offload); }
};

// The service's web side: HTML pages, the QXWI mail pages, the search and update services.
// Every answer closes its connection, as HTTP/1.0 clients (the mail reader among them) read
// until the server hangs up. Connections are capped in number, overall and per address, and
// each must deliver its request within the configured time-outs.
class WebServer : public QObject {
    Q_OBJECT

public:
    WebServer(const ServerConfig& config, Store* store, ChatView* chat, QObject* parent = nullptr);
    ~WebServer() override;

    // The port bound (useful with 0), or 0 with `error` set.
    quint16 listenOn(const QHostAddress& address, quint16 port, QString* error = nullptr);

    // Routing without sockets, so pages can be checked directly.
    WebReply respond(const WebRequest& request);

    int connectionCount() const { return connections_; }
    int acceptFailures() const { return acceptFailures_; }

private:
    using Handler = WebReply (WebServer::*)(const WebRequest&);

    // webserver.cpp: connections
    void onNewConnection(QTcpServer* listener);
    void onRequest(HttpConnection* conn, const HttpRequest& request);
    void deliver(HttpConnection* conn, const WebReply& reply, bool withBody);
    static std::optional<WebRequest> toWebRequest(const HttpRequest& request);

    void registerRoutes();
    std::optional<OnlineUser> sessionUser(const WebRequest& request, WebReply* refusal) const;
    QString baseUrl(const WebRequest& request) const;
    static WebReply htmlPage(const QString& title, const QString& body, int status = 200);
    static WebReply notFound();

    // webserver.cpp: search, shop and update services
    WebReply searchService(const WebRequest& request);
    WebReply roomPage(const WebRequest& request);
    WebReply userPage(const WebRequest& request);
    WebReply articlePage(const WebRequest& request);
    WebReply shopPage(const WebRequest& request);
    WebReply updateService(const WebRequest& request);
    WebReply downloadPage(const WebRequest& request);

    // webpages.cpp: HTML pages
    WebReply startPage(const WebRequest& request);
    WebReply registerAccount(const WebRequest& request);
    WebReply finishRegistration(const QString& nick, const QString& hash);
    WebReply changePassword(const OnlineUser& user, const WebRequest& request);
    WebReply optionsPageWith(const WebRequest& request, const QString& notice);
    static WebReply registrationRefusal(const QString& problem, int status);
    WebReply optionsPage(const WebRequest& request);
    WebReply infoPage(const WebRequest& request);
    WebReply userListPage(const OnlineUser& viewer, const WebRequest& request);
    WebReply whoisProfilePage(const OnlineUser& viewer, const WebRequest& request);
    WebReply profileEditPage(const OnlineUser& viewer, const WebRequest& request);
    WebReply forumPage(const WebRequest& request);
    WebReply adminPage(const WebRequest& request);
    // Carries out an administrator's form; the notice to show, empty for none.
    QString adminAction(const WebRequest& request, const OnlineUser& viewer);
    WebReply helpPage(const WebRequest& request);
    WebReply adsPage(const WebRequest& request);

    // webmail.cpp: mail pages and the QXWI record pages
    WebReply mailPage(const WebRequest& request);
    WebReply mailSend(const WebRequest& request);
    WebReply mailRead(const WebRequest& request);
    WebReply wiInbox(const WebRequest& request);
    WebReply wiOutbox(const WebRequest& request);
    WebReply wiViewIn(const WebRequest& request);
    WebReply wiViewOut(const WebRequest& request);
    WebReply wiDeleteIn(const WebRequest& request);
    WebReply wiDeleteOut(const WebRequest& request);
    std::optional<OnlineUser> wiUser(const WebRequest& request, WebReply* refusal) const;

    ServerConfig config_;
    Store* store_;
    ChatView* chat_;
    Postbox postbox_;
    PasswordWorker* passwords_;
    AttemptLimiter registrations_;
    QHash<QString, Handler> routes_;
    QHash<QString, int> connectionsByAddress_;
    int connections_ = 0;
    int acceptFailures_ = 0;
};
