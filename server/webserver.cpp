/*
 * Accepts connections, turns each parsed request into a reply and sends it back. A socket is
 * counted and wrapped in onNewConnection, its request is checked in onRequest and normalised by
 * toWebRequest, respond picks a handler from the route table, and deliver writes the result.
 * Handlers never touch the socket: they return a WebReply that is either complete or carries slow
 * work, which deliver passes to the password worker before sending what finish makes of the
 * result. The chat view, the configuration and the connection counters are shared by these steps.
 * The route table must be filled before the first request, which the constructor sees to.
 */
#include "webserver.h"

#include "buildsettings.h"
#include "html.h"
#include "httpconnection.h"
#include "listener.h"
#include "passwordworker.h"
#include "search.h"
#include "store.h"

#include "platform/cp1252.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace {
// Replies with this type have to go through cp1252::encode, so that the bytes agree with the
// charset named here.
const QByteArray kTagTextType = "text/plain; charset=windows-1252";
// Methods this server knows but does not serve; anything else is not implemented at all.
const QList<QByteArray> kRefusedMethods = {"PUT", "DELETE", "OPTIONS", "PATCH", "TRACE", "CONNECT"};
// Sent with a 405 answer; keep it in step with the methods onRequest lets through.
const HttpHeaders kAllowHeader = {{"Allow", "GET, HEAD, POST"}};
}  // namespace

// The configuration is copied, while the store and the chat view are kept as plain pointers and
// must outlive the server.
WebServer::WebServer(const ServerConfig& config, Store* store, ChatView* chat, QObject* parent)
    : QObject(parent),
      config_(config),
      store_(store),
      chat_(chat),
      postbox_(store),
      // Registrations and password changes are rare; one thread keeps them from crowding out
      // the chat's password checks.
      passwords_(new PasswordWorker(1, config.maxQueuedPasswordChecks, this)),
      registrations_(config.maxRegistrationsPerAddress, config.registrationWindowSec) {
    registerRoutes();
}

WebServer::~WebServer() = default;

void WebServer::registerRoutes() {
    // Keys are whole, case-sensitive paths without the query. A key ending in a slash also serves
    // the path without it, through the fallback in respond(). Paths with a variable part, such as
    // articles, can't be listed here and are matched by prefix there.
    routes_ = {
        {QStringLiteral("/"), &WebServer::startPage},
        {QStringLiteral("/login/register.php"), &WebServer::registerAccount},
        {QStringLiteral("/login/index.php"), &WebServer::optionsPage},
        {QStringLiteral("/info/index.php"), &WebServer::infoPage},
        {QStringLiteral("/foren/"), &WebServer::forumPage},
        {QStringLiteral("/admin/sidlogin.php"), &WebServer::adminPage},
        {QStringLiteral("/hilfe/"), &WebServer::helpPage},
        {QStringLiteral("/Adds/qxindex.php"), &WebServer::adsPage},
        {QStringLiteral("/mail/"), &WebServer::mailPage},
        {QStringLiteral("/mails/"), &WebServer::mailPage},
        {QStringLiteral("/mail/send.php"), &WebServer::mailSend},
        {QStringLiteral("/mail/read.php"), &WebServer::mailRead},
        {QStringLiteral("/mail/wiinbox.php"), &WebServer::wiInbox},
        {QStringLiteral("/mail/wioutbox.php"), &WebServer::wiOutbox},
        {QStringLiteral("/mail/wiviewin.php"), &WebServer::wiViewIn},
        {QStringLiteral("/mail/wiviewout.php"), &WebServer::wiViewOut},
        {QStringLiteral("/mail/widelin.php"), &WebServer::wiDeleteIn},
        {QStringLiteral("/mail/widelout.php"), &WebServer::wiDeleteOut},
        {QStringLiteral("/search/zorsearch.php"), &WebServer::searchService},
        {QStringLiteral("/search/raum.php"), &WebServer::roomPage},
        {QStringLiteral("/search/benutzer.php"), &WebServer::userPage},
        {QStringLiteral("/shop/"), &WebServer::shopPage},
        {QStringLiteral("/velmoraqx/int/update/check.php"), &WebServer::updateService},
        {QStringLiteral("/velmoraqx/download/"), &WebServer::downloadPage},
    };
}

// Each call creates its own listener, so several addresses can be served at once; all of them
// share the connection counters and the caps.
quint16 WebServer::listenOn(const QHostAddress& address, quint16 port, QString* error) {
    auto* tcp = new Listener(
        config_.acceptRetryMs, [this] { ++acceptFailures_; }, this);
    if (!tcp->open(address, port)) {
        // The message belongs to the listener, so it has to be copied out before the delete below.
        if (error != nullptr) {
            *error = tcp->errorString();
        }
        delete tcp;
        return 0;
    }
    connect(tcp, &QTcpServer::newConnection, this, [this, tcp] { onNewConnection(tcp); });
    // Asked of the socket rather than taken from the argument, because port 0 lets the system
    // choose one.
    return tcp->serverPort();
}

void WebServer::onNewConnection(QTcpServer* listener) {
    HttpConnection::Limits limits;
    limits.maxHeaderBytes = config_.maxHttpHeaderBytes;
    limits.maxBodyBytes = config_.maxHttpBodyBytes;
    limits.headerTimeoutMs = config_.httpHeaderTimeoutMs;
    limits.bodyTimeoutMs = config_.httpBodyTimeoutMs;
    limits.idleTimeoutMs = config_.httpIdleTimeoutMs;
    // One newConnection signal can stand for several waiting sockets, so the queue is drained
    // until it returns null.
    while (QTcpSocket* socket = listener->nextPendingConnection()) {
        auto* conn = new HttpConnection(socket, limits, this);
        const QString address = conn->peerAddress().toString();
        // The new connection is counted before the caps are tested, so a cap of 100 admits the
        // 100th and refuses the 101st. The per-address entry starts at 0 when the address is new.
        ++connections_;
        const int fromAddress = ++connectionsByAddress_[address];
        // Connected before the caps are tested, so that refused connections are counted down as
        // well. The counts stay right only if finished arrives once per connection. The address is
        // captured as text so that the same key is counted down that was counted up.
        connect(conn, &HttpConnection::finished, this, [this, conn, address] {
            --connections_;
            // Dropping the entry at zero keeps the table no larger than the number of addresses
            // with an open connection.
            if (--connectionsByAddress_[address] <= 0) {
                connectionsByAddress_.remove(address);
            }
            // The connection is still emitting its signal here, so it must not be deleted on the
            // spot.
            conn->deleteLater();
        });
        // A refused connection gets its 503 and skips the requestReady hookup below, so nothing it
        // sends reaches onRequest.
        if (connections_ > config_.maxHttpConnections ||
            fromAddress > config_.maxHttpConnectionsPerAddress) {
            conn->respondWithError(503);
            continue;
        }
        connect(conn, &HttpConnection::requestReady, this,
                [this, conn](const HttpRequest& request) { onRequest(conn, request); });
    }
}

std::optional<WebRequest> WebServer::toWebRequest(const HttpRequest& request) {
    const QUrl url = QUrl::fromEncoded(request.target);
    if (!url.isValid() || (url.isRelative() && !request.target.startsWith('/'))) {
        return std::nullopt;
    }
    WebRequest req;
    // HEAD is treated as GET, so handlers see just two methods and do the same work for both;
    // onRequest keeps the real method to decide whether the body is sent.
    req.method = request.method == "POST" ? "POST" : "GET";
    req.path = url.path().isEmpty() ? QStringLiteral("/") : url.path();
    req.host = QString::fromLatin1(request.header("Host"));
    // Kept percent-encoded, so that an encoded "&" inside a value isn't taken for a separator when
    // the form is split.
    req.rawQuery = url.query(QUrl::FullyEncoded).toLatin1();
    req.query = html::parseForm(req.rawQuery);
    req.peer = request.peer;
    if (req.isPost()) {
        req.form = html::parseForm(request.body);
    }
    return req;
}

// The method is checked before the target is parsed, so a refused method gets 405 or 501 even when
// its target is malformed.
void WebServer::onRequest(HttpConnection* conn, const HttpRequest& request) {
    const QByteArray& method = request.method;
    if (method != "GET" && method != "HEAD" && method != "POST") {
        const bool known = kRefusedMethods.contains(method);
        conn->respond(known ? 405 : 501, "text/plain; charset=utf-8",
                      known ? "405 Method Not Allowed\n" : "501 Not Implemented\n", true,
                      known ? kAllowHeader : HttpHeaders());
        return;
    }
    const std::optional<WebRequest> req = toWebRequest(request);
    if (!req) {
        conn->respondWithError(400);
        return;
    }
    deliver(conn, respond(*req), method != "HEAD");
}

// Sends a complete reply at once; a deferred one is queued and comes back through this method with
// the reply that finish built.
void WebServer::deliver(HttpConnection* conn, const WebReply& reply, bool withBody) {
    // Only offload is tested, so a page that sets it must set finish too: calling an empty
    // std::function throws.
    if (!reply.isDeferred()) {
        conn->respond(reply.status, reply.contentType, reply.body, withBody);
        return;
    }
    // The work is finished even when the asker has gone meanwhile: what was submitted (a new
    // account) is stored either way.
    QPointer<HttpConnection> guard(conn);
    // The reply may be gone by the time the result arrives, so finish and withBody are copied into
    // the callback.
    const bool queued = passwords_->submit(
        nullptr, reply.offload,
        [this, guard, finish = reply.finish, withBody](const QVariant& result, bool) {
            const WebReply done = finish(result);
            if (!guard.isNull()) {
                deliver(guard.data(), done, withBody);
            }
        });
    // For an empty result finish must return a complete reply. Another deferred one would be
    // submitted again straight away and could recurse for as long as the queue is full.
    if (!queued) {
        // Too much waiting already: the page says so, from an empty result.
        deliver(conn, reply.finish(QVariant()), withBody);
    }
}

// Tries exact routes first, then the prefixes, then the path with a slash added. The reply may be
// deferred, so a direct caller has to check isDeferred() before reading the body.
WebReply WebServer::respond(const WebRequest& request) {
    const auto it = routes_.constFind(request.path);
    if (it != routes_.constEnd()) {
        return (this->*(it.value()))(request);
    }
    if (request.path.startsWith(QLatin1String("/wiki/"))) {
        return articlePage(request);
    }
    if (request.path.startsWith(QLatin1String("/exec/obidos/ASIN/"))) {
        return shopPage(request);
    }
    // Directory pages are also reached without their trailing slash.
    if (!request.path.endsWith(QLatin1Char('/')) &&
        routes_.contains(request.path + QLatin1Char('/'))) {
        // The longer path is known to be in the table, so the second call ends at its first
        // lookup: "/foren" becomes "/foren/". Serving it directly instead of redirecting keeps the
        // method, query and form intact.
        WebRequest withSlash = request;
        withSlash.path += QLatin1Char('/');
        return respond(withSlash);
    }
    return notFound();
}

// On failure returns nothing and fills in refusal, which must not be null: 401 if no session was
// named, 403 if the chat doesn't know it. On success refusal is left untouched.
std::optional<OnlineUser> WebServer::sessionUser(const WebRequest& request,
                                                 WebReply* refusal) const {
    const QString sessionId = request.param(QStringLiteral("SessionID"));
    if (sessionId.isEmpty()) {
        *refusal = htmlPage(QStringLiteral("Keine Sitzung"),
                            QStringLiteral("<p class=\"hinweis\">Diese Seite ist nur mit einer "
                                           "g\u00fcltigen Sitzung erreichbar. Bitte melden Sie "
                                           "sich im Chat an.</p>"),
                            401);
        return std::nullopt;
    }
    std::optional<OnlineUser> user = chat_->userForSession(sessionId);
    if (!user) {
        *refusal = htmlPage(QStringLiteral("Ung\u00fcltige Sitzung"),
                            QStringLiteral("<p class=\"hinweis\">Die Sitzung ist abgelaufen oder "
                                           "geh\u00f6rt nicht zu Ihnen.</p>"),
                            403);
    }
    return user;
}

// The Host header comes from the client and ends up in links, so it is used only if it looks like
// a plain name with an optional port. "localhost:8080" passes; an empty value, "a/b" or a
// bracketed IPv6 address falls back to the built-in host.
QString WebServer::baseUrl(const WebRequest& request) const {
    static const QRegularExpression plainHost(QStringLiteral("^[A-Za-z0-9.\\-]+(:[0-9]{1,5})?$"));
    const QString host = plainHost.match(request.host).hasMatch()
                             ? request.host
                             : QString::fromLatin1(buildsettings::kWebHost);
    return QStringLiteral("http://") + host;
}

// The body is taken as finished markup, so values from users or data must be escaped before they
// are put into it. The content type stays at the UTF-8 default.
WebReply WebServer::htmlPage(const QString& title, const QString& body, int status) {
    WebReply reply;
    reply.status = status;
    reply.body = html::page(title, body);
    return reply;
}

WebReply WebServer::notFound() {
    return htmlPage(QStringLiteral("Seite nicht gefunden"),
                    QStringLiteral("<p>Diese Seite gibt es hier nicht.</p>"), 404);
}

// Web hits are listed in a fixed order: articles, then rooms, then users who are online. Shop hits
// are passed on as a separate list.
WebReply WebServer::searchService(const WebRequest& request) {
    const QString query = request.query.value(QStringLiteral("q"));
    const QString base = baseUrl(request);
    QList<search::WebHit> web = search::articleHits(query, base);
    for (const RoomSummary& room : chat_->visibleRooms()) {
        if (search::matches(query, {room.name, room.topic})) {
            // Both values go into one arg() call, which replaces the markers in a single pass; a
            // "%2" inside a room name is therefore left alone. The name is encoded in the link
            // because it may contain spaces or "&".
            web << search::WebHit{
                QStringLiteral("Raum %1: %2").arg(room.name, room.topic),
                base + QStringLiteral("/search/raum.php?name=") + html::encodeComponent(room.name)};
        }
    }
    for (const OnlineUser& user : chat_->onlineUsers()) {
        if (search::matches(query, {user.nick})) {
            web << search::WebHit{QStringLiteral("Benutzer %1").arg(user.nick),
                                  base + QStringLiteral("/search/benutzer.php?name=") +
                                      html::encodeComponent(user.nick)};
        }
    }
    WebReply reply;
    reply.contentType = kTagTextType;
    reply.body = cp1252::encode(search::answer(query, web, search::shopHits(query)));
    return reply;
}

// Looks only among the visible rooms, so a room missing from that list gets the same 404 as one
// that doesn't exist. Case is ignored, and the title shows the room's own spelling.
WebReply WebServer::roomPage(const WebRequest& request) {
    const QString name = request.query.value(QStringLiteral("name"));
    for (const RoomSummary& room : chat_->visibleRooms()) {
        if (room.name.compare(name, Qt::CaseInsensitive) == 0) {
            return htmlPage(QStringLiteral("Raum ") + room.name,
                            QStringLiteral("<p>Thema: %1</p><p>Benutzer im Raum: %2</p>")
                                .arg(html::escape(room.topic))
                                .arg(room.users));
        }
    }
    return notFound();
}

// Answers 200 whether or not the user is online, and shows the name as it was asked for.
WebReply WebServer::userPage(const WebRequest& request) {
    const QString name = request.query.value(QStringLiteral("name"));
    const std::optional<OnlineUser> user = chat_->onlineUser(name);
    const QString state =
        user ? QStringLiteral("ist gerade im Chat.") : QStringLiteral("ist zurzeit nicht im Chat.");
    return htmlPage(QStringLiteral("Benutzer ") + name,
                    QStringLiteral("<p>%1 %2</p>").arg(html::escape(name), state));
}

// The article name is whatever follows the prefix, so "/wiki/Foo" looks up "Foo". Further slashes
// stay part of the name.
WebReply WebServer::articlePage(const WebRequest& request) {
    const std::optional<search::Article> article =
        search::findArticle(request.path.mid(QStringLiteral("/wiki/").size()));
    if (!article) {
        return notFound();
    }
    return htmlPage(article->title, QStringLiteral("<p>%1</p>").arg(html::escape(article->text)));
}

// Serves both the shop's start page and the article links. Splitting "/exec/obidos/ASIN/X/tag" at
// the slashes gives an empty field 0 and "X" as field 4; "/shop/" has no field 4, so the ASIN is
// empty.
WebReply WebServer::shopPage(const WebRequest& request) {
    // Article links have the form /exec/obidos/ASIN/<asin>/<partner tag>.
    const QString asin = request.path.section(QLatin1Char('/'), 4, 4);
    if (const std::optional<search::ShopItem> item = search::findShopItem(asin)) {
        return htmlPage(item->title, QStringLiteral("<p>%1</p><p>Preis: %2</p><p>ASIN: %3</p>")
                                         .arg(html::escape(item->description),
                                              html::escape(item->price), html::escape(item->asin)));
    }
    QString rows;
    for (const search::ShopItem& item : search::shopItems()) {
        rows +=
            QStringLiteral("<li><a href=\"/exec/obidos/ASIN/%1/kestrano-21\">%2</a> - %3</li>")
                .arg(html::escape(item.asin), html::escape(item.title), html::escape(item.price));
    }
    // The list is also shown for an ASIN that wasn't found, but then with 404, so that a dead link
    // isn't reported as a success.
    return htmlPage(QStringLiteral("Shop"), QStringLiteral("<ul>%1</ul>").arg(rows),
                    asin.isEmpty() ? 200 : 404);
}

WebReply WebServer::updateService(const WebRequest& request) {
    bool ok = false;
    const int clientVersion = request.query.value(QStringLiteral("vi")).toInt(&ok);
    // With a version number configured, the client's "vi" decides: at 120, a client sending 119 is
    // behind, while 120 or a missing or unreadable value is not. Without a number, a configured
    // version text alone counts as newer for every client, whatever it sends.
    const bool newer = config_.updateVersionNumber > 0
                           ? ok && clientVersion < config_.updateVersionNumber
                           : !config_.updateVersionText.isEmpty();
    const bool offer = config_.updateServiceActive && newer;
    // The text takes precedence over the number. An offer requires one of the two, so an offered
    // version is never a bare "0".
    const QString versionText = config_.updateVersionText.isEmpty()
                                    ? QString::number(config_.updateVersionNumber)
                                    : config_.updateVersionText;
    QString text =
        QStringLiteral("<status>%1</status><isupdate>%2</isupdate>")
            .arg(config_.updateServiceActive ? QStringLiteral("ok") : QStringLiteral("off"),
                 offer ? QStringLiteral("y") : QStringLiteral("n"));
    // Address and version are added only to an actual offer; otherwise the answer ends after the
    // status and the "n".
    if (offer) {
        text += QStringLiteral(
                    "<updateurl>%1/velmoraqx/download/</updateurl>"
                    "<updateversion>%2</updateversion>")
                    .arg(baseUrl(request), versionText);
    }
    WebReply reply;
    reply.contentType = kTagTextType;
    reply.body = cp1252::encode(text + QLatin1Char('\n'));
    return reply;
}

WebReply WebServer::downloadPage(const WebRequest&) {
    // Same precedence as in updateService, so the page names the version that the update answer
    // offered.
    const QString version = config_.updateVersionText.isEmpty()
                                ? QString::number(config_.updateVersionNumber)
                                : config_.updateVersionText;
    return htmlPage(QStringLiteral("VelmoraQX herunterladen"),
                    QStringLiteral("<p>Die neueste Version ist %1. Auf diesem "
                                   "Entwicklungsserver liegt kein Installationspaket; bauen Sie "
                                   "den Client aus den Quellen.</p>")
                        .arg(html::escape(version)));
}
