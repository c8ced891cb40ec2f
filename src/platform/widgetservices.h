#pragma once

#include "platform/services.h"

// Message boxes as desktop dialogs, trace lines on stderr, documents through the desktop.
class WidgetServices : public IPlatformServices {
public:
    Answer messageBox(const QString& text, Icon icon, Buttons buttons,
                      const QString& title) override;
    int choose(const QString& text, Icon icon, const QString& title,
               const QStringList& buttons) override;
    void debugString(const QString& message) override;
    bool openDocument(const QString& target, bool inNewBrowserWindow) override;
};
