#pragma once

#include "AlertController.h"
#include "NavigationController.h"
#include "ViewController.h"
#include "Window.h"

// A window of the app's size with one screen that stays, for what shows an
// alert over the top screen. Main thread only.
class AlertWindow
{
public:
    AlertWindow()
    {
        window.resize(Window::kDefaultWidth, Window::kDefaultHeight);
        auto *screen = new ViewController;
        screen->setTitle(QStringLiteral("Pinlore"));
        window.setRootViewController(new NavigationController(screen));
        window.makeKeyAndVisible();
    }

    // The alert over the top screen, or nullptr.
    AlertController *shownAlert() { return qobject_cast<AlertController *>(window.topMostViewController()); }

    Window window;
};
