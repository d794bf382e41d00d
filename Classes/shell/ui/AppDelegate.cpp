/*
 * An application delegate that, on launch, loads the settings record and shows a fixed-size main
 * window that it owns.
 */
#include "AppDelegate.h"

#include "Application.h"
#include "ZRSettings.h"

#include <QMainWindow>

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() = default;

AppDelegate *AppDelegate::sharedInstance()
{
    Application *application = Application::shared();
    // nullptr when no application runs or when its delegate is another class.
    return application ? dynamic_cast<AppDelegate *>(application->delegate()) : nullptr;
}

bool AppDelegate::didFinishLaunching()
{
    // Loading the settings record creates its file on a first start.
    ZRSettings::sharedInstanceOf();

    m_window = std::make_unique<QMainWindow>();
    m_window->setWindowTitle(QStringLiteral("Pinlore"));
    m_window->resize(390, 844);
    m_window->show();
    return true;
}

unsigned AppDelegate::supportedOrientations(QObject *window)
{
    // The window is not consulted: every window gets the same mask.
    return supportedOrientationMask;
}
