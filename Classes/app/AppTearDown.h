#pragma once

// The end of a run: the shared instances are destroyed in one order, each
// before what it holds or uses (an owner of background work before the
// client its work uses, the data controllers before the files and settings
// they save to), then whatever the order does not name, newest first.
// Called by the application delegate's tear-down, after the executor has
// stopped and the screens are gone. Main thread only.
namespace AppTearDown {

void run();

} // namespace AppTearDown
