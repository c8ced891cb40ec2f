#pragma once

#include "conversation/rtfwriter.h"

#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>

class LineStore;

// Saves a transcript's lines as an RTF file that replaces the previous save atomically. Only
// the lines added since the last save are turned into RTF; the RTF of the earlier ones is
// copied from the previous file (the transcript keeps no second copy of itself in memory), and
// an unchanged transcript is not written again. The disk work can run on a worker thread of
// its own, so a long transcript never stalls the window; writes of one saver keep their order.
// When the previous file is gone or not what was written, the next save writes everything.
class LogSaver {
public:
    LogSaver();
    // Waits for a write still running: the file holds the last save when the window is gone.
    ~LogSaver();
    LogSaver(const LogSaver&) = delete;
    LogSaver& operator=(const LogSaver&) = delete;

    // revision: changes whenever the lines do. Writes now and waits; false when the
    // file could not be written (the previous save stays in place).
    bool save(const LineStore& lines, quint64 revision, const QString& path);
    // Prepares the RTF here and hands the write to the worker thread.
    void saveInBackground(const LineStore& lines, quint64 revision, const QString& path);
    void waitForSaves();
    // A line is complete at the end: its RTF is made now, a little at a time,
    // so that a save after a flood of lines has nothing left to do but the disk work.
    void lineAppended(const LineStore& lines);

    // A file as this saver wrote it: the header, then a body of bodySize bytes, then the trailer.
    struct Written {
        QString path;
        QByteArray header;
        qsizetype bodySize = 0;
    };
    // One write: `keep` bytes of the previous file's body, then `tail`.
    struct Job {
        QString path;
        QByteArray header;
        Written previous;
        qsizetype keep = 0;
        QByteArrayList tail;
    };

private:
    bool upToDate(quint64 revision, const QString& path) const;
    Job prepare(const LineStore& lines, quint64 revision, const QString& path, bool whole);

    rtf::AppendingWriter writer_;
    Written written_;  // what the last prepared write leaves on disk once it succeeds
    QString savedPath_;
    quint64 savedRevision_ = 0;
    bool saved_ = false;
    // Whether the last finished write failed (then the next save tries again, in whole).
    std::shared_ptr<std::atomic<bool>> failed_;
    QThreadPool worker_;
};
