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

// The same operations on the program's registry (App().Registry); without one every lookup
// finds nothing and every removal is ignored.
IChannelWindow* getChannelWindow(const QString& room, bool create);
IDialogWindow* getDialogWindow(const QString& nickname, bool create);
IWhoisWindow* getWhoisWindow(const QString& nickname, bool create);
void removeChannelWindow(const QString& room);
void removeDialogWindow(const QString& nickname);
void removeWhoisWindow(const QString& nickname);

// Lays every child window of the task-bar list over the reference window's rectangle (mode
// true) or puts them back where they were (mode false). Windows never moved by the shared
// placement have no placement memory and are left where they are on restore.
void ArrangeSharedPlacement(bool mode, const IChildWindow* reference);
