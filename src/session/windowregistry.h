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

    WindowList<IChannelWindow> channels;
    WindowList<IDialogWindow> dialogs;
    WindowList<IWhoisWindow> whois;

private:
    IWindowFactory* factory_;
};
