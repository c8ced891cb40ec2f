#include "conversation/logsaver.h"

#include <QSaveFile>

namespace {

// The worker thread ends between autosaves instead of idling beside every open window.
constexpr int kWorkerExpiryMs = 2000;

bool writeFile(const QString& path, const QByteArray& header, const QByteArray& body,
               const QByteArray& trailer) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    for (const QByteArray* part : {&header, &body, &trailer}) {
        if (file.write(*part) != part->size()) {
            file.cancelWriting();
            return false;
        }
    }
    return file.commit();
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

void LogSaver::prepare(const QTextDocument& document, quint64 revision, const QString& path) {
    writer_.update(document);
    saved_ = true;
    savedRevision_ = revision;
    savedPath_ = path;
    failed_->store(false);
}

bool LogSaver::save(const QTextDocument& document, quint64 revision, const QString& path) {
    waitForSaves();
    if (upToDate(revision, path)) {
        return true;
    }
    prepare(document, revision, path);
    const bool ok =
        writeFile(path, writer_.header(), writer_.body(), rtf::AppendingWriter::trailer());
    failed_->store(!ok);
    return ok;
}

void LogSaver::saveInBackground(const QTextDocument& document, quint64 revision,
                                const QString& path) {
    if (upToDate(revision, path)) {
        return;
    }
    prepare(document, revision, path);
    // The body is shared with the worker, not copied; it is only appended to again at the
    // next save, long after this write is done.
    worker_.start([path, header = writer_.header(), body = writer_.body(), failed = failed_] {
        if (!writeFile(path, header, body, rtf::AppendingWriter::trailer())) {
            failed->store(true);
        }
    });
}

void LogSaver::waitForSaves() {
    worker_.waitForDone();
}
