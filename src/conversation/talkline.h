#pragma once

#include "conversation/talkinterpreter.h"

#include <QComboBox>

// The talk line at the bottom of a conversation window: an editable combo box whose list is the
// input history. Enter hands the line over; pasting text with line breaks hands over each line.
class TalkLine : public QComboBox {
    Q_OBJECT
public:
    explicit TalkLine(QWidget* parent = nullptr);

    const TalkHistory& history() const { return history_; }

signals:
    void talkMessage(const QString& text);

protected:
    // Keys reach the combo box, which holds the focus for its line edit; the filter catches
    // keys sent to the line edit itself.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(QKeyEvent* key);
    void submit();
    bool pasteLines();
    void showHistory();

    TalkHistory history_;
};
