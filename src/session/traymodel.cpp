/*
 * Combines the user's switches, the desktop's support and the unread state into one changed()
 * signal. The setters all go through update(), while tab marks are read live from the task bar,
 * which must outlive this object.
 */
#include "session/traymodel.h"

#include "session/taskbarmodel.h"

TrayModel::TrayModel(TaskbarModel& taskbar, QObject* parent) : QObject(parent), taskbar_(taskbar) {
    // A tab that gets or loses its mark can change the icon; nothing else of the tab matters.
    const auto tabsChanged = [this] {
        // With two marked tabs, clearing one leaves marked() true, so no signal goes out.
        if (marked() != lastMarked_) {
            lastMarked_ = marked();
            emit changed();
        }
    };
    connect(&taskbar_, &TaskbarModel::tabChanged, this, tabsChanged);
    // The tab is already gone from tabs() when this arrives, so its mark no longer counts.
    connect(&taskbar_, &TaskbarModel::tabRemoved, this, tabsChanged);
}

void TrayModel::setOptions(bool showIcon, bool closeToTray) {
    update(showIcon, closeToTray, available_, unseen_);
}

void TrayModel::setAvailable(bool available) {
    update(showIcon_, closeToTray_, available, unseen_);
}

void TrayModel::attentionWhileAway() {
    update(showIcon_, closeToTray_, available_, true);
}

void TrayModel::frameActivated() {
    update(showIcon_, closeToTray_, available_, false);
}

int TrayModel::markedTabs() const {
    int count = 0;
    for (const TaskbarModel::Tab& tab : taskbar_.tabs()) {
        count += tab.marked ? 1 : 0;
    }
    return count;
}

void TrayModel::update(bool showIcon, bool closeToTray, bool available, bool unseen) {
    if (showIcon == showIcon_ && closeToTray == closeToTray_ && available == available_ &&
        unseen == unseen_) {
        return;
    }
    showIcon_ = showIcon;
    closeToTray_ = closeToTray;
    available_ = available;
    unseen_ = unseen;
    // Brought up to date before the signal, so the next tab change does not report the same state
    // again.
    lastMarked_ = marked();
    emit changed();
}
