/*
 * Shows message boxes, prints trace lines and opens documents through Qt. messageBox turns its
 * icon and button set into Qt's, labels the buttons in German and turns the pressed one back into
 * an Answer; choose takes the caller's texts and answers with a position in that list. Both return
 * only once the dialog is closed, and other events are handled meanwhile.
 */
#include "platform/widgetservices.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include <cstdio>

namespace {

QMessageBox::Icon toIcon(IPlatformServices::Icon icon) {
    switch (icon) {
        case IPlatformServices::Icon::Error: return QMessageBox::Critical;
        case IPlatformServices::Icon::Question: return QMessageBox::Question;
        case IPlatformServices::Icon::Warning: return QMessageBox::Warning;
        case IPlatformServices::Icon::Information: return QMessageBox::Information;
        default: return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButtons toButtons(IPlatformServices::Buttons buttons) {
    switch (buttons) {
        case IPlatformServices::Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
        case IPlatformServices::Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
        case IPlatformServices::Buttons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        default: return QMessageBox::Ok;
    }
}

// The program speaks German whatever the desktop's language is, so its boxes do too (Qt would
// label the buttons from its own, usually missing, translations).
void labelButtonsInGerman(QMessageBox& box) {
    const struct {
        QMessageBox::StandardButton button;
        const char* text;
    } labels[] = {{QMessageBox::Ok, "OK"},
                  {QMessageBox::Cancel, "Abbrechen"},
                  {QMessageBox::Yes, "&Ja"},
                  {QMessageBox::No, "&Nein"}};
    for (const auto& label : labels) {
        // button() gives null for a button the box lacks, so one table serves all the sets
        // toButtons makes.
        if (QAbstractButton* button = box.button(label.button)) {
            button->setText(QString::fromUtf8(label.text));
        }
    }
}

}  // namespace

IPlatformServices::Answer WidgetServices::messageBox(const QString& text, Icon icon,
                                                     Buttons buttons, const QString& title) {
    QMessageBox box(toIcon(icon), title, text, toButtons(buttons));
    labelButtonsInGerman(box);
    switch (box.exec()) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        case QMessageBox::Cancel: return Answer::Cancel;
        // Ok lands here. Closing the box with Escape counts as Cancel where there is one, and as
        // No in a Yes/No box.
        default: return Answer::Ok;
    }
}

int WidgetServices::choose(const QString& text, Icon icon, const QString& title,
                           const QStringList& buttons) {
    QMessageBox box(toIcon(icon), title, text, QMessageBox::NoButton);
    QList<QAbstractButton*> pressable;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        // The last text is the refusal: of three, 0 and 1 get the accept role and 2 the reject
        // role.
        const bool declines = i == buttons.size() - 1;
        pressable << box.addButton(buttons.at(i),
                                   declines ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    }
    // Escape and the preset default both lead to the refusal; last() needs a non-empty list.
    if (!pressable.isEmpty()) {
        box.setEscapeButton(pressable.last());
        box.setDefaultButton(qobject_cast<QPushButton*>(pressable.last()));
    }
    box.exec();
    const qsizetype index = pressable.indexOf(box.clickedButton());
    // Without texts Qt adds an OK button of its own, which is not in the list, so the result is
    // -1.
    return index < 0 ? int(buttons.size()) - 1 : int(index);
}

void WidgetServices::debugString(const QString& message) {
    std::fprintf(stderr, "velmoraqx.trace: %s\n", qPrintable(message));
}

bool WidgetServices::openDocument(const QString& target, bool) {
    // An existing file wins over reading the text as an address.
    const QUrl url =
        QFileInfo::exists(target) ? QUrl::fromLocalFile(target) : QUrl::fromUserInput(target);
    return url.isValid() && QDesktopServices::openUrl(url);
}
