#include "session/windowregistry.h"

#include "app/appstate.h"

namespace {

bool sameKey(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

template <class W>
W* WindowRegistry::find(const Entries<W>& entries, const QString& key) {
    for (const auto& entry : entries) {
        if (sameKey(entry.first, key)) {
            return entry.second;
        }
    }
    return nullptr;
}

template <class W>
void WindowRegistry::remove(Entries<W>& entries, const QString& key) {
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (sameKey(entries.at(i).first, key)) {
            entries.removeAt(i);
            return;
        }
    }
}

template <class W>
QList<W*> WindowRegistry::values(const Entries<W>& entries) {
    QList<W*> result;
    result.reserve(entries.size());
    for (const auto& entry : entries) {
        result.append(entry.second);
    }
    return result;
}

QList<IChannelWindow*> WindowRegistry::channelWindows() const {
    return values(channels_);
}
QList<IDialogWindow*> WindowRegistry::dialogWindows() const {
    return values(dialogs_);
}
QList<IWhoisWindow*> WindowRegistry::whoisWindows() const {
    return values(whois_);
}

IChannelWindow* WindowRegistry::getChannelWindow(const QString& room, bool create) {
    if (IChannelWindow* window = find(channels_, room)) {
        return window;
    }
    if (create) {
        return newChannelWindow(room);
    }
    lastError_ = QStringLiteral("Channel ") + room + QStringLiteral(" not found");
    return nullptr;
}

IDialogWindow* WindowRegistry::getDialogWindow(const QString& nickname, bool create) {
    if (IDialogWindow* window = find(dialogs_, nickname)) {
        return window;
    }
    if (create) {
        return newDialogWindow(nickname);
    }
    lastError_ = QStringLiteral("Dialog with ") + nickname + QStringLiteral(" not found");
    return nullptr;
}

IWhoisWindow* WindowRegistry::getWhoisWindow(const QString& nickname, bool create) {
    if (IWhoisWindow* window = find(whois_, nickname)) {
        return window;
    }
    if (create) {
        return newWhoisWindow(nickname);
    }
    lastError_ = QStringLiteral("Whois about ") + nickname + QStringLiteral(" not found");
    return nullptr;
}

IChannelWindow* WindowRegistry::newChannelWindow(const QString& room) {
    IChannelWindow* window = factory_ ? factory_->createChannelWindow(room) : nullptr;
    if (window) {
        channels_.append({room, window});
    } else {
        lastError_ = QStringLiteral("Channel ") + room + QStringLiteral(" not found");
    }
    return window;
}

IDialogWindow* WindowRegistry::newDialogWindow(const QString& nickname) {
    IDialogWindow* window = factory_ ? factory_->createDialogWindow(nickname) : nullptr;
    if (window) {
        dialogs_.append({nickname, window});
    } else {
        lastError_ = QStringLiteral("Dialog with ") + nickname + QStringLiteral(" not found");
    }
    return window;
}

IWhoisWindow* WindowRegistry::newWhoisWindow(const QString& nickname) {
    IWhoisWindow* window = factory_ ? factory_->createWhoisWindow(nickname) : nullptr;
    if (window) {
        whois_.append({nickname, window});
    } else {
        lastError_ = QStringLiteral("Whois about ") + nickname + QStringLiteral(" not found");
    }
    return window;
}

void WindowRegistry::removeChannelWindow(const QString& room) {
    remove(channels_, room);
}
void WindowRegistry::removeDialogWindow(const QString& nickname) {
    remove(dialogs_, nickname);
}
void WindowRegistry::removeWhoisWindow(const QString& nickname) {
    remove(whois_, nickname);
}

IChannelWindow* getChannelWindow(const QString& room, bool create) {
    WindowRegistry* registry = App().Registry;
    return registry ? registry->getChannelWindow(room, create) : nullptr;
}

IDialogWindow* getDialogWindow(const QString& nickname, bool create) {
    WindowRegistry* registry = App().Registry;
    return registry ? registry->getDialogWindow(nickname, create) : nullptr;
}

IWhoisWindow* getWhoisWindow(const QString& nickname, bool create) {
    WindowRegistry* registry = App().Registry;
    return registry ? registry->getWhoisWindow(nickname, create) : nullptr;
}

void removeChannelWindow(const QString& room) {
    if (WindowRegistry* registry = App().Registry) {
        registry->removeChannelWindow(room);
    }
}

void removeDialogWindow(const QString& nickname) {
    if (WindowRegistry* registry = App().Registry) {
        registry->removeDialogWindow(nickname);
    }
}

void removeWhoisWindow(const QString& nickname) {
    if (WindowRegistry* registry = App().Registry) {
        registry->removeWhoisWindow(nickname);
    }
}

void ArrangeSharedPlacement(bool mode, const IChildWindow* reference) {
    ProgramState& app = App();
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
            window->ori = window->placement();
            window->setPlacement(target);
        }
    }
    app.SharedPlacementMode = mode ? -1 : 0;
}
