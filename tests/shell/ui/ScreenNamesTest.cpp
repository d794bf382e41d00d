/*
 * Checks that each screen reports to analytics the screen name expected of it. The fixture
 * installs the rules shell with the 2023 rules edition and sends analytics to a ScreenNames
 * recorder. Each case builds its screen, makes it the root of a NavigationController in a new
 * window, shows it, may call one action on it, and then waits until the expected name appears
 * among those logged. Cases without an action also require that name to be the first one logged.
 */
#include "ShellTestSupport.h"

#include "Analytics.h"
#include "AppRulesShell.h"
#include "BookItemViewController.h"
#include "ClubDetailViewController.h"
#include "ClubHotelsVC.h"
#include "ClubVC.h"
#include "DetailViewController.h"
#include "GPSDistanceViewController.h"
#include "GPSViewController.h"
#include "GameTypeViewController.h"
#include "GoogleAnalytics.h"
#include "LocationViewController.h"
#include "NavigationController.h"
#include "RulesShell.h"
#include "RulesYearManager.h"
#include "SCClubFavoritesVC.h"
#include "SCNearestPlaceVC.h"
#include "SCPlaceChooseVC.h"
#include "SCPlaceDownloadVC.h"
#include "SCPlaceFavoritesVC.h"
#include "SCPlaceMapController.h"
#include "SCPlaceVC.h"
#include "SCRoundArchiveVC.h"
#include "SCRoundViewController.h"
#include "SCScorecardVC.h"
#include "SCSignatureVC.h"
#include "SCStartVC.h"
#include "ShareViewController.h"
#include "StartViewController.h"
#include "Window.h"

#include <functional>

namespace {

// Keeps the screen names logged, in order.
class ScreenNames : public Analytics
{
public:
    // Every other event is dropped, so names holds only screen views, in the order they were
    // logged.
    void logEvent(const QString &name, const QVariantMap &parameters) override
    {
        if (name == QLatin1String("screen_view"))
            names << parameters.value(QStringLiteral("screen name")).toString();
    }
    QStringList names;
};

// One row of the table: the name expected, a factory for a new screen, and an optional action. An
// empty act means showing the screen must log the name by itself.
struct ScreenCase
{
    const char *expected;
    std::function<ViewController *()> make;
    // What the user does on the screen for it to log (none: showing it).
    std::function<void(ViewController *)> act;
};

// Default-constructs a new Screen on each call, so every case gets a screen of its own.
template <class Screen> std::function<ViewController *()> plain()
{
    return [] { return new Screen; };
}

// Wraps a no-argument member of Screen so it can be called on the ViewController the case made.
// The static_cast holds because each row pairs plain<T> with action(&T::...) for the same T.
template <class Screen> std::function<void(ViewController *)> action(void (Screen::*member)())
{
    return [member](ViewController *screen) { (static_cast<Screen *>(screen)->*member)(); };
}

} // namespace

// Every screen that reports a screen view, opened as a user would open it,
// with the name it reports; a screen that loses its name fails here.
class ScreenNamesTest : public ShellServerTest
{
protected:
    // The rules year defaults are registered before the 2023 edition is selected, and the sink is
    // set last, so screens logging from here on land in m_names.
    void SetUp() override
    {
        ShellServerTest::SetUp();
        RulesYearManager::registerDefaults();
        RulesYearManager::setSelectedRulesYear(RulesYearManager::kEdition2023);
        AppRulesShell::install();
        GoogleAnalytics::setSink(&m_names);
    }
    void TearDown() override
    {
        // The sink is cleared before the base tear-down, so nothing logs into m_names once the
        // test is over.
        GoogleAnalytics::setSink(nullptr);
        RulesShell::install(nullptr);
        ShellServerTest::TearDown();
    }

    ScreenNames m_names;
};

TEST_F(ScreenNamesTest, EachScreenReportsItsName)
{
    // Two screens may share one name: "Scorecard - Golf Club details" and "View Scorecard" each
    // appear twice, and each row is checked on its own.
    const QList<ScreenCase> cases {
        { "GPS Module", plain<StartViewController>(), action(&StartViewController::startGPS) },
        { "Scorecard Module", plain<StartViewController>(), action(&StartViewController::startScorecard) },
        { "Rules Module", plain<StartViewController>(), action(&StartViewController::startRules) },
        { "Tipps Module", plain<StartViewController>(), action(&StartViewController::startTipps) },
        { "Rules - Stroke Play", plain<GameTypeViewController>(), action(&GameTypeViewController::setStroke) },
        { "Rules - Match Play", plain<GameTypeViewController>(), action(&GameTypeViewController::setMatch) },
        { "Rules - Relief Finder", plain<GameTypeViewController>(),
            action(&GameTypeViewController::showRelief) },
        { "Rules - Sections", plain<LocationViewController>(), {} },
        { "Rules - Rules Listing", plain<DetailViewController>(), {} },
        { "Rules - Rules details", plain<BookItemViewController>(), {} },
        { "Scorecard - Favorites, download, Nearby & Update course screen", plain<SCPlaceVC>(), {} },
        { "Scorecard - course listing", plain<SCPlaceFavoritesVC>(), {} },
        { "Scorecard - Golf course listing", plain<SCPlaceChooseVC>(), {} },
        { "Scorecard - Golf Club details", plain<ClubDetailViewController>(), {} },
        { "Scorecard - Golf Club details", plain<SCPlaceDownloadVC>(), {} },
        { "Club overview screen", plain<ClubVC>(), {} },
        { "Club Hotels List screen", plain<ClubHotelsVC>(), {} },
        { "Golf club on map", plain<SCPlaceMapController>(), {} },
        { "Favorite Golf Club", plain<SCClubFavoritesVC>(), {} },
        { "Near by Golf Clubs", plain<SCNearestPlaceVC>(), {} },
        { "Share Screen", plain<ShareViewController>(), {} },
        { "Scorecard Main Screen", plain<SCStartVC>(), {} },
        { "Scorecard - Round", plain<SCRoundViewController>(), {} },
        { "Archived Scorecard", plain<SCRoundArchiveVC>(), {} },
        { "View Scorecard", plain<SCScorecardVC>(), {} },
        { "View Scorecard", plain<SCSignatureVC>(), {} },
        { "GPS Main screen", plain<GPSViewController>(), {} },
        { "GPS distance screen", plain<GPSDistanceViewController>(), {} },
    };
    for (const ScreenCase &c : cases) {
        // Cleared for each case, so a name from the previous screen never satisfies this one.
        m_names.names.clear();
        {
            Window window;
            ViewController *screen = c.make();
            window.setRootViewController(new NavigationController(screen));
            window.makeKeyAndVisible();
            // With an action, only presence is checked, because the expected name need not be the
            // first one logged.
            if (c.act)
                c.act(screen);
            // The failure message lists every name logged, which shows the name a screen reported
            // instead.
            EXPECT_TRUE(waitFor([&] { return m_names.names.contains(QLatin1String(c.expected)); }))
                << c.expected << " logged " << m_names.names.join(", ").toStdString();
            // The first name the screen gives is its own.
            if (!c.act && !m_names.names.isEmpty()) {
                EXPECT_EQ(m_names.names.first(), QLatin1String(c.expected));
            }
        }
        // Runs pending deleteLater deletions now, so this case's objects are gone before the next
        // case clears names and builds its screen.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
