#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

// Moves the views of a screen change: the incoming view slides in from the
// right (push) or the bottom (present), the outgoing one out to the right
// (pop) or the bottom (dismiss). Both views already sit at their final
// geometry in the same parent when run() is called. Without animation
// (Animations off, or animated false) done runs before run() returns.
// Main thread only.
class Transition
{
public:
    enum class Kind { None, Push, Pop, Present, Dismiss };

    static void run(
        Kind kind, QWidget *incoming, QWidget *outgoing, bool animated, std::function<void()> done);
    // Completes every running transition at once (a new transition never
    // starts over a running one).
    static void finishAll();
    static bool isRunning();
};
