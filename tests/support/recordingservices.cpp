/*
 * Answers dialogs and open requests without showing anything, logging each one for the test.
 * Replies come from queues the test fills, with a default once a queue is empty.
 */
#include "support/recordingservices.h"

IPlatformServices::Answer RecordingServices::messageBox(const QString& text, Icon icon,
                                                        Buttons buttons, const QString& title) {
    boxes.append({text, icon, buttons, title});
    if (!answers.isEmpty()) {
        return answers.takeFirst();
    }
    return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Answer::Yes : Answer::Ok;
}

int RecordingServices::choose(const QString& text, Icon icon, const QString& title,
                              const QStringList& buttons) {
    boxes.append({text, icon, Buttons::Ok, title});
    choices.append(buttons);
    // The default is the last button's index: 2 for three buttons.
    return chosen.isEmpty() ? int(buttons.size()) - 1 : chosen.takeFirst();
}

bool RecordingServices::openDocument(const QString& target, bool inNewBrowserWindow) {
    opened << target + (inNewBrowserWindow ? QStringLiteral("|browser") : QStringLiteral("|shell"));
    return openResult;
}
