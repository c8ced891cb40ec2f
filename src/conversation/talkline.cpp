/*
 * Turns keys and pastes on an editable combo box into talkMessage signals. Keys arrive through
 * event, keyPressEvent or the filter on the line edit and meet in handleKey, which completes a
 * nick, submits the line or splits a paste. Submitted and pasted lines both pass through pacer_,
 * whose lineReady is forwarded as talkMessage. Spelling runs beside this: each text change
 * schedules recheckSpelling, and the ranges it stores decide where the context menu offers
 * corrections.
 */
#include "conversation/talkline.h"

#include "app/appstate.h"
#include "platform/services.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTextCharFormat>
#include <QTimer>

#include <algorithm>

TalkLine::TalkLine(QWidget* parent) : QComboBox(parent), pacer_(PastePacer::Clock(), this) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The history is a drop-down list only: an editable combo box would complete a typed start
    // from it, and Enter would send an older line the user did not type.
    setCompleter(nullptr);
    setMaxVisibleItems(TalkHistory::kMaxEntries);
    setAccessibleName(QStringLiteral("Eingabezeile"));
    lineEdit()->installEventFilter(this);
    pacer_.setObjectName(QStringLiteral("pacer"));
    connect(&pacer_, &PastePacer::lineReady, this, &TalkLine::talkMessage);
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
        if (speller_) {
            // After the line edit finished its own update of the text.
            QTimer::singleShot(0, this, &TalkLine::recheckSpelling);
        }
    });
}

void TalkLine::setSpellChecker(ISpellChecker* checker) {
    speller_ = checker;
    lineEdit()->setContextMenuPolicy(checker ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
    if (checker) {
        // The unique connection keeps a second checker from opening the menu twice per click.
        connect(lineEdit(), &QWidget::customContextMenuRequested, this, &TalkLine::showContextMenu,
                Qt::UniqueConnection);
    }
    // Also needed for null: it empties misspelled_ and sends an empty format list, which removes
    // the old underlines.
    recheckSpelling();
}

// The line edit draws extra formats given as input-method attributes (relative to the
// caret); that is how the wavy underline gets under a word without replacing the widget.
void TalkLine::recheckSpelling() {
    QLineEdit* edit = lineEdit();
    misspelled_ = speller_
                      ? MisspelledWords(edit->text(), *speller_, users_ ? users_() : QStringList())
                      : QList<WordRange>();
    QTextCharFormat wavy;
    wavy.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    wavy.setUnderlineColor(Qt::red);
    QList<QInputMethodEvent::Attribute> attributes;
    for (const WordRange& word : misspelled_) {
        // Starts count from the caret, so a word at 10 with the caret at 14 gets -4.
        attributes.append({QInputMethodEvent::TextFormat, word.start - edit->cursorPosition(),
                           word.length, wavy});
    }
    // With no preedit or commit text, the event changes only the formats, not the line.
    QInputMethodEvent event(QString(), attributes);
    QCoreApplication::sendEvent(edit, &event);
}

void TalkLine::showContextMenu(const QPoint& pos) {
    // The temporary pointer lives until exec returns, so the menu is deleted only after it has
    // closed.
    contextMenuAt(pos)->exec(lineEdit()->mapToGlobal(pos));
}

std::unique_ptr<QMenu> TalkLine::contextMenuAt(const QPoint& pos) {
    QLineEdit* edit = lineEdit();
    std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
    const QString text = edit->text();
    const WordRange word = WordAt(text, edit->cursorPositionAt(pos));
    // The word must match a range from the last recheck exactly; the checker is not asked again
    // here.
    const bool wrong = std::any_of(misspelled_.begin(), misspelled_.end(),
                                   [&word](const WordRange& w) { return w == word; });
    if (speller_ && wrong && word.length > 0) {
        // Everything is inserted before this standard entry, so the suggestions keep their order
        // and stand on top.
        QAction* first = menu->actions().value(0);
        const QStringList suggestions = speller_->suggestions(text.mid(word.start, word.length));
        for (const QString& suggestion : suggestions) {
            QAction* action = new QAction(suggestion, menu.get());
            connect(action, &QAction::triggered, this, [edit, word, suggestion] {
                QString line = edit->text();
                // In "see teh cat" the range is start 4, length 3; choosing "the" replaces it and
                // puts the caret at 7.
                line.replace(word.start, word.length, suggestion);
                edit->setText(line);
                edit->setCursorPosition(word.start + static_cast<int>(suggestion.size()));
            });
            menu->insertAction(first, action);
        }
        if (suggestions.isEmpty()) {
            QAction* none = new QAction(QStringLiteral("Keine Vorschläge"), menu.get());
            none->setEnabled(false);
            menu->insertAction(first, none);
        }
        menu->insertSeparator(first);
    }
    return menu;
}

void TalkLine::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(event)) {
        QComboBox::keyPressEvent(event);
    }
}

bool TalkLine::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier && completeNick()) {
            return true;
        }
    }
    return QComboBox::event(event);
}

bool TalkLine::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::KeyPress &&
        handleKey(static_cast<QKeyEvent*>(event))) {
        // Consumes the key, so the line edit does not act on it as well.
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

bool TalkLine::handleKey(QKeyEvent* key) {
    if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
        return completeNick();
    }
    // Each key other than a plain Tab ends the completion in progress; Tab returns above, so
    // repeated Tabs keep the completer's state.
    completer_.reset();
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        submit();
        return true;
    }
    // False when the clipboard holds no line break; the usual paste into the line then follows.
    return key->matches(QKeySequence::Paste) && pasteLines();
}

void TalkLine::submit() {
    const QString text = lineEdit()->text();
    if (text.isEmpty()) {
        return;
    }
    // Cleared before showHistory, which puts back whatever text it finds in the line.
    lineEdit()->clear();
    history_.add(text);
    showHistory();
    pacer_.enqueue({text});
}

bool TalkLine::pasteLines() {
    // Text copied on this desktop ends its lines with a bare line feed; a paste splits at any
    // line end, as it would from a Windows clipboard.
    QString text = QApplication::clipboard()->text();
    // CR LF goes first, or it would count as two line ends: "a\r\nb\rc" becomes "a\nb\nc", then
    // gets CR LF throughout, the only break SplitPastedLines knows.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const QStringList lines = SplitPastedLines(text);
    if (lines.isEmpty()) {
        return false;
    }
    // Only lines with text count towards the question: five go out unasked, six ask first. The
    // empty ones are still enqueued.
    const auto nonEmpty = std::count_if(lines.begin(), lines.end(),
                                        [](const QString& line) { return !line.isEmpty(); });
    if (nonEmpty > kPasteLinesWithoutQuestion && App().Services &&
        App().Services->messageBox(QStringLiteral("%1 Zeilen senden?").arg(nonEmpty),
                                   IPlatformServices::Icon::Question,
                                   IPlatformServices::Buttons::YesNo,
                                   QStringLiteral("Einfügen")) != IPlatformServices::Answer::Yes) {
        // A refusal still consumes the key; returning false would paste the text into the line
        // instead.
        return true;
    }
    // Pasted lines bypass history_, and text already typed stays in the line.
    pacer_.enqueue(lines);
    return true;
}

bool TalkLine::completeNick() {
    if (!users_) {
        return false;
    }
    QLineEdit* edit = lineEdit();
    const NickCompleter::Edit result =
        completer_.complete(edit->text(), edit->cursorPosition(), users_());
    // With no change, hasWordBefore decides: true swallows the Tab, false lets the focus move on.
    if (!result.changed) {
        // Nothing to complete: Tab keeps moving the focus, so the keyboard can leave the line.
        return NickCompleter::hasWordBefore(edit->text(), edit->cursorPosition());
    }
    edit->setText(result.text);
    // Must follow setText, which moves the caret to the end.
    edit->setCursorPosition(result.caret);
    return true;
}

void TalkLine::showHistory() {
    // Rebuilding the list overwrites the edit text, so it is saved here and restored last. Filling
    // an empty combo box also selects its first entry, which the index -1 undoes.
    const QString typed = lineEdit()->text();
    clear();
    addItems(history_.entries());
    setCurrentIndex(-1);
    lineEdit()->setText(typed);
}
