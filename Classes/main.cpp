#include "AppDelegate.h"
#include "AppModules.h"
#include "AppState.h"
#include "Application.h"
#include "DeviceInfo.h"
#include "FirstPaintReport.h"
#include "Localization.h"
#include "ProgramEntry.h"
#include "QtTranslations.h"
#include "Relaunch.h"
#include "RulesYearManager.h"
#include "Sandbox.h"
#include "SystemSettingsDialog.h"
#include "UserDefaults.h"
#include "ViewController.h"
#include "Window.h"
#include "ZRSettings.h"

#include "Console.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    // Each console line says how bad it is ("pinlore.shell: warning: ...");
    // QT_MESSAGE_PATTERN still wins.
    qSetMessagePattern(QStringLiteral("%{if-category}%{category}: %{endif}%{if-debug}debug: %{endif}"
                                      "%{if-info}info: %{endif}%{if-warning}warning: %{endif}"
                                      "%{if-critical}error: %{endif}%{if-fatal}fatal: %{endif}%{message}"));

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

    // The web engine is loaded as a plugin when the first page shows; it can
    // share GL contexts only if that was asked for before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Qt's own dialogs (files, printing) speak the app's language too.
    QtTranslations::install(app, Localization::shared().language());
    // Start-up measurements: report the first painted window and quit.
    if (FirstPaintReport::installIfAsked(app)) {
        FirstPaintReport::setScreenFinder([](QWidget *window) -> const QObject * {
            const auto *appWindow = qobject_cast<Window *>(window);
            const QList<ViewController *> screens = appWindow ? appWindow->screensInFront() : QList<ViewController *>();
            return screens.isEmpty() ? nullptr : screens.constFirst();
        });
    }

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
                Console::log(QStringLiteral("Address not handled: %1").arg(Console::escaped(address)));
        }
    });
    AppModules::registerScreens();
    // The app's page of the system settings: the unit follows at once, a
    // new language or region with a new start.
    SystemSettingsDialog::setRegionCountries(AppState::suiteCountries());
    ProgramEntry::followSystemSettings(&app, &Relaunch::request);
    const int status = Application::run(app, [] { return std::make_unique<AppDelegate>(); });
    if (Relaunch::requested())
        Relaunch::exec(argv[0]);
    return status;
}
