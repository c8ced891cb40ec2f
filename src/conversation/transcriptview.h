#pragma once

#include "conversation/transcriptsearch.h"

#include <QPlainTextEdit>

class FindBar;
class Transcript;

// Shows a Transcript's document, follows the newest line and reports clicks. The user can
// select and copy but not edit: the windows only ever append. A plain-text edit lays out only
// what it shows, so long transcripts stay cheap; it still draws every piece's own format.
class TranscriptView : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TranscriptView(Transcript* transcript, QWidget* parent = nullptr);

    Transcript* transcript() const { return transcript_; }
    int caretPosition() const;
    // The word at the caret (blanks and line breaks bound it).
    QString wordAtCaret() const;

    // Ctrl+F, F3 and Shift+F3 anywhere in window open the find bar and step through matches.
    void installFindKeys(QWidget* window);
    void openFindBar();
    FindBar* findBar() const { return findBar_; }
    void findNext(bool backward);

signals:
    // A left-button release with the caret inside a link word, with the whole word.
    void linkClicked(const QString& word);
    // Any button released over the transcript, after the caret has moved.
    void mouseReleased(Qt::MouseButton button, const QPoint& globalPos);

protected:
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // Moves the caret to the end and scrolls there now; appends schedule this themselves.
    void followNewestLine();

private:
    void scheduleFollow();
    void searchChanged(const QString& text);
    void highlightVisibleMatches();
    void placeFindBar();

    bool followPending_ = false;
    FindBar* findBar_ = nullptr;
    TranscriptSearch search_;

    Transcript* transcript_;
};
