#include "session/windowinterfaces.h"

namespace {
// Ids start at 1 so that 0 never names a window.
quint64 g_nextWindowId = 1;
}  // namespace

IChildWindow::IChildWindow() : windowId_(g_nextWindowId++) {}

IChildWindow::~IChildWindow() = default;
