/*
 * Holds what the app's plain screens share: the bar styling, the title and picture from a resource
 * key, a lazily made spinner, the address check, the distance conversions and the location alert.
 * When the view loads, the screen styles its navigation bar and becomes its tab bar's delegate, so
 * the screen loaded last receives tab changes. Those are forwarded to `ShellHooks`, which switches
 * the rules translations. The conversions share one parser that reads a leading integer the way
 * the platform does and clamps it to the `int` range.
 */
#include "AppViewController.h"

#include "ActivityIndicator.h"
#include "AlertController.h"
#include "ColorAsset.h"
#include "Image.h"
#include "Localization.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "ShellHooks.h"
#include "TabBarItem.h"
#include "ViewControllerAlerts.h"

#include <QRegularExpression>
#include <QWidget>

#include <cmath>
#include <limits>

namespace {

// The leading integer of a text, as the platform reads it: white space, an
// optional sign, digits; nothing gives 0; too large saturates.
qint64 leadingInteger(const QString &text)
{
    // Example: for " -42km", the spaces are skipped, the sign is read, then 4 and 2 are read. The
    // loop stops at "k" and the result is -42.
    int i = 0;
    const int n = int(text.size());
    while (i < n && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        negative = text.at(i++) == QLatin1Char('-');
    qint64 value = 0;
    for (; i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text.at(i).unicode() - u'0');
        // The loop stops once the value passes INT_MAX + 1, so `qint64` cannot overflow on long
        // digit runs. The clamp below then gives INT_MAX, or INT_MIN for negatives.
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            break;
    }
    value = negative ? -value : value;
    return std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

QString convert(const QString &text, double factor)
{
    // Truncates toward zero. For example, "100" as meters gives 109.36133 and so "109"; "-50" as
    // yards gives -45.72 and so "-45".
    return QString::number(qint64(std::trunc(double(leadingInteger(text)) * factor)));
}

} // namespace

AppViewController::AppViewController(QObject *parent)
    : ViewController(parent)
{ }

ActivityIndicator *AppViewController::activity()
{
    // Created on the first call and reused after that, as a child of the view; it is never shown
    // or started here.
    if (!m_activity) {
        m_activity = new ActivityIndicator(ActivityIndicator::Style::Gray, view());
        m_activity->setObjectName(QStringLiteral("activity"));
    }
    return m_activity;
}

void AppViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    setupNavigationBar();
    // With several screens loaded, the last one to load holds the tab bar's delegate slot.
    if (TabBarController *tabs = tabBarController())
        tabs->setDelegate(this);
}

void AppViewController::setResources(const QString &key)
{
    setTitle(Localization::text(key));
    tabBarItem()->setImage(Image::named(key + QStringLiteral("Icon")));
}

void AppViewController::setupNavigationBar()
{
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    NavigationBar *bar = navigation->navigationBar();
    bar->setBarTintColor(ColorAsset::named(QStringLiteral("navBarColor")));
    bar->setTitleColor(Qt::white);
    // The tabs' black tint could hardly be seen on the navy bar: its buttons
    // (the back button among them) take the app's blue.
    bar->setTintColor(QColor(0, 122, 255));
}

bool AppViewController::validEmail(const QString &text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,12}")));
    return pattern.match(text).hasMatch();
}

QString AppViewController::convertMeter_to_Yard(const QString &text)
{
    return convert(text, 1.0936133);
}

QString AppViewController::convertYard_to_Meter(const QString &text)
{
    return convert(text, 0.9144);
}

void AppViewController::showGPSErrorAlert()
{
    auto *alert
        = new AlertController(QString(), Localization::text(QStringLiteral("1871-AlertDeactivatedGPS")));
    alert->addAction(Localization::text(QStringLiteral("333-ButtonSettings")), AlertAction::Style::Default,
        [] { ViewControllerAlerts::openIOSSettings(); });
    alert->addAction(Localization::text(QStringLiteral("275-OK")), AlertAction::Style::Default);
    // Presents from the topmost screen that is already presented, following the chain up from this
    // one.
    ViewController *top = this;
    while (top->presentedViewController())
        top = top->presentedViewController();
    // If nothing took the alert, it is deleted here so it does not stay alive unowned.
    if (!top->presentViewController(alert, true))
        delete alert;
}

void AppViewController::pressHome()
{
    ShellHooks::shared().goHome(this);
}

void AppViewController::tabBarControllerDidSelect(TabBarController *tabs, ViewController *)
{
    // Index 2 is the rules tab, so the rules translations are on exactly while that tab is
    // selected.
    ShellHooks::shared().translationsForRules(tabs->selectedIndex() == 2);
}
