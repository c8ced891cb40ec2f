#pragma once

#include <QFrame>

class QLabel;
class QLineEdit;
class QToolButton;

// The find bar over a transcript: the text to look for, the next and previous match, how many
// there are ("Keine Treffer" when none) and a close box. Enter and F3 go on, Shift with them
// goes back, Escape closes.
class FindBar : public QFrame {
    Q_OBJECT
public:
    explicit FindBar(QWidget* parent = nullptr);

    QString text() const;
    void showCount(int matches);
    void open();

signals:
    void textChanged(const QString& text);
    void nextRequested();
    void previousRequested();
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* button(const QString& text, const QString& name);

    QLineEdit* txtFind_;
    QLabel* lblStatus_;
};
