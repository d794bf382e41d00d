#pragma once

class QWidget;

// Desktop quitting for the app's window: closing it (also from the window
// manager while a modal dialog is up), or Ctrl+Q (the platform's Quit key)
// anywhere in the app, ends the program, whatever else is open (a dialog,
// a web page whose engine keeps windows of its own, a video). Like a
// signal, it leaves the event loop without asking other windows first, so
// nothing can refuse it. Main thread only.
namespace QuitOnClose {

void install(QWidget *window);

} // namespace QuitOnClose
