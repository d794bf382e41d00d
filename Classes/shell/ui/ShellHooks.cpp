/*
 * Forwards each screen request to the app's hook when one is set, or else to a default. The only
 * state of its own is a fallback flag. The getter and setter hooks are chosen independently, so
 * the flag is read only without moduleLoadedFinished and written only without
 * setModuleLoadedFinished.
 */
#include "ShellHooks.h"

#include "AppTabBarController.h"
#include "AppTabs.h"
#include "NavigationController.h"
#include "StartViewController.h"
#include "Window.h"

// Created on first use and shared by every screen.
ShellHooks &ShellHooks::shared()
{
    // Never destroyed: the hooks hold what the app gave them.
    static ShellHooks &hooks = *new ShellHooks;
    return hooks;
}

bool ShellHooks::isModuleLoadedFinished() const
{
    return moduleLoadedFinished ? moduleLoadedFinished() : m_moduleLoadedFinished;
}

void ShellHooks::markModuleLoadedFinished(bool finished)
{
    if (setModuleLoadedFinished)
        setModuleLoadedFinished(finished);
    else
        m_moduleLoadedFinished = finished;
}

void ShellHooks::moduleAccessed(int index) const
{
    if (setModuleAccessed)
        setModuleAccessed(index);
}

void ShellHooks::startViewAccessed() const
{
    if (setStartViewAccessed)
        setStartViewAccessed();
}

void ShellHooks::gpsScorecardActive() const
{
    if (setGpsScorecardActive)
        setGpsScorecardActive();
}

void ShellHooks::translationsForRules(bool rules) const
{
    if (useRulesTranslations)
        useRulesTranslations(rules);
}

void ShellHooks::prepareRulePictures() const
{
    if (prepareCachedFiles)
        prepareCachedFiles();
}

// The screen argument reaches only the hook. By default nothing happens without a key window,
// without a loaded start screen, or when the start screen sits in no navigation controller.
void ShellHooks::goHome(ViewController *screen) const
{
    if (showHomeScreen) {
        showHomeScreen(screen);
        return;
    }
    StartViewController *start = StartViewController::sharedInstanceOf();
    NavigationController *navigation = start ? start->navigationController() : nullptr;
    if (Window *window = Window::keyWindow(); window && navigation)
        window->setRootViewController(navigation);
}

// The default passes the key window and the last tab bar made.
void ShellHooks::openModule(int index) const
{
    if (showModule)
        showModule(index);
    else
        AppTabs::showModule(Window::keyWindow(), AppTabs::lastTabBar(), index);
}
