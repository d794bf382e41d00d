#include "AppDelegate.h"
#include "AppModules.h"
#include "Application.h"
#include "DeviceInfo.h"
#include "ProgramEntry.h"
#include "RulesYearManager.h"
#include "Sandbox.h"
#include "UserDefaults.h"
#include "ZRSettings.h"

#include "Console.h"

#include <QApplication>
#include <QTimer>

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
    AppModules::registerScreens();
    return Application::run(app, [] { return std::make_unique<AppDelegate>(); });
}
