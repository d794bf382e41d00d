#include "AboViewController.h"
#include "AppDelegate.h"
#include "AppRulesShell.h"
#include "Application.h"
#include "CategoriesViewController.h"
#include "DeviceInfo.h"
#include "GameTypeViewController.h"
#include "ModuleScreens.h"
#include "ProgramEntry.h"
#include "RulesYearManager.h"
#include "Sandbox.h"
#include "TimerViewController.h"
#include "UserDefaults.h"
#include "ZRSettings.h"

#include "Console.h"

#include <QApplication>
#include <QTimer>

namespace {

// The modules' screens that the shell shows in its tabs and from its start
// screen; the others keep their placeholders until their modules land.
void registerModuleScreens()
{
    ModuleScreens::registerScreen(QStringLiteral("GameTypeViewController"),
        [](const QVariantMap &) { return new GameTypeViewController; });
    ModuleScreens::registerScreen(QStringLiteral("CategoriesViewController"), [](const QVariantMap &options) {
        auto *screen = new CategoriesViewController;
        screen->setModule(options.value(QStringLiteral("module"), 3).toInt());
        screen->setResources(QStringLiteral("61-TippsModule"));
        return screen;
    });
    ModuleScreens::registerScreen(QStringLiteral("TimerView"), [](const QVariantMap &) { return new TimerViewController; });
    AboViewController::registerModuleScreen();
    // The rules screens reach the application state and content through it.
    AppRulesShell::install();
}

} // namespace

int main(int argc, char *argv[])
{
    // The folders exist before anything saves (the settings record may be
    // saved by the entry already).
    Sandbox::init();

    // Language and unit are fixed before the application object exists.
    ProgramEntry::prepare(UserDefaults::standard(), DeviceInfo::current(), &ZRSettings::sharedInstanceOf);
    RulesYearManager::registerDefaults();

    // Without a display the app still runs, on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);

    // Addresses with the app's schemes arrive as arguments (the desktop file
    // registers the program as their handler); they are opened once the
    // launch has begun, as the phone does.
    QStringList addresses;
    for (const QString &argument : app.arguments().mid(1)) {
        if (!argument.startsWith(QLatin1Char('-')) && argument.contains(QLatin1Char(':')))
            addresses.append(argument);
    }
    QTimer::singleShot(0, &app, [addresses] {
        for (const QString &address : addresses) {
            Application *application = Application::shared();
            if (application && !application->openURL(address))
                Console::log(QStringLiteral("Address not handled: %1").arg(address));
        }
    });
    registerModuleScreens();
    return Application::run(app, [] { return std::make_unique<AppDelegate>(); });
}
