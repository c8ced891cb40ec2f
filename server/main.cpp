/*
 * Starts the server in a fixed order and then runs its event loop: options, libsodium, database,
 * administrator account, TLS identity, ports. Refused options end the program with code 2; a
 * failure in the later steps up to the main chat port, or at the TLS port, ends it with 1. The
 * extra chat port and the web ports may fail with a printed note. The store and the chat server
 * are handed on by pointer, so they are declared before the objects that use them and are
 * destroyed after them.
 */
#include "chatserver.h"
#include "credentials.h"
#include "names.h"
#include "options.h"
#include "serverlevel.h"
#include "store.h"
#include "tlsidentity.h"
#include "webserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace {

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

// Runs at each start: an existing account gets the given password and the administrator level, a
// missing one is created. Without a nickname there is nothing to do, which counts as success.
bool setUpAdministrator(Store& store, const LaunchOptions& options) {
    if (options.adminNick.isEmpty()) {
        return true;
    }
    if (names::checkNickname(options.adminNick) != names::NickVerdict::Ok) {
        QTextStream(stderr) << "quorvixd: the administrator nickname is not a valid nickname\n";
        return false;
    }
    const QString hash = credentials::hashPassword(options.adminPassword);
    if (const std::optional<Account> existing = store.findAccount(options.adminNick)) {
        // An empty hash means that hashing failed. It is tested first so that it cannot replace a
        // stored one, and the level is raised only once the new hash is in place.
        return !hash.isEmpty() && store.updatePasswordHash(existing->id, hash) &&
               store.updateServerLevel(existing->id, serverlevel::kAdmin);
    }
    return !hash.isEmpty() &&
           store.createAccount(options.adminNick, hash, serverlevel::kAdmin) != 0;
}

// Prints where a port was opened, or why not; returns the bound port or 0.
template <typename Server>
quint16 openPort(Server& server, const QHostAddress& address, quint16 port, const QString& what,
                 bool required) {
    QString error;
    // The bound port can differ from the requested one: a request for 0 may come back as any free
    // port. Success therefore prints the bound port, failure the requested one.
    const quint16 bound = server.listenOn(address, port, &error);
    if (bound != 0) {
        out() << what << ": " << address.toString() << ':' << bound << Qt::endl;
    } else {
        // `required` only picks the word printed here; whether to stop is up to the caller, which
        // tests the result for 0.
        out() << (required ? "Error: " : "Note: ") << what << " port " << port
              << " could not be opened (" << error << ")" << Qt::endl;
    }
    return bound;
}

// ChatServer::listen has the same shape as WebServer::listenOn; this adapter lets both go
// through openPort.
struct ChatListener {
    ChatServer& server;
    quint16 listenOn(const QHostAddress& address, quint16 port, QString* error) {
        return server.listen(address, port, error);
    }
};

// Carries the TLS configuration along, since openPort passes on no more than address, port and
// error text.
struct TlsChatListener {
    ChatServer& server;
    QSslConfiguration tls;
    quint16 listenOn(const QHostAddress& address, quint16 port, QString* error) {
        return server.listenTls(address, port, tls, error);
    }
};

// Read (or made) before any port opens: a TLS set-up that cannot work stops the server
// instead of leaving it running without the port its clients expect.
std::optional<TlsIdentity> loadTlsIdentity(const ServerConfig& config, QString* certFile) {
    QString error;
    std::optional<TlsIdentity> identity;
    if (config.tlsSelfSigned) {
        *certFile = QDir(config.dataDir).filePath(QString::fromLatin1(tlsidentity::kCertFileName));
        identity = tlsidentity::selfSigned(config.dataDir, config.bindAddress, &error);
    } else {
        *certFile = config.tlsCertFile;
        identity = tlsidentity::load(config.tlsCertFile, config.tlsKeyFile, &error);
    }
    // The reason is printed here, so main can stop on the empty result without a message of its
    // own.
    if (!identity) {
        QTextStream(stderr) << "quorvixd: TLS port " << config.tlsPort << ": " << error << "\n";
    }
    return identity;
}

bool openTlsPort(ChatServer& chat, const ServerConfig& config, const TlsIdentity& identity,
                 const QString& certFile) {
    TlsChatListener listener{chat, identity.serverConfiguration()};
    if (openPort(listener, config.bindAddress, config.tlsPort, QStringLiteral("Chat (TLS)"),
                 true) == 0) {
        return false;
    }
    out() << "TLS certificate: " << certFile << Qt::endl;
    out() << "TLS fingerprint (SHA-256): " << identity.fingerprint() << Qt::endl;
    // The first certificate of the chain is the server's own; any intermediates come after it.
    const QDateTime expiry = identity.chain.first().expiryDate();
    // An expired certificate is worth a note but does not stop the start.
    if (expiry <= QDateTime::currentDateTimeUtc()) {
        out() << "Note: the TLS certificate expired on " << expiry.toString(Qt::ISODate)
              << "; clients will refuse it until it is replaced (a self-signed one by removing "
              << tlsidentity::kCertFileName << " and " << tlsidentity::kKeyFileName
              << " from the data folder)" << Qt::endl;
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvixd"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.5.0"));
    const std::optional<LaunchOptions> options = parseLaunchOptions(app);
    if (!options) {
        return 2;
    }
    // Must come before setUpAdministrator, which hashes a password.
    if (!credentials::initialize()) {
        QTextStream(stderr) << "quorvixd: libsodium could not be initialised\n";
        return 1;
    }
    const ServerConfig& config = options->config;
    QDir().mkpath(config.dataDir);
    Store store;
    QString error;
    const QString dbPath = QDir(config.dataDir).filePath(QStringLiteral("quorvixd.sqlite"));
    if (!store.open(dbPath, &error)) {
        QTextStream(stderr) << "quorvixd: cannot open " << dbPath << ": " << error << "\n";
        return 1;
    }
    store.setBusyTimeout(config.databaseBusyTimeoutMs);
    if (!setUpAdministrator(store, *options)) {
        QTextStream(stderr) << "quorvixd: the administrator account could not be set up\n";
        return 1;
    }
    out() << "Database: " << dbPath << Qt::endl;
    QString tlsCertFile;
    std::optional<TlsIdentity> tls;
    // Port 0 ends the test early and leaves `tls` empty, which later skips openTlsPort as well.
    if (config.tlsPort != 0 && !(tls = loadTlsIdentity(config, &tlsCertFile))) {
        return 1;
    }

    ChatServer chat(config, &store);
    ChatListener chatListener{chat};
    if (openPort(chatListener, config.bindAddress, config.chatPort, QStringLiteral("Chat"), true) ==
        0) {
        return 1;
    }
    // For this port 0 means off, so it must not reach listen. The main chat port has no such test,
    // because there 0 asks for any free port.
    if (config.extraChatPort != 0) {
        openPort(chatListener, config.bindAddress, config.extraChatPort, QStringLiteral("Chat"),
                 false);
    }
    if (tls && !openTlsPort(chat, config, *tls, tlsCertFile)) {
        return 1;
    }
    WebServer web(config, &store, &chat);
    // The same difference applies here: 0 switches this port off, while the second web port takes
    // it as any free port.
    if (config.httpPort != 0) {
        openPort(web, config.bindAddress, config.httpPort, QStringLiteral("Web"), false);
    }
    openPort(web, config.bindAddress, config.httpAltPort, QStringLiteral("Web"), false);
    return app.exec();
}
