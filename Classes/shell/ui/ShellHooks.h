#pragma once

#include <functional>

class ViewController;

// What the shell's screens ask of the application delegate and the shell's
// services. The application delegate fills these at start-up; a hook left
// empty keeps the default below, so the screens also work on their own (in
// tests, and before the delegate wires them).
//   moduleLoadedFinished / setModuleLoadedFinished: the start-up-ended flag
//       (default: a flag kept here);
//   setModuleAccessed(index), setStartViewAccessed(), setGpsScorecardActive():
//       the delegate's flags (default: nothing);
//   useRulesTranslations(bool): the translation locale for the rules tab
//       (true) or the app (false) (default: nothing);
//   prepareCachedFiles(): unpacks the packaged rule pictures (default:
//       nothing);
//   showHomeScreen(screen): back to the start screen (default: the start
//       screen's navigation becomes the key window's root);
//   showModule(index): the tab bar as the root with that tab (default:
//       AppTabs::showModule on the key window and the last tab bar made).
// Main thread only.
struct ShellHooks
{
    std::function<bool()> moduleLoadedFinished;
    std::function<void(bool)> setModuleLoadedFinished;
    std::function<void(int)> setModuleAccessed;
    std::function<void()> setStartViewAccessed;
    std::function<void()> setGpsScorecardActive;
    std::function<void(bool rules)> useRulesTranslations;
    std::function<void()> prepareCachedFiles;
    std::function<void(ViewController *)> showHomeScreen;
    std::function<void(int)> showModule;

    static ShellHooks &shared();

    // The calls the screens make: the hook, or the default.
    bool isModuleLoadedFinished() const;
    void markModuleLoadedFinished(bool finished);
    void moduleAccessed(int index) const;
    void startViewAccessed() const;
    void gpsScorecardActive() const;
    void translationsForRules(bool rules) const;
    void prepareRulePictures() const;
    void goHome(ViewController *screen) const;
    void openModule(int index) const;

private:
    bool m_moduleLoadedFinished = false;
};
