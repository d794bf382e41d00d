/*
 * Decides and announces the first-use distance unit. setUnitSetting fills an empty unit in the
 * settings record from the packaged country list, and unitAlert builds the message naming the unit
 * read back from the shared settings. The alert's "Change" runs the given callback, and
 * presentSettings opens the settings screen over a screen that is actually on the window.
 */
#include "UnitCheck.h"

#include "AlertController.h"
#include "Bundle.h"
#include "Localization.h"
#include "ModuleScreens.h"
#include "ProgramEntry.h"
#include "PropertyList.h"
#include "ViewController.h"
#include "Window.h"
#include "ZRSettings.h"

namespace {
const QString &kUnitSetting = ProgramEntry::kUnitSetting;

// Whether the screen's outermost container is the window's root or one of
// the screens presented over it.
bool isOnWindow(ViewController *screen, const Window *window)
{
    // Climbs to the outermost parent, since only that container can be the window's root or a
    // presented screen.
    ViewController *container = screen;
    while (container->parentViewController())
        container = container->parentViewController();
    // Walks the presentation chain: the root, the screen it presents, the screen that one
    // presents, and so on; with no window the loop never runs and the answer is false.
    for (ViewController *shown = window ? window->rootViewController() : nullptr; shown;
        shown = shown->presentedViewController()) {
        if (shown == container)
            return true;
    }
    return false;
}
} // namespace

QString UnitCheck::unitForCountry(const QVariantList &countryList, const QString &countryCode)
{
    for (const QVariant &entry : countryList) {
        const QVariantMap item = entry.toMap();
        // Exact, case-sensitive match; the first matching entry wins.
        if (item.value(QStringLiteral("CountryCode")).toString() == countryCode)
            return item.value(QStringLiteral("Unit")).toString();
    }
    return QString();
}

QVariantList UnitCheck::packagedCountryList()
{
    const QString path = Bundle::pathForResource(QStringLiteral("countrylist"), QStringLiteral("plist"));
    return path.isEmpty() ? QVariantList() : PropertyList::read(path).toList();
}

bool UnitCheck::setUnitSetting(
    const ZRDataItem::Ptr &settings, const QVariantList &countryList, const QString &countryCode)
{
    // A null record and an already set unit both return false, so nothing is changed and no one is
    // told.
    if (!settings || !settings->stringProperty(kUnitSetting).isEmpty())
        return false;
    // An empty country code skips the lookup. True is still returned when no unit was found, so
    // the user is told while the setting stays empty, and unitNameKey then names yards.
    const QString unit = countryCode.isEmpty() ? QString() : unitForCountry(countryList, countryCode);
    if (!unit.isEmpty())
        settings->addObjectProperty(kUnitSetting, unit);
    return true;
}

QString UnitCheck::unitNameKey(const ZRDataItem::Ptr &settings)
{
    // Any other value, empty included, gives the yard text.
    return settings && settings->stringProperty(kUnitSetting) == ProgramEntry::kMeter
        ? QStringLiteral("AlertUnitTextMeter")
        : QStringLiteral("AlertUnitTextYard");
}

void UnitCheck::presentSettings(ViewController *presenter)
{
    if (!presenter)
        return;
    Window *window = Window::keyWindow();
    // The presenter is replaced only when the window has a top screen and the presenter's
    // container is not in its chain.
    if (window && window->topMostViewController() && !isOnWindow(presenter, window))
        presenter = window->topMostViewController();
    ViewController *settings = ModuleScreens::create(QStringLiteral("AboView"),
        { { QStringLiteral("nModuleIndex"), -1 }, { QStringLiteral("isFromTabbar"), false } });
    // A refused presentation leaves the new screen to be deleted here.
    if (!presenter->presentViewController(settings, true))
        delete settings;
}

AlertController *UnitCheck::unitAlert(std::function<void()> change)
{
    QString message = Localization::text(QStringLiteral("3911-AlertUnitText"));
    // Every "#" in the message is replaced by the unit's name.
    message.replace(QLatin1Char('#'), Localization::text(unitNameKey(ZRSettings::sharedInstanceOf())));
    auto *alert = new AlertController(Localization::text(QStringLiteral("3910-AlertUnitTitle")), message);
    alert->setObjectName(QStringLiteral("unitAlert"));
    alert->addAction(Localization::text(QStringLiteral("3912-ButtonAlertChange")),
        AlertAction::Style::Default, std::move(change));
    alert->addAction(Localization::text(QStringLiteral("275-OK")), AlertAction::Style::Default);
    // Index 1 is "OK", the second action added.
    alert->setPreferredAction(1);
    return alert;
}
