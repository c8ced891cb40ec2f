#pragma once

#include <QObject>
#include <QThreadPool>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>

// Runs password hashing and verification off the event loop, on threads of its own and with
// a bounded queue, so that a crowd of password attempts neither grows memory without limit
// nor stalls the chat. Work whose requester has gone is skipped instead of hashed.
class PasswordWorker : public QObject {
    Q_OBJECT

public:
    // Set by the requester when the result is no longer wanted (its connection closed).
    using CancelFlag = std::shared_ptr<std::atomic_bool>;
    // `ran` is false when the work was skipped because it had been cancelled.
    using Done = std::function<void(const QVariant& result, bool ran)>;

    PasswordWorker(int threads, int maxQueued, QObject* parent = nullptr);
    ~PasswordWorker() override;

    static CancelFlag newCancelFlag() { return std::make_shared<std::atomic_bool>(false); }

    // Queues `work`; `done` is called later on this object's thread, always exactly once.
    // Returns false (and never calls `done`) when the queue is full.
    bool submit(const CancelFlag& cancel, std::function<QVariant()> work, Done done);

    int queued() const { return queued_; }
    int completedRuns() const { return runs_; }
    int skippedRuns() const { return skipped_; }

private:
    QThreadPool pool_;
    int maxQueued_;
    int queued_ = 0;
    int runs_ = 0;
    int skipped_ = 0;
};
