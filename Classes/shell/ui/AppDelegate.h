#pragma once

#include "ApplicationDelegate.h"

#include <QPointer>

#include <memory>

class QMainWindow;

// The application delegate: for now it loads the settings record and shows
// the main window; the launch proper builds on it.
class AppDelegate : public ApplicationDelegate
{
public:
    AppDelegate();
    ~AppDelegate() override;

    // The running application's delegate, or nullptr.
    static AppDelegate *sharedInstance();

    bool didFinishLaunching() override;
    unsigned supportedOrientations(QObject *window) override;

    QMainWindow *window() const { return m_window.get(); }

    // Orientation mask answered for every window: 2 portrait, 30 all.
    unsigned supportedOrientationMask = 2;

private:
    std::unique_ptr<QMainWindow> m_window;
};
