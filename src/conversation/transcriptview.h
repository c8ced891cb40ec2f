#pragma once

#include "conversation/linelayouts.h"
#include "conversation/linesearch.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>

class FindBar;
class QTimer;
class Transcript;

// Shows a Transcript, follows the newest line and reports clicks. The user can select and copy
// but not edit: the windows only ever append. Only the lines on screen are laid out, so new
// lines cost what they add and a transcript of a million lines scrolls like a short one.
//
// Positions are those of the transcript (characters and line breaks).
class TranscriptView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TranscriptView(Transcript* transcript, QWidget* parent = nullptr);
    ~TranscriptView() override;

    Transcript* transcript() const { return transcript_; }
    int caretPosition() const { return caret_; }
    int selectionStart() const { return qMin(anchor_, caret_); }
    int selectionEnd() const { return qMax(anchor_, caret_); }
    bool hasSelection() const { return anchor_ != caret_; }
    QString selectedText() const;
    // Puts the anchor and the caret, and scrolls the caret into view.
    void setSelection(int anchor, int caret);
    void selectAll();
    void copy() const;
    // The word at the caret (blanks and line breaks bound it).
    QString wordAtCaret() const;

    // The caret's rectangle for a position, in viewport coordinates, and the position under a
    // viewport point.
    QRect positionRect(int position) const;
    int positionAt(const QPoint& point) const;
    // The first line past the last one shown whole.
    int endOfVisibleLines() const;
    // How many lines are laid out now (those on screen and a few around them).
    int laidOutLineCount() const { return layouts_.cachedCount(); }
    // New lines are followed (caret, scroll position, screen readers) with the next picture;
    // until then this is true.
    bool followsSoon() const { return followPending_; }

    // Ctrl+F, F3 and Shift+F3 anywhere in window open the find bar and step through matches.
    void installFindKeys(QWidget* window);
    void openFindBar();
    void findNext(bool backward);

signals:
    // A left-button release with the caret inside a link word, with the whole word.
    void linkClicked(const QString& word);
    // Any button released over the transcript, after the caret has moved.
    void mouseReleased(Qt::MouseButton button, const QPoint& globalPos);
    // The find bar was closed (Escape or its close box); the window puts the focus back where
    // the user types.
    void findBarClosed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

    // Moves the caret to the end and scrolls there now; appends schedule this themselves.
    void followNewestLine();

private:
    // Lines arriving faster than the screen shows them repaint once a frame.
    static constexpr int kFrameMs = 16;
    // New lines are followed at most this often: a flood is shown at 25 pictures a second,
    // which no reader can tell from more, at a fraction of the drawing. A line after a quiet
    // spell shows at once.
    static constexpr int kFollowFrameMs = 40;

    void scheduleFollow();
    void updateScrollRange();
    // Brings the scroll range (and, after new lines, the position at the end) up to date.
    void settle() const;
    void showFrame();
    void setTop(int line);
    void showBarValue();
    void scrollByPixels(int dy);
    void clampToEnd();
    void ensureVisible(int position);
    void centerOn(int position);
    int lineTop(int line) const;
    void moveCaret(int position, bool keepAnchor);
    // Shows the caret and selection where they now are and tells assistive tools.
    void caretChanged();
    bool moveByKey(QKeyEvent* event);
    int rowStep(int position, int direction) const;
    void dragScroll();
    void repaintSoon(int frameMs = kFrameMs);
    void paintLine(QPainter& painter, int line, int y, const QRect& clip);
    void searchChanged(const QString& text);
    void highlightVisibleMatches();
    void placeFindBar();
    void selectMatch(const LineSearch::Match& match);

    Transcript* transcript_;
    mutable LineLayouts layouts_;
    int top_ = 0;
    // Pixels of the first line above the screen; where the bar's end puts the first line.
    int offset_ = 0;
    int endTop_ = 0;
    int endOffset_ = 0;
    int rowHeight_ = 1;  // of one row of text
    int anchor_ = 0;
    int caret_ = 0;
    // The end of the text as assistive tools last heard of it.
    int reportedEnd_ = 0;
    bool followPending_ = false;
    // New lines since the scroll range was last worked out; whether to end up at the end.
    bool rangeDirty_ = false;
    bool followEnd_ = false;
    bool painting_ = false;
    bool dragging_ = false;
    QPoint dragPoint_;
    QTimer* dragTimer_ = nullptr;
    // Bursts of lines repaint at most once a frame.
    QTimer* frameTimer_ = nullptr;
    QTimer* followTimer_ = nullptr;
    QElapsedTimer lastPaint_;
    FindBar* findBar_ = nullptr;
    LineSearch search_;
    QList<LineSearch::Match> matches_;
};
