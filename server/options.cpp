/*
 * Turns the command line, and for the administrator also the environment, into a LaunchOptions
 * value. The options are declared first, partly by hand and partly from the kLimitOptions table,
 * then parsed, and then copied field by field into the configuration by small readers that check
 * the range. The first value that fails ends the work with one line on stderr and an empty result,
 * so a caller never sees a half-filled configuration.
 */
#include "options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace {

bool readPort(const QString& text, quint16* port) {
    bool ok = false;
    // Empty text, signs of a negative number and other non-digits clear `ok`. The upper bound is
    // tested while the value is still wide, because narrowing first would turn 65536 into 0, a
    // port number with a meaning of its own.
    const uint value = text.toUInt(&ok);
    if (!ok || value > 65535) {
        return false;
    }
    *port = static_cast<quint16>(value);
    return true;
}

// Leaves the target untouched on failure. Numbers too large for an int fail in toInt itself, so
// the minimum is the only bound to test here.
bool readCount(const QString& text, int* value, int minimum) {
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number < minimum) {
        return false;
    }
    *value = number;
    return true;
}

QString defaultDataDir() {
    const QString beside =
        QCoreApplication::applicationDirPath() + QStringLiteral("/quorvixd-data");
    // mkpath also succeeds when the folder already exists, so later starts find the same place
    // again. If it cannot be made beside the program, for example in a read-only installation, the
    // current folder is used. The call creates the folder as a side effect, so it should run only
    // when the default is really wanted.
    if (QDir().mkpath(beside)) {
        return beside;
    }
    return QDir::currentPath() + QStringLiteral("/quorvixd-data");
}

// Limits that take a plain count; each option's default is the configured value.
struct CountOption {
    const char* name;
    const char* description;
    // Pointer to the member of ServerConfig that the option fills, so one loop can read the
    // default from one object and write the parsed value into another.
    int ServerConfig::*field;
    int minimum;
};

// The single list behind both limitOptions, which declares these options, and readLimits, which
// reads them. A new limit needs just a row here and its field in ServerConfig. The description
// must contain %1, where the default is put in.
const CountOption kLimitOptions[] = {
    {"http-max-connections", "Web connections at once (default %1).",
     &ServerConfig::maxHttpConnections, 1},
    {"http-max-per-address", "Web connections at once from one address (default %1).",
     &ServerConfig::maxHttpConnectionsPerAddress, 1},
    {"http-header-timeout", "Milliseconds a web request may take to send its head (default %1).",
     &ServerConfig::httpHeaderTimeoutMs, 1},
    {"http-body-timeout", "Milliseconds a web request may take to send its body (default %1).",
     &ServerConfig::httpBodyTimeoutMs, 1},
    {"http-idle-timeout", "Milliseconds a web connection may stay silent (default %1).",
     &ServerConfig::httpIdleTimeoutMs, 1},
    {"login-failures-per-address",
     "Wrong passwords from one address within the failure window (default %1).",
     &ServerConfig::maxLoginFailuresPerAddress, 1},
    {"login-failures-per-nick",
     "Wrong passwords for one nickname within the failure window (default %1).",
     &ServerConfig::maxLoginFailuresPerNick, 1},
    {"login-failure-window", "Seconds the wrong passwords are remembered (default %1).",
     &ServerConfig::loginFailureWindowSec, 1},
    {"registrations-per-address", "Registrations from one address per hour (default %1).",
     &ServerConfig::maxRegistrationsPerAddress, 1},
    {"chat-silence-timeout",
     "Milliseconds a logged-in chat client may send nothing before it is dropped (default %1).",
     &ServerConfig::chatSilenceTimeoutMs, 1},
    {"slow-reader-grace",
     "Milliseconds a chat client may leave more than 512 KB unread (default %1).",
     &ServerConfig::slowReaderGraceMs, 1},
};

QList<QCommandLineOption> limitOptions() {
    // A fresh ServerConfig supplies the defaults, so the help text and the value used cannot drift
    // apart from the configuration.
    const ServerConfig defaults;
    QList<QCommandLineOption> options;
    for (const CountOption& o : kLimitOptions) {
        const QString value = QString::number(defaults.*(o.field));
        // The same value goes into the description and in as the option's default. An option that
        // is not given therefore still yields a number from parser.value, and readLimits needs no
        // separate case for it.
        options << QCommandLineOption(QString::fromLatin1(o.name),
                                      QString::fromLatin1(o.description).arg(value),
                                      QStringLiteral("n"), value);
    }
    return options;
}

// Stops at the first bad value; the rows before it are already written by then, so the caller has
// to drop the configuration on false.
bool readLimits(const QCommandLineParser& parser, ServerConfig* config) {
    for (const CountOption& o : kLimitOptions) {
        if (!readCount(parser.value(QString::fromLatin1(o.name)), &(config->*(o.field)),
                       o.minimum)) {
            return false;
        }
    }
    return true;
}

QList<QCommandLineOption> tlsOptions() {
    return {
        QCommandLineOption(QStringLiteral("tls-port"),
                           QStringLiteral("Chat port for clients that speak TLS, serving the same "
                                          "chat (default 0 = off)."),
                           QStringLiteral("port"), QStringLiteral("0")),
        QCommandLineOption(QStringLiteral("tls-cert"),
                           QStringLiteral("PEM certificate of the TLS port (intermediates may "
                                          "follow it in the file)."),
                           QStringLiteral("file")),
        QCommandLineOption(QStringLiteral("tls-key"),
                           QStringLiteral("Unencrypted PEM private key of that certificate."),
                           QStringLiteral("file")),
        QCommandLineOption(QStringLiteral("tls-self-signed"),
                           QStringLiteral("Make a key and a self-signed certificate for the TLS "
                                          "port in the data folder at the first start, and use "
                                          "them from then on.")),
    };
}

// Returns what is wrong with the TLS options, or an empty text. A TLS port without a
// certificate is refused rather than opened as a plain one.
QString readTls(const QCommandLineParser& parser, ServerConfig* config) {
    // Comes first because the remaining checks depend on whether the port is on.
    if (!readPort(parser.value(QStringLiteral("tls-port")), &config->tlsPort)) {
        return QStringLiteral("ports must be numbers from 0 to 65535");
    }
    config->tlsCertFile = parser.value(QStringLiteral("tls-cert"));
    config->tlsKeyFile = parser.value(QStringLiteral("tls-key"));
    config->tlsSelfSigned = parser.isSet(QStringLiteral("tls-self-signed"));
    // Either file option alone counts, so that half a pair is also noticed when the port is off or
    // when a self-signed certificate is asked for.
    const bool files = !config->tlsCertFile.isEmpty() || !config->tlsKeyFile.isEmpty();
    // With the port off, leftover TLS options are an error instead of being ignored: whoever gives
    // a certificate but forgets the port learns of it at the start.
    if (config->tlsPort == 0) {
        return files || config->tlsSelfSigned
                   ? QStringLiteral("--tls-cert, --tls-key and --tls-self-signed need --tls-port")
                   : QString();
    }
    if (files && config->tlsSelfSigned) {
        return QStringLiteral("--tls-self-signed cannot be combined with --tls-cert and --tls-key");
    }
    // The self-signed case needs no files, so it has to leave before the test for the pair below.
    if (config->tlsSelfSigned) {
        return QString();
    }
    // Here the port is on and no self-signed certificate was asked for, so both files must be
    // named. Whether they can be read is not tested here.
    if (config->tlsCertFile.isEmpty() || config->tlsKeyFile.isEmpty()) {
        return QStringLiteral(
            "--tls-port needs a certificate: --tls-cert FILE and --tls-key "
            "FILE, or --tls-self-signed");
    }
    return QString();
}

bool splitAdmin(const QString& text, LaunchOptions* options) {
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // Refuses a missing colon (-1), an empty nickname (0) and an empty password (colon at the
    // end). The first colon divides the text, so a password may contain more of them: "anna:pw:1"
    // has its colon at 4 and gives "anna" and "pw:1". Whether the nickname is valid is left to the
    // administrator set-up.
    if (colon <= 0 || colon == text.size() - 1) {
        return false;
    }
    options->adminNick = text.left(colon);
    options->adminPassword = text.mid(colon + 1);
    return true;
}

}  // namespace

// Declares the options, parses the arguments and fills the configuration. The order matters in two
// places: all options must be added before process runs, and the data folder is settled after the
// checks of ports, limits and TLS, so that a mistake there does not leave a new folder behind.
std::optional<LaunchOptions> parseLaunchOptions(const QCoreApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Quorvix development server: chat protocol, web pages, mail, search and update service."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption bind({QStringLiteral("b"), QStringLiteral("bind")},
                                  QStringLiteral("Address to listen on (default 127.0.0.1)."),
                                  QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption chatPort(
        QStringLiteral("chat-port"),
        QStringLiteral("Chat port (default 43985, 0 = any free port)."), QStringLiteral("port"),
        QStringLiteral("43985"));
    const QCommandLineOption extraPort(QStringLiteral("extra-chat-port"),
                                       QStringLiteral("Second chat port (default 666, 0 = off)."),
                                       QStringLiteral("port"), QStringLiteral("666"));
    const QCommandLineOption httpPort(QStringLiteral("http-port"),
                                      QStringLiteral("Web port (default 80, 0 = off)."),
                                      QStringLiteral("port"), QStringLiteral("80"));
    const QCommandLineOption httpAltPort(
        QStringLiteral("http-alt-port"),
        QStringLiteral("Second web port (default 8080, 0 = any free port)."),
        QStringLiteral("port"), QStringLiteral("8080"));
    const QCommandLineOption dataDir(
        QStringLiteral("data-dir"),
        QStringLiteral("Folder of the database (default: quorvixd-data beside the program)."),
        QStringLiteral("folder"));
    const QCommandLineOption admin(
        QStringLiteral("admin"),
        QStringLiteral("Create or update the administrator account NICK:PASSWORD "
                       "(or set QUORVIXD_ADMIN)."),
        QStringLiteral("nick:password"));
    const QCommandLineOption flood(
        QStringLiteral("flood-lines"),
        QStringLiteral("Lines per second a client may send (default 10)."), QStringLiteral("n"),
        QStringLiteral("10"));
    const QCommandLineOption capacity(QStringLiteral("room-capacity"),
                                      QStringLiteral("Users per room (default 500)."),
                                      QStringLiteral("n"), QStringLiteral("500"));
    const QCommandLineOption maxClients(QStringLiteral("max-clients"),
                                        QStringLiteral("Connections at once (default 5000)."),
                                        QStringLiteral("n"), QStringLiteral("5000"));
    const QCommandLineOption update(
        QStringLiteral("update-version"),
        QStringLiteral("Version number offered by the update service to clients below it "
                       "(default 0 = none)."),
        QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption updateText(
        QStringLiteral("update-version-text"),
        QStringLiteral("Version text shown for the offered update; without --update-version "
                       "every client is offered it."),
        QStringLiteral("text"));
    const QCommandLineOption updateOff(
        QStringLiteral("update-service-off"),
        QStringLiteral("The update service answers that it is not active."));
    const QCommandLineOption maxBody(
        QStringLiteral("http-max-body"),
        QStringLiteral("Largest web request body in bytes; larger ones get 413 (default 1048576)."),
        QStringLiteral("bytes"), QStringLiteral("1048576"));
    // The options added here are read back one by one below through their variables, while those
    // of the next two calls are read back by name in readLimits and readTls.
    parser.addOptions({bind, chatPort, extraPort, httpPort, httpAltPort, dataDir, admin, flood,
                       capacity, maxClients, update, updateText, updateOff, maxBody});
    parser.addOptions(limitOptions());
    parser.addOptions(tlsOptions());
    // Does not return for --help, --version or an unknown option: Qt prints its text and ends the
    // program itself.
    parser.process(app);

    LaunchOptions options;
    ServerConfig& c = options.config;
    QTextStream err(stderr);
    // Returning std::nullopt lets each check below report and leave in one statement, as it
    // converts to the empty result of this function.
    const auto fail = [&err](const QString& message) {
        err << "quorvixd: " << message << "\n";
        return std::nullopt;
    };
    if (!c.bindAddress.setAddress(parser.value(bind))) {
        return fail(QStringLiteral("invalid --bind address"));
    }
    if (!readPort(parser.value(chatPort), &c.chatPort) ||
        !readPort(parser.value(extraPort), &c.extraChatPort) ||
        !readPort(parser.value(httpPort), &c.httpPort) ||
        !readPort(parser.value(httpAltPort), &c.httpAltPort)) {
        return fail(QStringLiteral("ports must be numbers from 0 to 65535"));
    }
    // The first three need at least 1, but the update version may be 0, which stands for no
    // update.
    if (!readCount(parser.value(flood), &c.floodLinesPerSecond, 1) ||
        !readCount(parser.value(capacity), &c.roomCapacity, 1) ||
        !readCount(parser.value(maxClients), &c.maxClients, 1) ||
        !readCount(parser.value(update), &c.updateVersionNumber, 0)) {
        return fail(QStringLiteral("counts must be positive numbers"));
    }
    // readCount fills an int, so the size goes through a local variable first and cannot exceed
    // 2147483647 bytes.
    int bodyBytes = 0;
    if (!readLimits(parser, &c) || !readCount(parser.value(maxBody), &bodyBytes, 0)) {
        return fail(QStringLiteral("limits must be positive numbers"));
    }
    c.maxHttpBodyBytes = bodyBytes;
    // An empty text means that the TLS options fit together; anything else is the message to
    // print.
    if (const QString problem = readTls(parser, &c); !problem.isEmpty()) {
        return fail(problem);
    }
    c.updateVersionText = parser.value(updateText);
    c.updateServiceActive = !parser.isSet(updateOff);
    // defaultDataDir creates a folder, so it is called only when --data-dir was not given.
    c.dataDir = parser.isSet(dataDir) ? parser.value(dataDir) : defaultDataDir();
    // The option outranks the environment variable, even when given empty: --admin "" sets up no
    // administrator although QUORVIXD_ADMIN may be set. With neither, the text is empty and
    // adminNick keeps its initial value.
    const QString adminText =
        parser.isSet(admin) ? parser.value(admin) : qEnvironmentVariable("QUORVIXD_ADMIN");
    if (!adminText.isEmpty() && !splitAdmin(adminText, &options)) {
        return fail(QStringLiteral("--admin expects NICK:PASSWORD"));
    }
    return options;
}
