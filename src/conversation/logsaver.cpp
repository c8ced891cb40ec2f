#include "conversation/logsaver.h"

#include "conversation/linestore.h"
#include "platform/systemprobes.h"

#include <QFile>
#include <QSaveFile>

namespace {

// The worker thread ends between autosaves instead of idling beside every open window.
constexpr int kWorkerExpiryMs = 2000;
constexpr qsizetype kCopyChunk = 1 << 20;
// Written text of this size, once let go of, is worth handing back to the system.
constexpr qsizetype kReleaseAfter = 1 << 20;

// Copies the first `keep` bytes of the previous file's body, after checking that the file is
// still the one written then.
bool copyPrevious(const LogSaver::Written& previous, qsizetype keep, QSaveFile& out) {
    QFile in(previous.path);
    const qint64 size =
        previous.header.size() + previous.bodySize + rtf::AppendingWriter::trailer().size();
    if (!in.open(QIODevice::ReadOnly) || in.size() != size ||
        in.read(previous.header.size()) != previous.header) {
        return false;
    }
    for (qsizetype left = keep; left > 0;) {
        const QByteArray chunk = in.read(qMin(left, kCopyChunk));
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            return false;
        }
        left -= chunk.size();
    }
    return true;
}

bool writeFile(const LogSaver::Job& job) {
    QSaveFile file(job.path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray trailer = rtf::AppendingWriter::trailer();
    bool ok = file.write(job.header) == job.header.size() &&
              (job.keep == 0 || copyPrevious(job.previous, job.keep, file));
    for (const QByteArray& piece : job.tail) {
        ok = ok && file.write(piece) == piece.size();
    }
    ok = ok && file.write(trailer) == trailer.size();
    if (!ok) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// A flood's worth of new text is let go of once written, and its pages go back to the system.
bool writeAndRelease(LogSaver::Job job) {
    const bool ok = writeFile(job);
    qsizetype written = 0;
    for (const QByteArray& piece : job.tail) {
        written += piece.size();
    }
    const bool large = written >= kReleaseAfter;
    job = LogSaver::Job();
    if (large) {
        ReleaseFreeHeap();
    }
    return ok;
}

}  // namespace

LogSaver::LogSaver() : failed_(std::make_shared<std::atomic<bool>>(false)) {
    worker_.setMaxThreadCount(1);
    worker_.setExpiryTimeout(kWorkerExpiryMs);
}

LogSaver::~LogSaver() {
    waitForSaves();
}

bool LogSaver::upToDate(quint64 revision, const QString& path) const {
    return saved_ && revision == savedRevision_ && path == savedPath_ && !failed_->load();
}

LogSaver::Job LogSaver::prepare(const LineStore& lines, quint64 revision, const QString& path,
                                bool whole) {
    if (whole) {
        writer_ = rtf::AppendingWriter();
        written_ = Written();
    }
    writer_.update(lines);
    Job job{path, writer_.header(), written_, writer_.bodyStart(), writer_.body()};
    written_ = Written{path, job.header, writer_.bodySize()};
    writer_.dropWrittenBody();
    saved_ = true;
    savedRevision_ = revision;
    savedPath_ = path;
    return job;
}

bool LogSaver::save(const LineStore& lines, quint64 revision, const QString& path) {
    waitForSaves();
    if (upToDate(revision, path)) {
        return true;
    }
    const bool wasFailing = failed_->load();
    bool ok = writeAndRelease(prepare(lines, revision, path, wasFailing));
    if (!ok && !wasFailing) {
        // The previous file was not there to build on: write everything.
        ok = writeAndRelease(prepare(lines, revision, path, true));
    }
    failed_->store(!ok);
    return ok;
}

void LogSaver::saveInBackground(const LineStore& lines, quint64 revision, const QString& path) {
    if (upToDate(revision, path)) {
        return;
    }
    const bool whole = failed_->load();
    worker_.start([job = prepare(lines, revision, path, whole), failed = failed_]() mutable {
        failed->store(!writeAndRelease(std::move(job)));
    });
}

void LogSaver::lineAppended(const LineStore& lines) {
    writer_.appendLine(lines, lines.lineCount() - 1);
}

void LogSaver::waitForSaves() {
    worker_.waitForDone();
}
