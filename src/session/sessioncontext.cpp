/*
 * Moves the task bar's windows onto one shared rectangle and back, with each window's ori as the
 * memory of its old place and SharedPlacementMode as the guard against applying the same mode
 * twice.
 */
#include "session/sessioncontext.h"

void ArrangeSharedPlacement(SessionContext& session, bool mode, const IChildWindow* reference) {
    if ((session.SharedPlacementMode != 0) == mode || (mode && !reference)) {
        return;
    }
    const QRect target = reference ? reference->placement() : QRect();
    // A copy: moving a window may make it re-enter its own layout code.
    const QList<IChildWindow*> windows = session.taskbar.TaskbarWindows();
    for (IChildWindow* window : windows) {
        if (!mode) {
            if (window->ori.isValid()) {
                window->setPlacement(window->ori);
            }
        } else if (window->isNormalState() && window->placement() != target) {
            // Must be read before setPlacement, or the old place is lost.
            window->ori = window->placement();
            window->setPlacement(target);
        }
    }
    session.SharedPlacementMode = mode ? -1 : 0;
}
