#pragma once

#include "conversation/linestore.h"

#include <QHash>
#include <QObject>
#include <QTextCharFormat>
#include <QTextCursor>

class QTextDocument;

// The transcript as a rich-text document, for callers that want Qt's text API on it (a
// QTextCursor, the document's blocks and fragments). Built from the line store on first use and
// kept up to date from then on; the windows themselves never ask for it, so a conversation does
// not pay for a second copy of itself.
//
// Lines arriving together go into the document as one edit, so a shown document lays them out
// once; the edit ends when the event loop runs again, or at endBurst().
class TranscriptDocument : public QObject {
    Q_OBJECT

public:
    explicit TranscriptDocument(QObject* parent = nullptr);

    QTextDocument* document() const { return document_; }

    void beginLine(const TextStyle& lead);
    void insert(QStringView text, const TextStyle& style);
    void endLine();
    void markLastLine();
    void endBurst();

    // Every line of the store, as if they had arrived one by one.
    void appendAll(const LineStore& lines);

private:
    const QTextCharFormat& formatFor(const TextStyle& style);
    void closeEdit();

    QTextDocument* document_;
    QTextCursor cursor_;
    bool editOpen_ = false;
    bool endPosted_ = false;
    int chunkLines_ = 0;
    int chunkStartBlocks_ = 0;
    // Formats by style: a line kind uses a handful, built once.
    QHash<quint32, QTextCharFormat> formats_;
};
