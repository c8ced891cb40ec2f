#include "conversation/transcriptview.h"

#include "conversation/findbar.h"
#include "conversation/linestore.h"
#include "conversation/quietscrollbar.h"
#include "conversation/transcript.h"
#include "conversation/transcriptaccessible.h"
#include "conversation/transcriptlines.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>

namespace {

// The text's distance from the edges, as a text document keeps it.
constexpr int kMargin = 4;
// Lines a position's rectangle is worked out across before an estimate takes over.
constexpr int kMeasureLimit = 2000;
// Layouts kept beyond the screenful, so that scrolling a little lays nothing out again.
constexpr int kKeptAround = 64;
constexpr int kDragScrollMs = 50;

}  // namespace

TranscriptView::TranscriptView(Transcript* transcript, QWidget* parent)
    : QAbstractScrollArea(parent),
      transcript_(transcript),
      layouts_(&transcript->lines()),
      search_(&transcript->lines()) {
    QFont font(transcript::kFontFamily);
    font.setPointSizeF(transcript::kFontPointSize);
    layouts_.setFont(font);
    rowHeight_ = QFontMetrics(font).height();
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBar(new QuietScrollBar(Qt::Vertical, this));
    verticalScrollBar()->setSingleStep(1);
    // An opaque bar repaints alone; otherwise every change of it repaints the window's frame
    // beneath it too.
    verticalScrollBar()->setAutoFillBackground(true);
    // The right button belongs to the windows (the channel menu; nothing in a dialog).
    setContextMenuPolicy(Qt::NoContextMenu);
    anchor_ = caret_ = reportedEnd_ = transcript->characterCount() - 1;
    InstallTranscriptAccessibility();

    frameTimer_ = new QTimer(this);
    frameTimer_->setSingleShot(true);
    connect(frameTimer_, &QTimer::timeout, this, &TranscriptView::showFrame);
    // A timer rather than a posted call: it costs the loop no wake-up. Precise, so that it never
    // fires before the frame's time is up and the picture waits for yet another timer.
    followTimer_ = new QTimer(this);
    followTimer_->setSingleShot(true);
    followTimer_->setTimerType(Qt::PreciseTimer);
    connect(followTimer_, &QTimer::timeout, this, &TranscriptView::followNewestLine);
    dragTimer_ = new QTimer(this);
    dragTimer_->setInterval(kDragScrollMs);
    connect(dragTimer_, &QTimer::timeout, this, &TranscriptView::dragScroll);

    connect(transcript, &Transcript::lineAppended, this, &TranscriptView::scheduleFollow);
    connect(transcript, &Transcript::lastLineMarked, this, [this] { repaintSoon(); });
}

TranscriptView::~TranscriptView() = default;

QString TranscriptView::selectedText() const {
    return transcript_->lines().plainText(selectionStart(), selectionEnd());
}

void TranscriptView::setSelection(int anchor, int caret) {
    const int end = transcript_->characterCount() - 1;
    anchor_ = qBound(0, anchor, end);
    caret_ = qBound(0, caret, end);
    ensureVisible(caret_);
    caretChanged();
}

void TranscriptView::selectAll() {
    anchor_ = 0;
    caret_ = transcript_->characterCount() - 1;
    caretChanged();
}

void TranscriptView::copy() const {
    if (hasSelection()) {
        QApplication::clipboard()->setText(selectedText());
    }
}

QString TranscriptView::wordAtCaret() const {
    return transcript_->wordAtCaret(caret_);
}

// ---- Geometry ----

// The scroll bar counts lines: its value is the first line on screen, drawn from its top. At
// the bar's end the newest line sits at the bottom (the first line shown may then start above
// the screen); the wheel and the caret keys also scroll by pixels, so every row of a line
// taller than the screen can be reached.
void TranscriptView::updateScrollRange() {
    layouts_.setWidth(viewport()->width() - 2 * kMargin);
    const int count = transcript_->lineCount();
    const int room = viewport()->height() - 2 * kMargin;
    endTop_ = 0;
    endOffset_ = 0;
    int used = 0;
    for (int line = count - 1; line >= 0; --line) {
        used += layouts_.height(line);
        if (used >= room) {
            endTop_ = line;
            endOffset_ = used - room;
            break;
        }
    }
    // Not quietly: the scroll area shows or hides the bar on its range (and, its width changing,
    // comes back here through resizeEvent).
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, endTop_);
    bar->setPageStep(qMax(1, count - endTop_));
    if (bar->value() != top_) {
        top_ = bar->value();
        offset_ = 0;
    }
    clampToEnd();
}

void TranscriptView::clampToEnd() {
    if (top_ > endTop_ || (top_ == endTop_ && offset_ > endOffset_)) {
        top_ = endTop_;
        offset_ = endOffset_;
    }
}

int TranscriptView::endOfVisibleLines() const {
    settle();
    const int count = transcript_->lineCount();
    int y = kMargin - offset_;
    int line = top_;
    for (; line < count; ++line) {
        y += layouts_.height(line);
        if (y > viewport()->height()) {
            break;
        }
    }
    return qMax(line, qMin(top_ + 1, count));
}

int TranscriptView::lineTop(int line) const {
    int y = kMargin - offset_;
    const int step = line >= top_ ? 1 : -1;
    const int distance = qAbs(line - top_);
    if (distance > kMeasureLimit) {
        // Far off screen only the direction matters to callers; an estimate will do.
        return y + (line - top_) * rowHeight_;
    }
    for (int l = top_; l != line; l += step) {
        y += step * layouts_.height(step > 0 ? l : l - 1);
    }
    return y;
}

QRect TranscriptView::positionRect(int position) const {
    settle();
    const LineStore& lines = transcript_->lines();
    if (lines.isEmpty()) {
        return QRect(kMargin, kMargin, 1, fontMetrics().height());
    }
    const int line = lines.lineAt(position);
    const int offset = qBound(0, position - lines.position(line), lines.length(line));
    QTextLayout* layout = layouts_.layout(line);
    QTextLine row = layout->lineForTextPosition(offset);
    if (!row.isValid()) {
        row = layout->lineAt(0);
    }
    const int y = lineTop(line) + static_cast<int>(row.y());
    const int x = kMargin + static_cast<int>(row.cursorToX(offset));
    return QRect(x, y, 1, static_cast<int>(std::ceil(row.height())));
}

int TranscriptView::positionAt(const QPoint& point) const {
    settle();
    const LineStore& lines = transcript_->lines();
    if (lines.isEmpty()) {
        return 0;
    }
    int y = kMargin - offset_;
    for (int line = top_; line < lines.lineCount(); ++line) {
        const int height = layouts_.height(line);
        if (point.y() < y + height || line + 1 == lines.lineCount()) {
            QTextLayout* layout = layouts_.layout(line);
            const qreal local = qMax(0, point.y() - y);
            QTextLine row = layout->lineAt(layout->lineCount() - 1);
            for (int i = 0; i < layout->lineCount(); ++i) {
                if (local < layout->lineAt(i).y() + layout->lineAt(i).height()) {
                    row = layout->lineAt(i);
                    break;
                }
            }
            if (point.y() >= y + height) {
                return lines.position(line) + lines.length(line);
            }
            return lines.position(line) + row.xToCursor(point.x() - kMargin);
        }
        y += height;
    }
    return transcript_->characterCount() - 1;
}

// The first line on screen drawn from its top (at the bar's end: the newest line at the bottom).
void TranscriptView::setTop(int line) {
    settle();
    QScrollBar* bar = verticalScrollBar();
    {
        const QSignalBlocker quiet(bar);
        bar->setValue(line);
    }
    showBarValue();
}

void TranscriptView::showBarValue() {
    const int value = verticalScrollBar()->value();
    top_ = value;
    offset_ = value >= endTop_ ? endOffset_ : 0;
    clampToEnd();
    highlightVisibleMatches();  // only while the find bar is open
    repaintSoon();
}

// Moves the picture by pixels, across lines as needed, within the transcript's ends.
void TranscriptView::scrollByPixels(int dy) {
    settle();
    const int count = transcript_->lineCount();
    int line = top_;
    int y = offset_ + dy;
    while (y < 0 && line > 0) {
        --line;
        y += layouts_.height(line);
    }
    y = qMax(y, 0);
    while (line < count - 1 && y >= layouts_.height(line)) {
        y -= layouts_.height(line);
        ++line;
    }
    top_ = line;
    offset_ = y;
    clampToEnd();
    QScrollBar* bar = verticalScrollBar();
    {
        const QSignalBlocker quiet(bar);
        bar->setValue(top_);
    }
    highlightVisibleMatches();  // only while the find bar is open
    repaintSoon();
}

void TranscriptView::wheelEvent(QWheelEvent* event) {
    const QPoint pixels = event->pixelDelta();
    const int dy = !pixels.isNull() ? -pixels.y()
                                    : -event->angleDelta().y() * QApplication::wheelScrollLines() *
                                          rowHeight_ / 120;
    scrollByPixels(dy);
    event->accept();
}

void TranscriptView::ensureVisible(int position) {
    settle();
    const LineStore& lines = transcript_->lines();
    if (lines.isEmpty()) {
        return;
    }
    const int line = lines.lineAt(position);
    if (qAbs(line - top_) > kMeasureLimit) {
        setTop(line);
    }
    const QRect caret = positionRect(position);
    const int bottom = viewport()->height() - kMargin;
    if (caret.top() < kMargin) {
        scrollByPixels(caret.top() - kMargin);
    } else if (caret.bottom() >= bottom) {
        scrollByPixels(caret.bottom() + 1 - bottom);
    }
}

void TranscriptView::centerOn(int position) {
    settle();
    if (transcript_->lines().isEmpty()) {
        return;
    }
    const int line = transcript_->lines().lineAt(position);
    setTop(line - verticalScrollBar()->pageStep() / 2);
}

void TranscriptView::scrollContentsBy(int, int) {
    if (!painting_) {
        showBarValue();
    }
}

void TranscriptView::settle() const {
    if (!rangeDirty_) {
        return;
    }
    auto* self = const_cast<TranscriptView*>(this);
    self->rangeDirty_ = false;
    self->updateScrollRange();
    if (followEnd_) {
        self->followEnd_ = false;
        QScrollBar* bar = verticalScrollBar();
        const QSignalBlocker quiet(bar);
        bar->setValue(bar->maximum());
        self->top_ = self->endTop_;
        self->offset_ = self->endOffset_;
    }
}

void TranscriptView::showFrame() {
    settle();
    viewport()->update();
}

void TranscriptView::repaintSoon(int frameMs) {
    if (!lastPaint_.isValid() || lastPaint_.elapsed() >= frameMs) {
        showFrame();
    } else if (!frameTimer_->isActive()) {
        frameTimer_->start(frameMs - static_cast<int>(lastPaint_.elapsed()));
    }
}

// ---- Painting ----

void TranscriptView::paintEvent(QPaintEvent* event) {
    painting_ = true;
    settle();
    painting_ = false;
    QPainter painter(viewport());
    const QRect clip = event->rect();
    const int count = transcript_->lineCount();
    int y = kMargin - offset_;
    int line = top_;
    for (; line < count && y < viewport()->height(); ++line) {
        const int height = layouts_.height(line);
        if (y + height > clip.top() && y < clip.bottom() + 1) {
            paintLine(painter, line, y, clip);
        }
        y += height;
    }
    layouts_.keepOnly(top_ - kKeptAround, line + kKeptAround);
    lastPaint_.start();
}

void TranscriptView::paintLine(QPainter& painter, int line, int y, const QRect& clip) {
    const LineStore& lines = transcript_->lines();
    QTextLayout* layout = layouts_.layout(line);
    const int start = lines.position(line);
    const int end = start + lines.length(line);
    if (lines.isMarked(line)) {
        painter.fillRect(QRect(0, y, viewport()->width(), layouts_.height(line)),
                         transcript::kMarkedLine);
    }
    QList<QTextLayout::FormatRange> marks;
    QTextCharFormat found;
    found.setBackground(transcript::kFoundMatch);
    for (const LineSearch::Match& match : matches_) {
        if (match.start < end && match.end > start) {
            marks.append({match.start - start, match.end - match.start, found});
        }
    }
    if (hasSelection() && selectionStart() < end && selectionEnd() > start) {
        const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
        QTextCharFormat selected;
        selected.setBackground(palette().brush(group, QPalette::Highlight));
        selected.setForeground(palette().brush(group, QPalette::HighlightedText));
        const int from = qMax(selectionStart(), start);
        marks.append({from - start, qMin(selectionEnd(), end) - from, selected});
    }
    const QPointF origin(kMargin, y);
    layout->draw(&painter, origin, marks, clip);
    if (hasFocus() && caret_ >= start && caret_ <= end) {
        layout->drawCursor(&painter, origin, caret_ - start, 1);
    }
}

void TranscriptView::resizeEvent(QResizeEvent* event) {
    QScrollBar* bar = verticalScrollBar();
    const bool atEnd = bar->value() >= bar->maximum();
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    if (atEnd && !(findBar_ && findBar_->isVisible())) {
        setTop(bar->maximum());
    }
    placeFindBar();
    highlightVisibleMatches();
}

void TranscriptView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TranscriptView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void TranscriptView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        viewport()->update();
    }
}

// ---- Following new lines ----

// Lines often arrive in bursts (a user list, a ban list, a busy room); scrolling once when the
// burst is done looks the same on screen and costs what the burst added, not a layout per
// line. The scroll bar hears of new lines at once, as a bound that the burst's end corrects.
void TranscriptView::scheduleFollow() {
    const int count = transcript_->lineCount();
    QScrollBar* bar = verticalScrollBar();
    // Only once the lines surely fill more than the screen (each has a row at least), so that
    // the bar never flashes up for a short transcript.
    if (count - 1 > 2 * (bar->maximum() + bar->pageStep()) &&
        count * rowHeight_ > viewport()->height()) {
        bar->setMaximum(count - 1);
    }
    if (!followPending_) {
        followPending_ = true;
        // Straight to the next picture's time: a zero timer would cost every read of a busy
        // room one more turn of the event loop. After a quiet spell that time is now.
        const qint64 since = lastPaint_.isValid() ? lastPaint_.elapsed() : kFollowFrameMs;
        followTimer_->start(static_cast<int>(qMax<qint64>(0, kFollowFrameMs - since)));
    }
}

// The scroll range and the picture catch up at most once a frame: a flood of lines lays out
// what is shown, not every line that passes by.
void TranscriptView::followNewestLine() {
    followPending_ = false;
    followTimer_->stop();
    rangeDirty_ = true;
    TranscriptTextAppended(this, reportedEnd_);
    reportedEnd_ = transcript_->characterCount() - 1;
    // While the user searches, new lines must not pull the view away from a match; the view
    // follows again once the find bar is closed.
    if (findBar_ && findBar_->isVisible()) {
        highlightVisibleMatches();
        repaintSoon(kFollowFrameMs);
        return;
    }
    // The caret goes to the end even when the user had scrolled back, so the view follows.
    anchor_ = caret_ = transcript_->characterCount() - 1;
    followEnd_ = true;
    QScrollBar* bar = verticalScrollBar();
    if (bar->value() != bar->maximum()) {
        QSignalBlocker quiet(bar);
        bar->setValue(bar->maximum());
    }
    repaintSoon(kFollowFrameMs);
}

// ---- Find ----

void TranscriptView::installFindKeys(QWidget* window) {
    const auto add = [this, window](const QKeySequence& keys, auto action) {
        auto* shortcut = new QShortcut(keys, window);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    add(QKeySequence::Find, [this] { openFindBar(); });
    add(QKeySequence(Qt::Key_F3), [this] { findNext(false); });
    add(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { findNext(true); });
}

void TranscriptView::openFindBar() {
    if (!findBar_) {
        findBar_ = new FindBar(this);
        findBar_->setObjectName(QStringLiteral("findBar"));
        connect(findBar_, &FindBar::textChanged, this, &TranscriptView::searchChanged);
        connect(findBar_, &FindBar::nextRequested, this, [this] { findNext(false); });
        connect(findBar_, &FindBar::previousRequested, this, [this] { findNext(true); });
        connect(findBar_, &FindBar::closed, this, [this] {
            setViewportMargins(0, 0, 0, 0);
            matches_.clear();
            followNewestLine();
            emit findBarClosed();
        });
    }
    findBar_->open();
    placeFindBar();
}

void TranscriptView::selectMatch(const LineSearch::Match& match) {
    if (!match.isNull()) {
        anchor_ = match.start;
        caret_ = match.end;
        centerOn(caret_);
        caretChanged();
    }
}

void TranscriptView::searchChanged(const QString& text) {
    search_.setNeedle(text);
    findBar_->showCount(search_.count());
    // Typing looks from the newest line back: in a conversation that is the likeliest match.
    selectMatch(search_.find(transcript_->characterCount() - 1, true));
    highlightVisibleMatches();
}

void TranscriptView::findNext(bool backward) {
    if (!findBar_ || !findBar_->isVisible()) {
        openFindBar();
        return;
    }
    const int from = backward ? selectionStart() : selectionEnd();
    const LineSearch::Match match = search_.find(from, backward);
    findBar_->showCount(search_.count());
    selectMatch(match);
    highlightVisibleMatches();
}

// Only what is on screen is marked, so that a transcript of a million lines costs no more
// than one of a hundred.
void TranscriptView::highlightVisibleMatches() {
    if (!findBar_ || !findBar_->isVisible()) {
        return;
    }
    const LineStore& lines = transcript_->lines();
    if (lines.isEmpty()) {
        return;
    }
    const int last = qMin(endOfVisibleLines() + 1, lines.lineCount());
    const int to = last < lines.lineCount() ? lines.position(last) : lines.characterCount();
    matches_ = search_.matchesBetween(lines.position(top_), to);
    viewport()->update();
}

// The bar takes a strip above the text rather than covering the first lines.
void TranscriptView::placeFindBar() {
    if (findBar_ && !findBar_->isHidden()) {
        const int height = findBar_->sizeHint().height();
        setViewportMargins(0, height, 0, 0);
        const QRect area = contentsRect();
        findBar_->setGeometry(area.left(), area.top(), area.width(), height);
    }
}
