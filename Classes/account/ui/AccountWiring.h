#pragma once

struct ShellScreens;

// Puts the account module into the app shell: the backend client set up at
// start, the country and language update, the welcome screen the launch
// shows while no user is stored, the settings tab, and the shell's part of a
// logout (through AppDelegate::sharedInstance()). Called once, before the
// launch, with the screens of the application delegate:
//     auto delegate = std::make_unique<AppDelegate>();
//     AccountWiring::install(delegate->screens());
// Main thread only.
namespace AccountWiring {
void install(ShellScreens &screens);
// The position of the settings screen among the nine tabs.
constexpr int kSettingsTab = 5;
} // namespace AccountWiring
