#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

// One running client per user is the rule; a second start is offered a second login (the
// chat service allows several) or else brings the running client to the front. The lock file
// tells whether another client runs (a crashed one leaves a stale lock that QLockFile
// recognises); the local socket carries the request to come to the front.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // folder: a private per-user folder ($XDG_RUNTIME_DIR).
    explicit SingleInstance(const QString& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first client: it now holds the lock and listens.
    bool claim();
    // Asks the first client to come to the front; false when it could not be reached.
    bool askFirstToRaise(int timeoutMs = 2000);

signals:
    void raiseRequested();

private:
    void listen();
    bool holdsNoOwner() const;
    void onNewConnection();

    QString lockPath_;
    QString socketPath_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
};
