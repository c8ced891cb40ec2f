// Running out of file handles: a listener whose accept fails takes connections again once
// handles are free, and does not spin while they are not.
#include "pump.h"
#include "serverfixture.h"

#include <QDir>
#include <QTcpSocket>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <vector>

namespace {

// Uses up this process's file handles except `spare` of them, under a lowered limit so that
// only a few are needed; gives everything back when it goes.
// The sanitizers go short as well: on the first meeting of a (vtable, static type) pair, UBSan's
// vptr check reads the vtable through a pipe, which takes two free handles, and without them it
// reports an invalid vptr. So whatever kind of object the squeezed steps touch has to be met
// once before the squeeze (see startAndServeOnce).
class HandleSqueeze {
public:
    explicit HandleSqueeze(int spare) {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = std::min<rlim_t>(
            saved_.rlim_cur, rlim_t(QDir(QStringLiteral("/proc/self/fd")).count() + 64));
        setrlimit(RLIMIT_NOFILE, &lowered);
        const int source = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (source >= 0) {
            fds_.push_back(source);
            for (int fd; (fd = ::fcntl(source, F_DUPFD_CLOEXEC, 0)) >= 0;) {
                fds_.push_back(fd);
            }
        }
        for (int i = 0; i < spare && !fds_.empty(); ++i) {
            ::close(fds_.back());
            fds_.pop_back();
        }
    }
    ~HandleSqueeze() {
        release();
        setrlimit(RLIMIT_NOFILE, &saved_);
    }
    void release() {
        for (const int fd : fds_) {
            ::close(fd);
        }
        fds_.clear();
    }
    bool squeezed() const { return fds_.size() > 1; }

private:
    rlimit saved_{};
    std::vector<int> fds_;
};

constexpr char kHelpPageRequest[] = "GET /hilfe/ HTTP/1.0\r\n\r\n";

class Faults : public ServerFixture {
protected:
    Faults() { config.acceptRetryMs = 100; }

    // Both listeners serve once before the handles run out, as a running server has: a
    // listener that has accepted before can behave differently from a fresh one (QTcpServer's
    // does). This also meets every kind of object the squeezed steps touch (client sockets,
    // event loops, timers, the pumps' slots) while handles are still free.
    void startAndServeOnce() {
        start();
        loggedIn(QStringLiteral("Vorher"));  // and gone again
        ASSERT_TRUE(pumpUntil([this] { return chat->onlineCount() == 0; }, kWaitMs));
        EXPECT_EQ(rawHttp(webPort, kHelpPageRequest).status(), 200);
        pumpFor(1);
        ASSERT_EQ(chat->acceptFailures() + web->acceptFailures(), 0);
    }
};

TEST_F(Faults, ChatListenerAcceptsAgainAfterRunningOutOfFileHandles) {
    ASSERT_NO_FATAL_FAILURE(startAndServeOnce());
    HandleSqueeze squeeze(1);  // one handle left: the client's end takes it
    ASSERT_TRUE(squeeze.squeezed());
    RawClient client(chatPort);
    ASSERT_TRUE(client.isConnected()) << "the kernel completes the connection in the backlog";
    ASSERT_TRUE(pumpUntil([this] { return chat->acceptFailures() > 0; }, kWaitMs));
    EXPECT_FALSE(client.next(300)) << "no greeting while the server has no handle for it";

    squeeze.release();
    EXPECT_EQ(client.login(QStringLiteral("Wieder")), QString());
    auto another = loggedIn(QStringLiteral("Noch_einer"));
    EXPECT_EQ(chat->onlineCount(), 2);
}

TEST_F(Faults, WebListenerRetriesCalmlyAndServesAgain) {
    ASSERT_NO_FATAL_FAILURE(startAndServeOnce());
    HandleSqueeze squeeze(1);
    ASSERT_TRUE(squeeze.squeezed());
    QTcpSocket socket;
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, webPort);
    ASSERT_TRUE(socket.waitForConnected(kWaitMs));
    socket.write(kHelpPageRequest);
    socket.flush();
    ASSERT_TRUE(pumpUntil([this] { return web->acceptFailures() > 0; }, kWaitMs));
    pumpFor(1000);
    // One attempt per retry pause (100 ms), not a loop over a backlog it cannot take.
    EXPECT_LT(web->acceptFailures(), 50);

    squeeze.release();
    EXPECT_TRUE(
        pumpUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, kWaitMs));
    EXPECT_TRUE(received.startsWith("HTTP/1.1 200")) << received.left(40).constData();
}

}  // namespace
