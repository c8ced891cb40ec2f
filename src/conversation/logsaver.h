#pragma once

#include "conversation/rtfwriter.h"

#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>

class QTextDocument;

// Saves a transcript document as an RTF file that replaces the previous save atomically. The
// RTF of lines already written is kept, so a save costs the lines added since the last one; an
// unchanged transcript is not written again. The disk write can run on a worker thread of its
// own, so a long transcript never stalls the window; writes of one saver keep their order.
class LogSaver {
public:
    LogSaver();
    // Waits for a write still running: the file holds the last save when the window is gone.
    ~LogSaver();
    LogSaver(const LogSaver&) = delete;
    LogSaver& operator=(const LogSaver&) = delete;

    // revision: changes whenever the document does. Writes now and waits; false when the
    // file could not be written (the previous save stays in place).
    bool save(const QTextDocument& document, quint64 revision, const QString& path);
    // Prepares the RTF here and hands the write to the worker thread.
    void saveInBackground(const QTextDocument& document, quint64 revision, const QString& path);
    void waitForSaves();

private:
    bool upToDate(quint64 revision, const QString& path) const;
    void prepare(const QTextDocument& document, quint64 revision, const QString& path);

    rtf::AppendingWriter writer_;
    QString savedPath_;
    quint64 savedRevision_ = 0;
    bool saved_ = false;
    // Set by the worker when a write failed, so that the next save tries again.
    std::shared_ptr<std::atomic<bool>> failed_;
    QThreadPool worker_;
};
