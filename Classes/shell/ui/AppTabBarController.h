#pragma once

#include "TabBarController.h"

// The app's tab bar: the platform's tab bar controller, portrait only.
// Main thread only.
class AppTabBarController : public TabBarController
{
    Q_OBJECT

public:
    explicit AppTabBarController(QObject *parent = nullptr)
        : TabBarController(parent)
    { }
    unsigned supportedOrientations() const { return 2; }

protected:
    void viewWillAppear(bool animated) override;
};
