#pragma once

#include <QPoint>
#include <QString>

#include <functional>

class IChildWindow;
class ISpellChecker;
class QWidget;

// What the conversation windows need from the frame around them: its two pop-up menus and new
// browser windows. The desktop's window factory provides it; the windows never reach for the
// main window themselves.
class IConversationHost {
public:
    virtual ~IConversationHost() = default;
    // The main window's user menu, acting on the session's popup channel (set by the caller).
    virtual void popupUserMenu(const QPoint& globalPos) = 0;
    // The main window's channel menu, its word-information item captioned wordInfoCaption.
    virtual void popupChannelMenu(const QPoint& globalPos, const QString& wordInfoCaption) = 0;
    // A new browser window showing url.
    virtual void openBrowser(const QString& url) = 0;
    // The dictionary for the talk lines when the user switched spelling on and one is
    // installed; null otherwise.
    virtual ISpellChecker* spellChecker() { return nullptr; }
    // A line that concerns the user arrived in window: mark its tab and, when the program is
    // not the active one, ask for attention with a desktop notification.
    virtual void attention(IChildWindow* /*window*/, const QString& /*title*/,
                           const QString& /*text*/) {}
    // The quick-button bar of a channel window, made a child of parent; a pressed button calls
    // clicked(caption, text). Null when the host has no bar (the window keeps an empty place).
    // The title of the song the frame's player plays; empty while none plays.
    virtual QString nowPlaying() const { return QString(); }
    using QuickButtonClicked = std::function<void(const QString&, const QString&)>;
    virtual QWidget* createQuickButtons(QWidget* /*parent*/, QuickButtonClicked /*clicked*/) {
        return nullptr;
    }
};
