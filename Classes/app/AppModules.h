#pragma once

// Registers every module's screens with the shell's screen registry (tab
// roots, the settings screen) and gives the rules screens their way to the
// application. Once, before the launch. Main thread only.
namespace AppModules {
void registerScreens();
}
