// The option pages of the client's own features: auto-join, highlighting and notifications,
// spelling, and the readable text logs of rooms and dialogs. Values are kept per user with the
// other options; the features read them when a window opens or a login is made.
#include "app/appstate.h"
#include "app/misc.h"
#include "conversation/highlightrules.h"
#include "mainwindow/frmoptionen.h"
#include "platform/hunspellchecker.h"

#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

// These builders take the page indexes 5 to 9. The two log pages differ only in caption, object
// names, option and folder, so one function builds both.
void frmOptionen::buildFeaturePages() {
    buildAutoJoinPage();
    buildHighlightPage();
    buildSpellingPage();
    buildLogPage(8, QStringLiteral("Chat / Logs"), "chkTextLogs", &options_.Chat.TextLogs,
                 "cmdOpenChannelLogs", QStringLiteral("logs/channels"));
    buildLogPage(9, QStringLiteral("Dialoge / Logs"), "chkDialogTextLogs",
                 &options_.Dialogs.DialogTextLogs, "cmdOpenDialogLogs",
                 QStringLiteral("logs/dias"));
}

// A list the user edits as text, one entry per line, stored as it is typed.
QPlainTextEdit* frmOptionen::addTextList(QWidget* page, const char* name, const QString& label,
                                         const char* labelName, const QString& settingName,
                                         const QString& fallback) {
    // The caption takes 34 pixels from 22 to 56, just above the edit box at 58; a text that wraps
    // to more lines needs that box moved down.
    QLabel* caption = addLabel(page, labelName, label, QRect(12, 22, 395, 34));
    caption->setWordWrap(true);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* edit = new QPlainTextEdit(page);
    edit->setObjectName(QLatin1String(name));
    edit->setAccessibleName(caption->text());
    // Otherwise Tab would be typed into the list and could not be used to leave the box.
    edit->setTabChangesFocus(true);
    edit->setGeometry(12, 58, 290, 130);
    // Filled in before textChanged is connected; in the other order, building the page would
    // already save the text, even when it is just the fallback.
    edit->setPlainText(UserOptionText(settingName, fallback, nickName_));
    caption->setBuddy(edit);
    // Each change saves the whole text at once. settingName is captured by value because the
    // parameter is a reference to a string that is gone once the page is built.
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, settingName] {
        SaveUserOptionText(settingName, edit->toPlainText(), nickName_);
    });
    return edit;
}

void frmOptionen::buildAutoJoinPage() {
    QGroupBox* page = addPage(5, QStringLiteral("Chat / Auto-Join"));
    addTextList(page, "txtAutoJoin",
                QStringLiteral("Diese Räume nach jedem Login betreten (einen pro Zeile):"),
                "lblAutoJoin", QStringLiteral("AutoJoin"), QString());
}

void frmOptionen::buildHighlightPage() {
    QGroupBox* page = addPage(6, QStringLiteral("Chat / Highlighting"));
    addTextList(page, "txtHighlightWords",
                QStringLiteral("Zeilen mit diesen Wörtern hervorheben (eines pro Zeile, %me% "
                               "steht für den eigenen Nickname):"),
                "lblHighlightWords", QStringLiteral("HighlightWords"),
                HighlightRules::defaultText());
    addCheckBox(page, "chkNotify",
                QStringLiteral("Desktop-Benachrichtigung, wenn VelmoraQX nicht aktiv ist"), 196,
                &options_.Chat.Notify);
}

void frmOptionen::buildSpellingPage() {
    QGroupBox* page = addPage(7, QStringLiteral("Chat / Korrektur"));
    QCheckBox* check = addCheckBox(page, "chkSpellCheck",
                                   QStringLiteral("Rechtschreibung in der Eingabezeile prüfen"), 24,
                                   &options_.Chat.SpellCheck);
    QLabel* label =
        addLabel(page, "lblSpellLanguage", QStringLiteral("Wörterbuch:"), QRect(12, 52, 90, 20));
    auto* languages = new QComboBox(page);
    languages->setObjectName(QStringLiteral("cboSpellLanguage"));
    languages->setAccessibleName(QStringLiteral("Wörterbuch"));
    languages->setGeometry(104, 50, 150, 22);
    label->setBuddy(languages);
    const QStringList installed = HunspellChecker::installedLanguages();
    languages->addItems(installed);
    const QString chosen =
        UserOptionText(QStringLiteral("SpellLanguage"), QStringLiteral("de_DE"), nickName_);
    // indexOf gives -1 for a stored language that is not installed, and qMax turns that into 0,
    // the first entry: with de_DE stored and only en_GB installed, en_GB is shown. An empty list
    // leaves the box without a selection.
    languages->setCurrentIndex(qMax(0, static_cast<int>(installed.indexOf(chosen))));
    // Connected after the list is filled and the entry chosen, since both can change the current
    // text and would overwrite the stored language without the user's doing.
    connect(languages, &QComboBox::currentTextChanged, this, [this](const QString& language) {
        SaveUserOptionText(QStringLiteral("SpellLanguage"), language, nickName_);
        // Sent after saving, so a receiver that reads the option again finds the new language.
        emit userOptionsChanged();
    });
    QLabel* note = addLabel(page, "lblSpellNote",
                            installed.isEmpty()
                                ? QStringLiteral("Kein Wörterbuch installiert (zum Beispiel das "
                                                 "Paket hunspell-de-de).")
                                : QStringLiteral("Gilt sofort auch für offene Räume und Dialoge."),
                            QRect(12, 80, 395, 34));
    note->setWordWrap(true);
    // Disabling does not untick the box, so the user's choice is kept while no dictionary is
    // installed.
    if (installed.isEmpty()) {
        check->setEnabled(false);
        languages->setEnabled(false);
    }
}

void frmOptionen::buildLogPage(int index, const QString& caption, const char* checkName,
                               bool* value, const char* buttonName, const QString& folder) {
    QGroupBox* page = addPage(index, caption);
    addCheckBox(page, checkName,
                QStringLiteral("Zusätzlich ein lesbares Textprotokoll (UTF-8) je Tag führen"), 24,
                value);
    auto* open = new QPushButton(QStringLiteral("Protokollordner &öffnen"), page);
    open->setObjectName(QLatin1String(buttonName));
    // The ampersand in the button's text marks its shortcut letter; the accessible name leaves it
    // out.
    open->setAccessibleName(QStringLiteral("Protokollordner öffnen"));
    open->setGeometry(12, 56, 180, 25);
    // folder is captured by value: the parameter refers to a temporary string that no longer
    // exists when the button is clicked.
    connect(open, &QPushButton::clicked, this, [folder] {
        const QString path = ProgramFile(folder);
        // The folder may not exist before the first log is written, so it is created with its
        // missing parents; an existing one is left as it is.
        QDir().mkpath(path);
        OpenDocument(path, false);
    });
}
