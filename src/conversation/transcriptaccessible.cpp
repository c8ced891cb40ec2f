/*
 * Presents the transcript view to screen readers through Qt's accessibility interfaces. The
 * factory creates an adapter that stores no text or caret itself: it reads the text from the
 * transcript's line store and the caret, selection and geometry from the view. Offsets are
 * transcript positions in which a line break counts as one character. The two functions at the end
 * report caret moves and new text, and do nothing while accessibility is inactive.
 */
#include "conversation/transcriptaccessible.h"

#include "conversation/linestore.h"
#include "conversation/transcript.h"
#include "conversation/transcriptview.h"

#include <QAccessibleWidget>

#include <mutex>

namespace {

class TranscriptAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TranscriptAccessible(TranscriptView* view)
        : QAccessibleWidget(view, QAccessible::EditableText) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // Corrects what the EditableText role suggests: the text can be selected but not edited.
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            // The cast to the second base must happen before the pointer becomes void*, since that
            // base has its own address within the object.
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    // ---- Selection and caret ----
    void selection(int index, int* start, int* end) const override {
        // There is at most one selection, so any index but 0 yields the empty range 0 to 0.
        const bool has = index == 0 && view()->hasSelection();
        *start = has ? view()->selectionStart() : 0;
        *end = has ? view()->selectionEnd() : 0;
    }
    int selectionCount() const override { return view()->hasSelection() ? 1 : 0; }
    // With a single selection in the view, adding one replaces the present one.
    void addSelection(int start, int end) override { view()->setSelection(start, end); }
    void removeSelection(int) override {
        // Collapses the selection onto the caret, which stays where it is.
        view()->setSelection(view()->caretPosition(), view()->caretPosition());
    }
    void setSelection(int, int start, int end) override { view()->setSelection(start, end); }
    int cursorPosition() const override { return view()->caretPosition(); }
    void setCursorPosition(int position) override { view()->setSelection(position, position); }

    // ---- Text ----
    QString text(int start, int end) const override { return lines().plainText(start, end); }
    // The store counts one extra for the end: lines "ab" and "cd" give 6 there and 5 here.
    int characterCount() const override { return lines().characterCount() - 1; }
    QRect characterRect(int offset) const override {
        const QRect caret = view()->positionRect(offset);
        const QRect next = view()->positionRect(offset + 1);
        // The width is the distance to the next position, so lefts of 40 and 47 give 7. Where the
        // next position is on another row, that distance means nothing and the width is 1.
        const int width = next.top() == caret.top() ? qMax(1, next.left() - caret.left()) : 1;
        const QPoint origin = view()->viewport()->mapToGlobal(caret.topLeft());
        return QRect(origin, QSize(width, caret.height()));
    }
    int offsetAtPoint(const QPoint& point) const override {
        return view()->positionAt(view()->viewport()->mapFromGlobal(point));
    }
    void scrollToSubstring(int start, int end) override { view()->setSelection(start, end); }
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return QString();
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                         int* end) const override {
        rangeAt(offset, type, start, end);
        return text(*start, *end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                             int* end) const override {
        rangeAt(offset, type, start, end);
        if (*start <= 0) {
            *start = *end = 0;
            return QString();
        }
        rangeAt(*start - 1, type, start, end);
        return text(*start, *end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                            int* end) const override {
        rangeAt(offset, type, start, end);
        if (*end >= characterCount()) {
            *start = *end = characterCount();
            return QString();
        }
        // The end is exclusive, so it is already the first offset of the next unit.
        rangeAt(*end, type, start, end);
        return text(*start, *end);
    }

private:
    TranscriptView* view() const { return static_cast<TranscriptView*>(widget()); }
    const LineStore& lines() const { return view()->transcript()->lines(); }

    // The character, word or line around an offset; a line takes its break with it.
    void rangeAt(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const {
        const int count = characterCount();
        // Offsets outside the text are clamped; at the very end the range is empty. The
        // one-character range set next is the answer for CharBoundary and the fallback for an
        // empty store, which must not reach lineAt.
        offset = qBound(0, offset, count);
        *start = offset;
        *end = qMin(offset + 1, count);
        if (type == QAccessible::CharBoundary || lines().isEmpty()) {
            return;
        }
        if (type == QAccessible::NoBoundary) {
            *start = 0;
            *end = count;
            return;
        }
        const int line = lines().lineAt(offset);
        const int lineStart = lines().position(line);
        const int lineEnd = lineStart + lines().length(line);
        // Sentence and paragraph boundaries are treated as lines too. The last line has no break,
        // so its end is capped at count.
        if (type != QAccessible::WordBoundary) {
            *start = lineStart;
            *end = qMin(lineEnd + 1, count);
            return;
        }
        // At the line's end the "word" is its break.
        const LineStore::Range word = lines().wordAt(offset);
        // An empty word keeps the one-character range set above.
        if (word.end > word.start) {
            *start = word.start;
            *end = word.end;
        }
    }
};

QAccessibleInterface* transcriptFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(TranscriptView::staticMetaObject.className()) && object &&
        object->isWidgetType()) {
        return new TranscriptAccessible(static_cast<TranscriptView*>(object));
    }
    // Null leaves other classes to Qt's remaining factories.
    return nullptr;
}

}  // namespace

void InstallTranscriptAccessibility() {
    static std::once_flag once;
    // Repeated calls install the factory only once.
    std::call_once(once, [] { QAccessible::installFactory(transcriptFactory); });
}

void TranscriptCaretMoved(TranscriptView* view) {
    if (!QAccessible::isActive()) {
        return;
    }
    if (view->hasSelection()) {
        QAccessibleTextSelectionEvent event(view, view->selectionStart(), view->selectionEnd());
        // The event assumes the caret is at the selection's end; a selection made backwards has it
        // at the start.
        event.setCursorPosition(view->caretPosition());
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextCursorEvent event(view, view->caretPosition());
        QAccessible::updateAccessibility(&event);
    }
}

void TranscriptTextAppended(TranscriptView* view, int position) {
    if (!QAccessible::isActive()) {
        return;
    }
    const Transcript* transcript = view->transcript();
    // Must run after the text is in the store, with position where the new part begins. If "cd"
    // follows "ab" as a new line, position 2 reports 2 to 5, the break included; the subtracted 1
    // leaves out the end mark.
    const QString text = transcript->lines().plainText(position, transcript->characterCount() - 1);
    QAccessibleTextInsertEvent event(view, position, text);
    QAccessible::updateAccessibility(&event);
}
