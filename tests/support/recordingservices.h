#pragma once

#include "platform/services.h"

#include <QList>
#include <QStringList>

// Records what the program would have shown or opened; message boxes answer from a script.
class RecordingServices : public IPlatformServices {
public:
    struct Box {
        QString text;
        Icon icon;
        Buttons buttons;
        QString title;
    };

    Answer messageBox(const QString& text, Icon icon, Buttons buttons,
                      const QString& title) override;
    int choose(const QString& text, Icon icon, const QString& title,
               const QStringList& buttons) override;
    void debugString(const QString& message) override { traces << message; }
    bool openDocument(const QString& target, bool inNewBrowserWindow) override;

    QList<Box> boxes;
    QList<Answer> answers;       // taken from the front; Ok/Yes when empty
    QList<QStringList> choices;  // the buttons of every choose(), recorded as boxes too
    QList<int> chosen;           // taken from the front; the last button when empty
    QStringList traces;
    QStringList opened;  // "target|browser" or "target|shell"
    bool openResult = true;
};
