// The quorvixd program with a TLS port: what it prints, the self-signed certificate it keeps
// in its data folder, and the set-ups it refuses to start with.
#include "pump.h"
#include "tlsidentity.h"
#include "tlskit.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// base() adds these to the command line of each start in these tests, so the TLS port is the one
// port that gets a number other than 0.
const QStringList kQuietPorts = {"--chat-port", "0", "--extra-chat-port", "0",
                                 "--http-port", "0", "--http-alt-port",   "0"};

// exitCode stays -1 when the process was killed after the wait or ended abnormally. A test for
// "not 0" is therefore met by those ends too, and the message in err is what tells a proper
// refusal from them.
struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs quorvixd with `args` until it exits by itself.
Outcome runToExit(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(QUORVIXD_BINARY), args);
    Outcome run;
    if (!process.waitForFinished(kWaitMs)) {
        // The second wait lets the killed process end before the function returns, so it cannot go
        // on using the test's data folder. Its output is dropped, and the marker in err then shows
        // up in the failure text of the caller.
        process.kill();
        process.waitForFinished(kWaitMs);
        run.err = QStringLiteral("(still running)");
        return run;
    }
    // QProcess::exitCode() means something only after a normal exit, so a crash is mapped to -1
    // here.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // QProcess buffers both channels while waiting, so reading them after the exit loses nothing.
    // They stay separate because callers expect the refusal in err and look for the port lines in
    // out.
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Keeps what a test writes, the server's data folder included, inside one temporary folder that is
// removed with the fixture object. Tests can therefore use the same file names without meeting
// each other's files.
class TlsLaunch : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // A failed ASSERT_TRUE leaves only this helper; the test is marked as failed but runs on. The
    // file is flushed and closed when `file` goes out of scope, which is before a server started
    // by the test can read it.
    void writeFile(const char* name, const QByteArray& bytes) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Only names the data folder and does not create it. Callers append their own options to the
    // returned list.
    QStringList base() const {
        return QStringList{"--data-dir", dir.filePath(QStringLiteral("daten"))} + kQuietPorts;
    }

    QTemporaryDir dir;
};

TEST_F(TlsLaunch, SetUpsWithoutAUsableCertificateDoNotStart) {
    // Two separate requests give two unrelated key pairs. Both key files are well-formed, so the
    // case with the foreign key can fail only on the match between key and certificate.
    const tlscert::Pair pair = tlskit::made(tlskit::request(QStringLiteral("eins")));
    const tlscert::Pair other = tlskit::made(tlskit::request(QStringLiteral("zwei")));
    writeFile("cert.pem", pair.certPem);
    writeFile("key.pem", pair.keyPem);
    writeFile("other-key.pem", other.keyPem);
    writeFile("junk.pem", "kein Zertifikat");
    const QString cert = path("cert.pem");
    const QString key = path("key.pem");
    // Port 9 is never opened: each of these stops before any port is.
    const struct {
        // `message` is a fragment expected on standard error. The fragments differ by cause, so a
        // case passes only if the start was stopped for its own reason and not by some other
        // error.
        const char* name;
        QStringList args;
        const char* message;
    } cases[] = {
        {"no certificate source", {"--tls-port", "9"}, "--tls-port needs a certificate"},
        {"certificate without key", {"--tls-port", "9", "--tls-cert", cert}, "needs a certificate"},
        {"both sources",
         {"--tls-port", "9", "--tls-self-signed", "--tls-cert", cert, "--tls-key", key},
         "cannot be combined"},
        {"certificate without port", {"--tls-cert", cert, "--tls-key", key}, "need --tls-port"},
        {"missing file",
         {"--tls-port", "9", "--tls-cert", path("fehlt.pem"), "--tls-key", key},
         "cannot read"},
        {"key of another certificate",
         {"--tls-port", "9", "--tls-cert", cert, "--tls-key", path("other-key.pem")},
         "does not belong"},
        {"not a certificate",
         {"--tls-port", "9", "--tls-cert", path("junk.pem"), "--tls-key", key},
         "no PEM certificate"},
    };
    // The checks are EXPECT and not ASSERT, so one failing set-up does not hide the results of the
    // ones after it.
    for (const auto& c : cases) {
        const Outcome run = runToExit(base() + c.args);
        EXPECT_NE(run.exitCode, 0) << c.name;
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message)))
            << c.name << ": " << run.err.toStdString();
        EXPECT_FALSE(run.out.contains(QLatin1String("Chat"))) << c.name;
    }
}

// Half of a stored pair must stop the start. The message has to name the absent file, which also
// shows that the server did not quietly make a new pair with a new fingerprint.
TEST_F(TlsLaunch, SelfSignedCertificateWithoutItsKeyDoesNotStart) {
    // QFile::open does not create folders, so the data folder has to exist before writeFile puts
    // the certificate into it.
    QDir().mkpath(path("daten"));
    writeFile("daten/tls-cert.pem", tlskit::made(tlskit::request(QStringLiteral("x"))).certPem);
    const Outcome run = runToExit(base() + QStringList{"--tls-port", "9", "--tls-self-signed"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains(QLatin1String("tls-key.pem"))) << run.err.toStdString();
}

// A started server, stopped when the test is done with it.
class Server {
public:
    // Waits for the end as well as asking for it: the next start in the same data folder must not
    // overlap with this one. If the process ignores the request, the QProcess destructor that runs
    // afterwards kills it.
    ~Server() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            process_.waitForFinished(kWaitMs);
        }
    }

    // Starts quorvixd with a TLS port that was free a moment ago; another program may take it
    // in between, so a start that finds it taken is tried again with another.
    bool start(const QStringList& args) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            // Listening on port 0 makes the system choose a free port, whose number is then passed
            // on the command line.
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0)) {
                return false;
            }
            const QString port = QString::number(probe.serverPort());
            // The probe has to let go of the port before the server starts, or the server would
            // find it taken by this very test.
            probe.close();
            // Without this, "could not be opened" from an earlier attempt would still be found
            // below and turn a different failure into another retry.
            output_.clear();
            // The fingerprint line and the error about a taken port are both looked up in output_,
            // so both channels are merged. The mode has to be set before the process starts.
            process_.setProcessChannelMode(QProcess::MergedChannels);
            process_.start(QStringLiteral(QUORVIXD_BINARY), args + QStringList{"--tls-port", port});
            if (waitForLine(QStringLiteral("TLS fingerprint"))) {
                return true;
            }
            // The fingerprint line did not come. A QProcess cannot be started again while it runs,
            // so the old process has to end before the next attempt.
            process_.waitForFinished(kWaitMs);
            // Only a taken port is worth another try. After any other failure output_ is kept, so
            // that the caller can print it.
            if (!output_.contains(QLatin1String("could not be opened"))) {
                return false;
            }
        }
        return false;
    }
    // Gives the text between "label: " and the next white space, or an empty string if there is no
    // such line. The label is escaped because labels such as "Chat (TLS)" hold parentheses, which
    // would otherwise form a group in the pattern.
    QString value(const QString& label) const {
        const QRegularExpression line(QRegularExpression::escape(label) +
                                      QStringLiteral(": (\\S+)"));
        return line.match(output_).captured(1);
    }
    QString output() const { return output_; }

private:
    // The pattern ends in a line break, so a fingerprint that has arrived only in part does not
    // count. The ".*" lets the short label "TLS fingerprint" match a line that goes on with "
    // (SHA-256)" before the colon.
    bool waitForLine(const QString& label) {
        const QRegularExpression line(QRegularExpression::escape(label) +
                                      QStringLiteral(".*: \\S+\n"));
        while (!line.match(output_).hasMatch()) {
            // The time limit applies to each wait for more output and not to the whole loop. The
            // wait also fails when the process ends, which is how start() learns of a refused
            // start.
            if (!process_.waitForReadyRead(kWaitMs)) {
                return false;
            }
            output_ += QString::fromUtf8(process_.readAllStandardOutput());
        }
        return true;
    }

    QProcess process_;
    QString output_;
};

TEST_F(TlsLaunch, SelfSignedStartPrintsPortAndFingerprintAndLaterStartsKeepThem) {
    const QStringList args = base() + QStringList{"--tls-self-signed"};
    QString firstFingerprint;
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "first start" : "second start");
        // Declared inside the loop so that its destructor stops the first server before the second
        // one starts on the same data folder.
        Server server;
        ASSERT_TRUE(server.start(args)) << server.output().toStdString();
        const QString fingerprint = server.value(QStringLiteral("TLS fingerprint (SHA-256)"));
        const QString address = server.value(QStringLiteral("Chat (TLS)"));
        ASSERT_TRUE(address.startsWith(QLatin1String("127.0.0.1:"))) << address.toStdString();
        const QString certFile = path("daten/tls-cert.pem");
        const QString keyFile = path("daten/tls-key.pem");
        struct stat info {};
        // Only the owner may read or write the private key. The mask 0777 removes the file type
        // bits from st_mode, leaving the permissions to compare with 0600.
        ASSERT_EQ(::stat(QFile::encodeName(keyFile).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        // value(0) gives a null certificate if the file holds none, so the comparison below fails
        // instead of reading past the end of an empty list.
        const QSslCertificate cert = QSslCertificate::fromPath(certFile).value(0);
        EXPECT_EQ(fingerprint, tlsidentity::fingerprintOf(cert));
        // SHA-256 has 32 bytes: 31 pairs of hex digits followed by a colon, then a last pair
        // without one.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^([0-9A-F]{2}:){31}[0-9A-F]{2}$"))
                        .match(fingerprint)
                        .hasMatch())
            << fingerprint.toStdString();

        // What the port presents is what was printed.
        QSslSocket client;
        client.setSslConfiguration(tlskit::trusting(cert.toPem()));
        client.connectToHostEncrypted(QStringLiteral("127.0.0.1"),
                                      quint16(address.section(u':', 1).toUInt()));
        ASSERT_TRUE(client.waitForEncrypted(kWaitMs)) << client.errorString().toStdString();
        EXPECT_EQ(tlsidentity::fingerprintOf(client.peerCertificate()), fingerprint);
        // The first round records the fingerprint and the second compares with it. A server that
        // made a new certificate at each start would pass the other checks and fail here.
        if (start == 0) {
            firstFingerprint = fingerprint;
        } else {
            EXPECT_EQ(fingerprint, firstFingerprint);
        }
    }
}

}  // namespace
