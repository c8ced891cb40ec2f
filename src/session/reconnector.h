#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

// Logs in again after the connection broke: after 2, 4, 8, ... and at most 60 seconds between
// attempts, with the same server, nickname and password, until a login works or the user
// cancels. Only a connection that broke counts: a logout, a server kick or a refused login
// end the session for good, and the user decides what comes next. A connection that falls
// silent counts as broken: after a suspend, a network change or a server that stops
// answering without closing, TCP may take many minutes to tell.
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
    // After a real network drop the server often still holds the old login for a while; an
    // automatic attempt refused for the nickname in use is tried again for this long.
    static constexpr int kGhostWaitSeconds = 120;
    // The keep-alive asks for an answer every 30 seconds, so a live server is never this
    // long without a line.
    static constexpr int kSilenceSeconds = 90;
    // Seconds before attempt number `attempt` (1, 2, ...): 2, 4, 8, 16, 32, 60, 60, ...
    static int DelaySeconds(int attempt);

    explicit Reconnector(QObject* parent = nullptr);

    void setEnabled(bool enabled);
    bool enabled() const { return enabled_; }
    // Tests shorten the second of the countdown.
    void setSecondMs(int ms) { secondMs_ = qMax(1, ms); }
    // ... and the silence that counts as a broken connection.
    void setSilenceMs(int ms);

    // A session is established: remember where, end any countdown and, when enabled, start
    // listening for silence.
    void loggedIn(const Target& target);
    // A line came from the server.
    void heardFromServer();
    // The session ended on purpose (logout, kick, refusal, a new login by hand, "Abbrechen").
    void stop();
    // The connection broke; starts the countdown when enabled and a session was known.
    bool connectionLost();
    // An automatic attempt failed to connect; counts down to the next one.
    bool attemptFailed();
    // An automatic attempt was refused because the nickname is still in use; counts down to
    // the next one while the waits since the first such refusal stay within
    // kGhostWaitSeconds. False when no attempt follows.
    bool nicknameStillInUse();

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
    // Nothing came from the server for kSilenceSeconds while logged in and enabled, or during
    // an automatic attempt.
    void serverSilent();

private:
    void scheduleNext();
    void tick();
    void startSilence();
    void silenceElapsed();

    bool enabled_ = true;
    bool resuming_ = false;
    bool attempting_ = false;
    bool known_ = false;
    Target target_;
    int attempt_ = 0;
    int secondsLeft_ = 0;
    int ghostWaited_ = 0;  // seconds of countdown since the first "nickname in use"
    int secondMs_ = 1000;
    QTimer timer_;
    // Armed for the silence limit; a line only notes its time (a flood must not restart a
    // timer for every line), and the timer looks at that when it fires.
    QTimer silence_{this};
    QElapsedTimer heard_;
    int silenceMs_ = kSilenceSeconds * 1000;
};
