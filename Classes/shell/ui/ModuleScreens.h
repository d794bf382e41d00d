#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

class ViewController;

// The screens of other subsystems that the shell shows (tab roots, the
// settings screen, the course choice), made by factories that those
// subsystems register from main() before the launch, by interface name:
//   "GPSView" (tab 0), "SCStart" (tab 1), "GameTypeViewController" (tab 2),
//   "CategoriesViewController" (tab 3, options {"module": 3}),
//   "TimerView" (tab 4), "AboView" (tab 5 with {"nModuleIndex": -1,
//   "isFromTabbar": true}; from the start screen with {"nModuleIndex": -1}),
//   "FAQViewController" (tab 6), "SupportRequestsView" (tab 7),
//   "ShareView" (tab 8), "SCPlace" (the course choice, {"callingModule": 1}).
// A name without a factory gets a placeholder screen that shows its title.
//
// Actions are calls into those screens, by name, registered the same way:
//   "SCStart.start" (the scorecard tab's first screen, after showModule 1):
//   default: when no round is active, push the "SCPlace" screen onto the
//   screen's navigation, without animation.
//   "HelpWebSheet" (present the help page; options {"url"}; the finished
//   callback must run when it closes): default: a plain screen with the
//   address and a close button, presented on the window's root.
// Main thread only; the registry lives for the whole run.
class ModuleScreens
{
public:
    using Factory = std::function<ViewController *(const QVariantMap &options)>;
    using Action = std::function<void(
        ViewController *screen, const QVariantMap &options, std::function<void()> finished)>;

    static void registerScreen(const QString &name, Factory factory);
    static void registerAction(const QString &name, Action action);
    static bool hasScreen(const QString &name);
    static bool hasAction(const QString &name);

    // A new screen (never nullptr).
    static ViewController *create(const QString &name, const QVariantMap &options = {});
    static void perform(const QString &name, ViewController *screen, const QVariantMap &options = {},
        std::function<void()> finished = {});

    // Tests: forget every registration.
    static void reset();
};
