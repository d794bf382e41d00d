#include "AppDelegate.h"
#include "Application.h"
#include "DeviceInfo.h"
#include "ProgramEntry.h"
#include "RulesYearManager.h"
#include "Sandbox.h"
#include "UserDefaults.h"
#include "ZRSettings.h"

#include <QApplication>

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
    return Application::run(app, [] { return std::make_unique<AppDelegate>(); });
}
