#pragma once

#include "chatview.h"
#include "serverconfig.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QString>

#include <optional>

class Store;

struct WebRequest {
    QByteArray method;
    QString path;
    QString host;  // the Host header, used to build absolute links
    QHash<QString, QString> query;
    QHash<QString, QString> form;
    QByteArray rawQuery;

    // A form value wins over a query value of the same name.
    QString param(const QString& key) const { return form.value(key, query.value(key)); }
    bool isPost() const { return method == "POST"; }
};

struct WebReply {
    int status = 200;
    QByteArray contentType = "text/html; charset=utf-8";
    QByteArray body;
};

// The service's web side: HTML pages, the QXWI mail pages, the search and update services.
// Every answer closes its connection, as HTTP/1.0 clients (the mail reader among them) read
// until the server hangs up.
class WebServer : public QAbstractHttpServer {
    Q_OBJECT

public:
    WebServer(const ServerConfig& config, Store* store, ChatView* chat, QObject* parent = nullptr);

    // The port bound (useful with 0), or 0 with `error` set.
    quint16 listenOn(const QHostAddress& address, quint16 port, QString* error = nullptr);

    // Routing without sockets, so pages can be checked directly.
    WebReply respond(const WebRequest& request);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    using Handler = WebReply (WebServer::*)(const WebRequest&);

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
    WebReply optionsPage(const WebRequest& request);
    WebReply infoPage(const WebRequest& request);
    WebReply userListPage(const OnlineUser& viewer, const WebRequest& request);
    WebReply whoisProfilePage(const OnlineUser& viewer, const WebRequest& request);
    WebReply profileEditPage(const OnlineUser& viewer, const WebRequest& request);
    WebReply forumPage(const WebRequest& request);
    WebReply adminPage(const WebRequest& request);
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
    QHash<QString, Handler> routes_;
};
