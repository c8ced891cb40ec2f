/*
 * Answers for a desktop that is not there: messages go to stderr and questions get a fixed answer
 * at once, without reading any input.
 */
#include "platform/services.h"

#include <QProcess>
#include <QStringList>

#include <cstdio>

IPlatformServices::Answer ConsoleServices::messageBox(const QString& text, Icon, Buttons buttons,
                                                      const QString& title) {
    std::fprintf(stderr, "[%s] %s\n", qPrintable(title), qPrintable(text));
    switch (buttons) {
        case Buttons::YesNo:
        // Cancel is not given here: YesNoCancel also yields Yes, and OkCancel falls through to Ok.
        case Buttons::YesNoCancel: return Answer::Yes;
        default: return Answer::Ok;
    }
}

// Without a desktop nobody can answer: the declining button.
int ConsoleServices::choose(const QString& text, Icon, const QString& title,
                            const QStringList& buttons) {
    std::fprintf(stderr, "[%s] %s\n", qPrintable(title), qPrintable(text));
    return int(buttons.size()) - 1;
}

void ConsoleServices::debugString(const QString& message) {
    std::fprintf(stderr, "velmoraqx.trace: %s\n", qPrintable(message));
}

bool ConsoleServices::openDocument(const QString& target, bool) {
    // The target is passed as one argument, without a shell. True means only that xdg-open was
    // started.
    return QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{target});
}
