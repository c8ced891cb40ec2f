/*
 * Keeps a child window and its task-bar tab in step: loadChild() adds the tab and sets loaded_,
 * which unload() and the destructor check before removing it. Placement, state and raising go
 * through frame(), so they work with or without an MDI frame.
 */
#include "widgets/mdichild.h"

#include "session/sessioncontext.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

MdiChild::MdiChild(SessionContext& session, QWidget* parent) : QWidget(parent), session_(session) {}

// Only the tab is this class's own part of the unload; the rest belongs to the parts of the
// window that are already gone here (see the class comment).
MdiChild::~MdiChild() {
    if (loaded_) {
        loaded_ = false;
        session_.taskbar.RemoveTaskbarTab(this);
    }
}

// Without a QMdiSubWindow as parent the widget is its own frame, so the result is never null.
QWidget* MdiChild::frame() const {
    QWidget* parent = parentWidget();
    return qobject_cast<QMdiSubWindow*>(parent) ? parent : const_cast<MdiChild*>(this);
}

void MdiChild::focusWindow() {
    QWidget* outer = frame();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(outer)) {
        if (sub->isMinimized()) {
            sub->showNormal();
        }
        if (QMdiArea* area = sub->mdiArea()) {
            area->setActiveSubWindow(sub);
        }
    }
    outer->raise();
    setFocus();
}

QRect MdiChild::placement() const {
    return frame()->geometry();
}

void MdiChild::setPlacement(const QRect& rect) {
    frame()->setGeometry(rect);
}

bool MdiChild::isNormalState() const {
    return !(frame()->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized));
}

void MdiChild::loadChild(const QString& iconKey) {
    loaded_ = true;
    session_.taskbar.AddTaskbarTab(this, iconKey);
}

void MdiChild::closeEvent(QCloseEvent* event) {
    unload();
    event->accept();
}

void MdiChild::unload() {
    if (!loaded_) {
        return;
    }
    // Cleared before the work, so that a further unload() started from unloadChild() returns at
    // once.
    loaded_ = false;
    session_.taskbar.RemoveTaskbarTab(this);
    unloadChild();
}
