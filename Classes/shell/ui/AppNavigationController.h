#pragma once

#include "NavigationController.h"

// The start navigation and the rules tab's navigation: the platform's
// navigation controller without changes of its own. Main thread only.
class AppNavigationController : public NavigationController
{
    Q_OBJECT

public:
    explicit AppNavigationController(ViewController *root = nullptr, QObject *parent = nullptr)
        : NavigationController(root, parent)
    { }
};
