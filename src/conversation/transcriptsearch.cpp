#include "conversation/transcriptsearch.h"

#include <QTextBlock>
#include <QTextDocument>

int TranscriptSearch::count() const {
    if (needle_.isEmpty()) {
        return 0;
    }
    // One pass over the raw text: a block at a time would copy every line into a string of
    // its own. Block separators are no letters, so no match runs across two lines.
    return static_cast<int>(document_->toRawText().count(needle_, Qt::CaseInsensitive));
}

QTextCursor TranscriptSearch::find(int position, bool backward) const {
    if (needle_.isEmpty()) {
        return {};
    }
    const QTextDocument::FindFlags flags =
        backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    QTextCursor found = document_->find(needle_, position, flags);
    if (found.isNull()) {
        QTextCursor end(const_cast<QTextDocument*>(document_));
        end.movePosition(QTextCursor::End);
        found = document_->find(needle_, backward ? end.position() : 0, flags);
    }
    return found;
}

QList<QTextCursor> TranscriptSearch::matchesBetween(int from, int to) const {
    QList<QTextCursor> matches;
    if (needle_.isEmpty()) {
        return matches;
    }
    for (QTextBlock block = document_->findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        const QString text = block.text();
        for (qsizetype at = text.indexOf(needle_, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(needle_, at + needle_.size(), Qt::CaseInsensitive)) {
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + static_cast<int>(at));
            cursor.setPosition(block.position() + static_cast<int>(at + needle_.size()),
                               QTextCursor::KeepAnchor);
            matches << cursor;
        }
    }
    return matches;
}
