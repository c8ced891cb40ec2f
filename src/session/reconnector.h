#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// Logs in again after the connection broke: after 2, 4, 8, ... and at most 60 seconds between
// attempts, with the same server, nickname and password, until a login works or the user
// cancels. Only a connection that broke counts: a logout, a server kick or a refused login
// end the session for good, and the user decides what comes next.
class Reconnector : public QObject {
    Q_OBJECT
public:
    struct Target {
        QString host;
        qint32 port = 0;
        QString nickName;
        QString passWord;  // kept in memory only, for the next attempt
    };

    static constexpr int kMaxDelaySeconds = 60;
    // Seconds before attempt number `attempt` (1, 2, ...): 2, 4, 8, 16, 32, 60, 60, ...
    static int DelaySeconds(int attempt);

    explicit Reconnector(QObject* parent = nullptr);

    void setEnabled(bool enabled);
    bool enabled() const { return enabled_; }
    // Tests shorten the second of the countdown.
    void setSecondMs(int ms) { secondMs_ = qMax(1, ms); }

    // A session is established: remember where, and end any countdown.
    void loggedIn(const Target& target);
    // The session ended on purpose (logout, kick, refusal, a new login by hand, "Abbrechen").
    void stop();
    // The connection broke; starts the countdown when enabled and a session was known.
    bool connectionLost();
    // An automatic attempt failed to connect; counts down to the next one.
    bool attemptFailed();

    bool counting() const { return timer_.isActive(); }
    bool attempting() const { return attempting_; }
    // True between a lost connection and the next session or stop(): rooms are still ours.
    bool resuming() const { return resuming_; }
    int secondsLeft() const { return secondsLeft_; }
    int attempt() const { return attempt_; }

    // " Neuer Versuch in 4 s..." for the login window's status.
    QString countdownText() const;

signals:
    void countdownChanged(int secondsLeft);
    void attemptLogin(const Reconnector::Target& target);

private:
    void scheduleNext();
    void tick();

    bool enabled_ = true;
    bool resuming_ = false;
    bool attempting_ = false;
    bool known_ = false;
    Target target_;
    int attempt_ = 0;
    int secondsLeft_ = 0;
    int secondMs_ = 1000;
    QTimer timer_;
};
