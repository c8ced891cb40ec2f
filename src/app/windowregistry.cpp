/*
 * Looks up, makes and drops channel, dialog and whois windows by name, and stacks child windows on
 * one rectangle or puts them back. The free functions ask App() for the registry on each call and
 * hand the work to the list of the matching kind. The stacking part keeps its state in two places:
 * the on/off mode in the program state and the old rectangle in each window.
 */
#include "app/windowregistry.h"

#include "app/appstate.h"

// The lambdas read factory_ when a window is wanted, not now, so a factory given later through
// setFactory() is used at once. factory_ is initialised after the lists, so no list may call its
// lambda while being built.
WindowRegistry::WindowRegistry(IWindowFactory* factory)
    : channels(QStringLiteral("Channel %1 not found"),
               [this](const QString& room) {
                   return factory_ ? factory_->createChannelWindow(room) : nullptr;
               }),
      dialogs(QStringLiteral("Dialog with %1 not found"),
              [this](const QString& nickname) {
                  return factory_ ? factory_->createDialogWindow(nickname) : nullptr;
              }),
      whois(QStringLiteral("Whois about %1 not found"),
            [this](const QString& nickname) {
                return factory_ ? factory_->createWhoisWindow(nickname) : nullptr;
            }),
      factory_(factory) {}

IChannelWindow* getChannelWindow(const QString& room, bool create) {
    WindowRegistry* registry = App().Registry;
    return registry ? registry->channels.get(room, create) : nullptr;
}

IDialogWindow* getDialogWindow(const QString& nickname, bool create) {
    WindowRegistry* registry = App().Registry;
    return registry ? registry->dialogs.get(nickname, create) : nullptr;
}

IWhoisWindow* getWhoisWindow(const QString& nickname, bool create) {
    WindowRegistry* registry = App().Registry;
    return registry ? registry->whois.get(nickname, create) : nullptr;
}

void removeChannelWindow(const QString& room) {
    if (WindowRegistry* registry = App().Registry) {
        registry->channels.remove(room);
    }
}

void removeDialogWindow(const QString& nickname) {
    if (WindowRegistry* registry = App().Registry) {
        registry->dialogs.remove(nickname);
    }
}

void removeWhoisWindow(const QString& nickname) {
    if (WindowRegistry* registry = App().Registry) {
        registry->whois.remove(nickname);
    }
}

void ArrangeSharedPlacement(bool mode, const IChildWindow* reference) {
    ProgramState& app = App();
    // Asking for the mode already in force does nothing, so a second switch-on with another
    // reference can't overwrite the remembered places with the shared one.
    if ((app.SharedPlacementMode != 0) == mode || (mode && !reference)) {
        return;
    }
    const QRect target = reference ? reference->placement() : QRect();
    // A copy: moving a window may make it re-enter its own layout code.
    const QList<IChildWindow*> windows = app.TaskbarWindows;
    for (IChildWindow* window : windows) {
        if (!mode) {
            if (window->ori.isValid()) {
                window->setPlacement(window->ori);
            }
        } else if (window->isNormalState() && window->placement() != target) {
            // Must be saved before the move, which changes what placement() returns.
            window->ori = window->placement();
            window->setPlacement(target);
        }
    }
    app.SharedPlacementMode = mode ? -1 : 0;
}
