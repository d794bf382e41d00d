#pragma once

// Registers every module's screens with the shell's screen registry (tab
// roots, the settings screen), gives the rules screens their way to the
// application and installs the watch link. Once, before the launch. Main thread only.
namespace AppModules {
void registerScreens();
}
