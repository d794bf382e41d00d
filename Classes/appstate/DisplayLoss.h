#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// The display going away under the app: the X server ends (a logout, a
// crash, a remote session dropped). Qt's X11 platform then prints "The X11
// connection broke ..." and calls exit(1) at once, from inside the event
// loop (or Xlib does, from whichever thread met the broken connection), so
// the event loop never returns and the exit handlers run under threads
// still at work. Seeing that line first, the app ends as its own quit
// does: `quit` runs on the main thread (what the quit path saves is saved),
// a console line says why, and the process ends with status 1 before the
// exit handlers run.
// Threads: install on the main thread, before its event loop runs; Qt's
// messages may come from any thread.
namespace DisplayLoss {

// Whether one of Qt's messages is the one it prints as the display's
// connection breaks.
bool isLossMessage(QtMsgType type, const QString &message);

// Watches Qt's messages from now on (the messages themselves still reach
// the console as before).
void install(std::function<void()> quit);

} // namespace DisplayLoss
