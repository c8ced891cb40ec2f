#pragma once

#include "session/windowinterfaces.h"
#include "session/windowlist.h"

#include <QString>

// Open conversation and whois windows, one list per kind, found again by room name or
// nickname. The lists make missing windows through the window factory.
class WindowRegistry {
public:
    explicit WindowRegistry(IWindowFactory* factory = nullptr);
    // The lists reach the factory through this object.
    WindowRegistry(const WindowRegistry&) = delete;
    WindowRegistry& operator=(const WindowRegistry&) = delete;

    void setFactory(IWindowFactory* factory) { factory_ = factory; }
    IWindowFactory* factory() const { return factory_; }

    // The registry's operations by their established names, each one list's own.
    IChannelWindow* getChannelWindow(const QString& room, bool create) {
        return channels.get(room, create);
    }
    IDialogWindow* getDialogWindow(const QString& nickname, bool create) {
        return dialogs.get(nickname, create);
    }
    IWhoisWindow* getWhoisWindow(const QString& nickname, bool create) {
        return whois.get(nickname, create);
    }
    IChannelWindow* newChannelWindow(const QString& room) { return channels.create(room); }
    IDialogWindow* newDialogWindow(const QString& nickname) { return dialogs.create(nickname); }
    IWhoisWindow* newWhoisWindow(const QString& nickname) { return whois.create(nickname); }
    void removeChannelWindow(const QString& room) { channels.remove(room); }
    void removeDialogWindow(const QString& nickname) { dialogs.remove(nickname); }
    void removeWhoisWindow(const QString& nickname) { whois.remove(nickname); }

    WindowList<IChannelWindow> channels;
    WindowList<IDialogWindow> dialogs;
    WindowList<IWhoisWindow> whois;

private:
    IWindowFactory* factory_;
};
