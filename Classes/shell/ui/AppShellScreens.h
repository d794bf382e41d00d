#pragma once

#include "ShellScreens.h"

// The shell's own screens in the application delegate's makers (launch
// screen, start screen, tab bar and its nine tabs, the modules-ready call),
// and the screens' hooks connected to the application state and services.
// Called from main() before the application delegate is made. Main thread
// only.
namespace AppShellScreens {

ShellScreens install(ShellScreens screens);
void connectHooks();

} // namespace AppShellScreens
