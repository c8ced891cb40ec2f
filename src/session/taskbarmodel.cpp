/*
 * Keeps the task-bar tabs and reports changes by index through signals, so that a view can follow.
 * tabs_ holds what is drawn and windows_ the pointers; the window id links the two. A new tab is
 * selected at once, SelectTaskbarTab is held to three selections per clock second, and a click
 * goes straight to the window's focus. Removal shifts indexes, so methods that take a window look
 * its index up anew.
 */
#include "session/taskbarmodel.h"

#include "session/windowinterfaces.h"

#include <QTime>

namespace {

int secondsSinceMidnight() {
    // The clock second rounded to a whole number, as the rate limit counts it.
    const QTime now = QTime::currentTime();
    // Adding 500 rounds to the nearest second: 1499 ms gives 1, 1500 ms gives 2.
    return (now.msecsSinceStartOfDay() + 500) / 1000;
}

}  // namespace

TaskbarModel::TaskbarModel(QObject* parent) : QObject(parent), clock_(secondsSinceMidnight) {}

QString TaskbarModel::TabCaption(const QString& windowCaption) {
    return windowCaption + QString(50, QLatin1Char(' '));
}

const QStringList& TaskbarModel::IconKeys() {
    static const QStringList keys = {
        QStringLiteral("channel-off"), QStringLiteral("channel-on"), QStringLiteral("dia-off"),
        QStringLiteral("dia-on"),      QStringLiteral("shutdown"),   QStringLiteral("block"),
        QStringLiteral("news-text"),   QStringLiteral("news-empty"), QStringLiteral("explorer"),
        QStringLiteral("desktop"),     QStringLiteral("shell"),      QStringLiteral("logo"),
        QStringLiteral("users"),       QStringLiteral("options"),    QStringLiteral("browser"),
        QStringLiteral("whois"),       QStringLiteral("mail"),       QStringLiteral("foren"),
    };
    return keys;
}

IChildWindow* TaskbarModel::windowOf(quint64 id) const {
    for (IChildWindow* window : windows_) {
        if (window->windowId() == id) {
            return window;
        }
    }
    return nullptr;
}

int TaskbarModel::indexOf(const IChildWindow* window) const {
    if (!window) {
        return -1;
    }
    for (int i = 0; i < tabs_.size(); ++i) {
        if (tabs_.at(i).windowId == window->windowId()) {
            return i;
        }
    }
    return -1;
}

void TaskbarModel::AddTaskbarTab(IChildWindow* window, const QString& iconKey) {
    if (!window) {
        return;
    }
    const QString caption = window->caption();
    tabs_.append(Tab{window->windowId(), TabCaption(caption), caption, iconKey});
    windows_.append(window);
    // Announced before it is selected, so a view knows the tab when selectionChanged arrives. This
    // selection takes no token.
    emit tabInserted(int(tabs_.size()) - 1);
    select(int(tabs_.size()) - 1);
}

void TaskbarModel::UpdateTaskbarTab(IChildWindow* window, const QString& iconKey) {
    const int index = indexOf(window);
    if (index < 0) {
        return;
    }
    Tab& tab = tabs_[index];
    const QString caption = window->caption();
    tab.caption = TabCaption(caption);
    tab.toolTip = caption;
    // An empty key keeps the present icon.
    if (!iconKey.isEmpty()) {
        tab.iconKey = iconKey;
    }
    emit tabChanged(index);
}

void TaskbarModel::RemoveTaskbarTab(IChildWindow* window) {
    windows_.removeOne(window);
    const int index = indexOf(window);
    if (index < 0) {
        return;
    }
    tabs_.removeAt(index);
    // With tab 2 selected, removing tab 0 moves the selection to 1. Removing the selected last tab
    // falls back to the one before it, or to -1 when none is left; otherwise its successor takes
    // over the index.
    if (selected_ > index || selected_ >= tabs_.size()) {
        --selected_;
    }
    emit tabRemoved(index);
}

void TaskbarModel::SelectTaskbarTab(IChildWindow* window) {
    const int index = indexOf(window);
    // The user has seen the window, however fast the selections come.
    setMarked(index, false);
    // The token is taken first, so a call for a window without a tab counts too.
    if (!takeSelectionToken() || index < 0) {
        return;
    }
    select(index);
}

void TaskbarModel::MarkTaskbarTab(IChildWindow* window) {
    const int index = indexOf(window);
    if (index != selected_) {
        setMarked(index, true);
    }
}

void TaskbarModel::setMarked(int index, bool marked) {
    // A failed lookup (-1) ends here, and an unchanged mark emits nothing.
    if (index < 0 || index >= tabs_.size() || tabs_[index].marked == marked) {
        return;
    }
    tabs_[index].marked = marked;
    emit tabChanged(index);
}

void TaskbarModel::tabClicked(int index) {
    if (index < 0 || index >= tabs_.size()) {
        return;
    }
    // Set before the focus call, so code reached from there sees the new index; selectionChanged
    // is not emitted.
    selected_ = index;
    if (IChildWindow* window = windowOf(tabs_.at(index).windowId)) {
        window->focusWindow();
    }
}

void TaskbarModel::select(int index) {
    selected_ = index;
    emit selectionChanged(index);
}

bool TaskbarModel::takeSelectionToken() {
    const int second = clock_();
    // Refused calls are counted as well; the fourth within one second fails, and the next second
    // starts again at 1.
    if (second == lastSecond_) {
        ++selectionsThisSecond_;
        return selectionsThisSecond_ <= 3;
    }
    lastSecond_ = second;
    selectionsThisSecond_ = 1;
    return true;
}
