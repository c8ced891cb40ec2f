#pragma once

#include <QString>
#include <QStringList>

// Everything the program shows or hands to the desktop outside its own windows: message boxes,
// debugger trace output and opening a URL or document. Tests put a recorder in its place.
class IPlatformServices {
public:
    enum class Icon { None, Error, Question, Warning, Information };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~IPlatformServices() = default;

    virtual Answer messageBox(const QString& text, Icon icon, Buttons buttons,
                              const QString& title) = 0;
    // A question with buttons of its own; the answer is the index of the pressed button. The
    // last button is the one that declines, and Escape or closing the box presses it.
    virtual int choose(const QString& text, Icon icon, const QString& title,
                       const QStringList& buttons) = 0;
    virtual void debugString(const QString& message) = 0;
    // inNewBrowserWindow: open the target in a separate browser window rather than with
    // whatever the desktop associates with it.
    virtual bool openDocument(const QString& target, bool inNewBrowserWindow) = 0;
};

// Used where no desktop is available: boxes go to stderr and take their default answer.
class ConsoleServices : public IPlatformServices {
public:
    Answer messageBox(const QString& text, Icon icon, Buttons buttons,
                      const QString& title) override;
    int choose(const QString& text, Icon icon, const QString& title,
               const QStringList& buttons) override;
    void debugString(const QString& message) override;
    bool openDocument(const QString& target, bool inNewBrowserWindow) override;
};
