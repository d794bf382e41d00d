#pragma once

#include <functional>

class QWidget;

// The window system's request to close a window (its close button, Alt+F4,
// a task bar's "Close"), seen before Qt drops it: Qt hands no close event
// to a window that a modal dialog blocks, so a window that must end the
// program on that request would ignore it while a dialog is up. X11 only;
// elsewhere nothing is watched (Qt's own close event still comes while no
// dialog blocks the window). Main thread only.
namespace WindowCloseRequest {

// `requested` runs on each request for the window, before Qt handles it;
// the watch goes with the window. False when this platform offers no watch.
bool watch(QWidget *window, std::function<void()> requested);

} // namespace WindowCloseRequest
