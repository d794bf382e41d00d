#include "AppModules.h"

#include "AboViewController.h"
#include "AlertController.h"
#include "AppLifecycle.h"
#include "AppRulesShell.h"
#include "CategoriesViewController.h"
#include "DocumentScreens.h"
#include "FAQViewController.h"
#include "GameTypeViewController.h"
#include "GolfWatchManager.h"
#include "GpsScreens.h"
#include "Localization.h"
#include "ModuleScreens.h"
#include "SCPlaceMapController.h"
#include "SCPlaceVC.h"
#include "ScorecardScreens.h"
#include "ShareViewController.h"
#include "ShellServices.h"
#include "SupportRequestsVC.h"
#include "TimerViewController.h"

// The modules' screens that the shell shows in its tabs and from its start
// screen; the others keep their placeholders until their modules land.
void AppModules::registerScreens()
{
    ModuleScreens::registerScreen(QStringLiteral("GameTypeViewController"),
        [](const QVariantMap &) { return new GameTypeViewController; });
    ModuleScreens::registerScreen(QStringLiteral("CategoriesViewController"), [](const QVariantMap &options) {
        auto *screen = new CategoriesViewController;
        screen->setModule(options.value(QStringLiteral("module"), 3).toInt());
        screen->setResources(QStringLiteral("61-TippsModule"));
        return screen;
    });
    ModuleScreens::registerScreen(
        QStringLiteral("TimerView"), [](const QVariantMap &) { return new TimerViewController; });
    ModuleScreens::registerScreen(
        QStringLiteral("ShareView"), [](const QVariantMap &) { return new ShareViewController; });
    ModuleScreens::registerScreen(QStringLiteral("SupportRequestsView"), [](const QVariantMap &options) {
        auto *screen = new SupportRequestsVC;
        screen->setIsFromMissingReports(options.value(QStringLiteral("isFromMissingReports")).toBool());
        return screen;
    });
    AboViewController::registerModuleScreen();
    FAQViewController::registerModuleScreen();
    ScorecardScreens::registerModuleScreens();
    DocumentScreens::registerModuleScreens();
    SCPlaceVC::registerModuleScreen();
    SCPlaceMapController::registerModuleScreen();
    GpsScreens::registerModuleScreens();
    // The rules screens reach the application state and content through it.
    AppRulesShell::install();
    // A delivered local notification (the timer's end) shows as a message.
    AppLifecycle::setMessagePresenter([](const QString &text) {
        auto *alert = new AlertController(QString(), text);
        alert->addAction(Localization::text(QStringLiteral("275-OK")), AlertAction::Style::Default);
        if (!alert->presentOnTop(true))
            delete alert;
    });
    // The watch talks to the app over a local socket (see the README).
    ShellServices::shared().setWatch(GolfWatchManager::overLocalSocket());
}
