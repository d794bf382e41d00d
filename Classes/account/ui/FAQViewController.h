#pragma once

#include "AboViewController.h"

// The help tab's screen: the settings screen as it is, over which the tab
// bar opens the help page each time the tab is chosen. Main thread only.
class FAQViewController : public AboViewController
{
public:
    // Registers the "FAQViewController" screen with the shell's module
    // screens (the help tab). Main thread.
    static void registerModuleScreen();

    using AboViewController::AboViewController;
};
