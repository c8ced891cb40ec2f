#include "conversation/transcriptdocument.h"

#include "conversation/linelayouts.h"
#include "conversation/transcriptlines.h"

#include <QTextBlock>
#include <QTextDocument>

using namespace transcript;

TranscriptDocument::TranscriptDocument(QObject* parent)
    : QObject(parent), document_(new QTextDocument(this)) {
    // The transcript only grows; an undo history would keep a second copy of it.
    document_->setUndoRedoEnabled(false);
    QFont font(kFontFamily);
    font.setPointSizeF(kFontPointSize);
    document_->setDefaultFont(font);
    cursor_ = QTextCursor(document_);
}

const QTextCharFormat& TranscriptDocument::formatFor(const TextStyle& style) {
    const quint32 key = (style.colour & 0xFFFFFFu) | (style.bold ? 1u << 24 : 0u) |
                        (style.italic ? 1u << 25 : 0u) | (style.underline ? 1u << 26 : 0u);
    auto it = formats_.find(key);
    if (it == formats_.end()) {
        QTextCharFormat format = CharFormatOf(style);
        format.setFontFamilies(QStringList{kFontFamily});
        format.setFontPointSize(kFontPointSize);
        it = formats_.insert(key, format);
    }
    return it.value();
}

void TranscriptDocument::endBurst() {
    endPosted_ = false;
    closeEdit();
}

void TranscriptDocument::closeEdit() {
    if (editOpen_) {
        editOpen_ = false;
        cursor_.endEditBlock();
    }
}

// setPosition, not movePosition(End): a cursor movement lays out the block it starts from,
// which for a shown document would mean one layout per line after all.
void TranscriptDocument::beginLine(const TextStyle& lead) {
    if (!editOpen_) {
        editOpen_ = true;
        cursor_.beginEditBlock();
        chunkLines_ = 0;
        chunkStartBlocks_ = document_->blockCount();
        if (!endPosted_) {
            endPosted_ = true;
            QMetaObject::invokeMethod(this, &TranscriptDocument::endBurst, Qt::QueuedConnection);
        }
    }
    cursor_.setPosition(document_->characterCount() - 1);
    if (!document_->isEmpty()) {
        cursor_.insertBlock(QTextBlockFormat(), formatFor(lead));
    }
}

// A burst that outgrows the document it started on (a window just opened, or a loop that
// does not come back soon) is cut into edits that double in size: a short document is laid
// out at once, and a long burst still costs a few layouts, not one per line.
void TranscriptDocument::endLine() {
    ++chunkLines_;
    if (chunkLines_ >= chunkStartBlocks_) {
        closeEdit();
    }
}

void TranscriptDocument::insert(QStringView text, const TextStyle& style) {
    if (!text.isEmpty()) {
        cursor_.insertText(text.toString(), formatFor(style));
    }
}

void TranscriptDocument::markLastLine() {
    QTextCursor line(document_->lastBlock());
    QTextBlockFormat format = line.blockFormat();
    format.setBackground(kMarkedLine);
    line.setBlockFormat(format);
}

void TranscriptDocument::appendAll(const LineStore& lines) {
    for (int i = 0; i < lines.lineCount(); ++i) {
        beginLine(lines.leadStyle(i));
        const QStringView text = lines.text(i);
        for (const LineStore::Run& run : lines.runs(i)) {
            insert(text.mid(run.start, run.length), lines.style(run.style));
        }
        endLine();
        if (lines.isMarked(i)) {
            markLastLine();
        }
    }
    endBurst();
}
