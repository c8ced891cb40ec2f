#pragma once

#include "session/windowinterfaces.h"

#include <QList>
#include <QPair>
#include <QString>

// Open conversation and whois windows, found again by room name or nickname. Keys are compared
// without regard to letter case; the order of the collections is the order of creation. A
// lookup that finds nothing (and may not create) gives nullptr; lastError() then names it.
class WindowRegistry {
public:
    explicit WindowRegistry(IWindowFactory* factory = nullptr) : factory_(factory) {}

    void setFactory(IWindowFactory* factory) { factory_ = factory; }
    IWindowFactory* factory() const { return factory_; }

    IChannelWindow* getChannelWindow(const QString& room, bool create);
    IDialogWindow* getDialogWindow(const QString& nickname, bool create);
    IWhoisWindow* getWhoisWindow(const QString& nickname, bool create);

    IChannelWindow* newChannelWindow(const QString& room);
    IDialogWindow* newDialogWindow(const QString& nickname);
    IWhoisWindow* newWhoisWindow(const QString& nickname);

    void removeChannelWindow(const QString& room);
    void removeDialogWindow(const QString& nickname);
    void removeWhoisWindow(const QString& nickname);

    QList<IChannelWindow*> channelWindows() const;
    QList<IDialogWindow*> dialogWindows() const;
    QList<IWhoisWindow*> whoisWindows() const;

    // The not-found text of the last lookup that failed ("Channel X not found", ...).
    QString lastError() const { return lastError_; }

private:
    template <class W>
    using Entries = QList<QPair<QString, W*>>;

    template <class W>
    static W* find(const Entries<W>& entries, const QString& key);
    template <class W>
    static void remove(Entries<W>& entries, const QString& key);
    template <class W>
    static QList<W*> values(const Entries<W>& entries);

    IWindowFactory* factory_;
    Entries<IChannelWindow> channels_;
    Entries<IDialogWindow> dialogs_;
    Entries<IWhoisWindow> whois_;
    QString lastError_;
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
