#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

// Hands talk lines on no faster than the chat server takes them: a server drops lines beyond
// its flood limit (10 a second on quorvixd), so a long paste would lose lines. At most
// `linesPerSecond` lines leave in any one-second window; the rest wait, in order. Lines typed
// while a paste is waiting queue behind it, so nothing overtakes.
class PastePacer : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;  // milliseconds, monotonic

    explicit PastePacer(Clock clock = {}, QObject* parent = nullptr);

    void setLinesPerSecond(int lines) { linesPerSecond_ = qMax(1, lines); }
    int linesPerSecond() const { return linesPerSecond_; }

    void enqueue(const QStringList& lines);
    // Sends what the window allows now and plans the next attempt; the timer calls it, tests
    // call it after moving their clock.
    void poll();

    qsizetype pending() const { return static_cast<qsizetype>(queue_.size()); }
    // When poll() should run next (clock time); -1 when nothing waits.
    qint64 nextDue() const;
    // Drops what still waits (the window closes, the user cancelled).
    void clear();

signals:
    void lineReady(const QString& line);

private:
    qint64 now() const;
    void schedule();

    Clock clock_;
    int linesPerSecond_ = 8;
    std::deque<QString> queue_;
    std::deque<qint64> sent_;  // send times within the last second
    QTimer timer_;
};
