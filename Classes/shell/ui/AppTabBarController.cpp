#include "AppTabBarController.h"

#include "AppTabs.h"

void AppTabBarController::viewWillAppear(bool animated)
{
    TabBarController::viewWillAppear(animated);
    // The application delegate may have given the tabs straight to the bar.
    AppTabs::styleMore(this);
}
