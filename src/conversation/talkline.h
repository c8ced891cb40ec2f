#pragma once

#include "conversation/nickcompletion.h"
#include "conversation/pastepacer.h"
#include "conversation/spelling.h"

#include <memory>

#include <QMenu>
#include "conversation/talkinterpreter.h"

#include <QComboBox>

#include <functional>

// The talk line at the bottom of a conversation window: an editable combo box whose list is the
// input history. Enter hands the line over; pasting text with line breaks hands over each line,
// after asking when there are many, and no faster than the server takes them. Where the window
// names its users, Tab completes nicknames.
class TalkLine : public QComboBox {
    Q_OBJECT
public:
    using UserSource = std::function<QStringList()>;

    explicit TalkLine(QWidget* parent = nullptr);

    const TalkHistory& history() const { return history_; }
    void setCompletionUsers(UserSource users) { users_ = std::move(users); }
    // Underlines misspelt words and offers corrections in the context menu; null switches
    // that off. Not owned.
    void setSpellChecker(ISpellChecker* checker);
    ISpellChecker* spellChecker() const { return speller_; }
    // The line edit's menu, with corrections first when pos is on a misspelt word.
    std::unique_ptr<QMenu> contextMenuAt(const QPoint& pos);

    // More pasted lines than this are sent only after the user agreed.
    static constexpr int kPasteLinesWithoutQuestion = 5;

signals:
    void talkMessage(const QString& text);

protected:
    // Keys reach the combo box, which holds the focus for its line edit; the filter catches
    // keys sent to the line edit itself.
    void keyPressEvent(QKeyEvent* event) override;
    // Tab moves the focus before keyPressEvent sees it; completion must come first.
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(QKeyEvent* key);
    void submit();
    bool pasteLines();
    bool completeNick();
    void recheckSpelling();
    void showContextMenu(const QPoint& pos);
    void showHistory();

    TalkHistory history_;
    PastePacer pacer_;
    NickCompleter completer_;
    UserSource users_;
    ISpellChecker* speller_ = nullptr;
    QList<WordRange> misspelled_;
};
