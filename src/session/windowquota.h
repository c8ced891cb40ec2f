#pragma once

#include <QString>
#include <QList>
#include <QStringList>

#include <functional>
#include <utility>

// How many windows the server may open on its own. Every room message, join or private
// message for a room or user without a window opens one, every word echo a word-information
// popup, every whois answer for a nickname without a window a whois window; a server that
// sends thousands of them would bury the user interface under windows. Windows the user asked
// for (a join, a word lookup the user sent) always open; beyond the quota the server's windows
// stay closed and the log says so.
class ServerWindowQuota {
public:
    // Milliseconds from any fixed start, never going backwards.
    using Clock = std::function<qint64()>;

    static constexpr int kMaxOpenWindows = 100;      // windows of these kinds open at once
    static constexpr int kBurst = 10;                // windows the server may open in one go
    static constexpr qint64 kRefillMs = 1000;        // then one more per second
    static constexpr qint64 kLogIntervalMs = 10000;  // at most one log line per interval
    static constexpr int kMaxExpected = 64;

    enum class Kind { Room, Dialog, WordInfo, Whois };
    struct Decision {
        bool open = false;
        QString logLine;  // empty: nothing to log
    };

    explicit ServerWindowQuota(Clock clock = Clock());
    void setClock(Clock clock);

    // The user sent a join for this room: its window opens whatever the quota says.
    void expectJoin(const QString& room) { expect(Kind::Room, room); }
    // The user asked for something whose answer opens a window of this kind for `key` (a word
    // lookup's echo): that window opens whatever the quota says.
    void expect(Kind kind, const QString& key);
    // Whether the server may open the window for `key` now, `openWindows` windows being open
    // already.
    Decision admit(Kind kind, const QString& key, int openWindows);

private:
    bool takeExpected(Kind kind, const QString& key);
    bool takeToken(qint64 now);
    QString refusalLogLine(Kind kind, const QString& key, qint64 now);

    Clock clock_;
    // Kind and key, the key folded to lower case, as the window registry compares.
    QList<std::pair<Kind, QString>> expected_;
    int tokens_ = kBurst;
    qint64 lastRefill_ = 0;
    bool started_ = false;
    qint64 lastLog_ = 0;
    bool logged_ = false;
    int unlogged_ = 0;
};
