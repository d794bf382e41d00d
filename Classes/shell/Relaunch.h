#pragma once

// Starting the app again in the same process slot: the language is fixed
// for a whole run (the program entry sets it before the first text), so a
// new language takes a new start, as on the phone. The run command and
// desktop launchers keep waiting on the same process.
// Main thread only.
namespace Relaunch {

// Ends the event loop; main() then starts the program again.
void request();
bool requested();
// Replaces this process with a new run of the program; returns only when
// that failed (reported on the console).
void exec(const char *program);

} // namespace Relaunch
