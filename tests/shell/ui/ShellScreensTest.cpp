/*
 * Tests the shell's screens: the launch and start screens, the tab bar and its "More" list, the
 * help page, the rules edition choice, alerts, list backgrounds and the text helpers. A fixture
 * clears the shared ShellHooks and the ModuleScreens registry around each test and records every
 * hook call in its own counters. Tests build screens in the launch's order through showStart, then
 * post notifications and tap tabs, buttons and entries. They check view state, saved screenshots,
 * settings, defaults and the analytics log. Where dismissal, deletion or page loading is deferred,
 * the Qt event loop is pumped under a deadline before asserting.
 */
#include "AlertController.h"
#include "AnalyticsLog.h"
#include "AppConfig.h"
#include "AppTabBarController.h"
#include "AppTableViewController.h"
#include "AppTabs.h"
#include "AppTabsDelegate.h"
#include "AppViewController.h"
#include "BarButtonItem.h"
#include "Bundle.h"
#include "Button.h"
#include "DeviceInfo.h"
#include "FAQViewController.h"
#include "HelpPage.h"
#include "ImageView.h"
#include "JQWebBrowserViewController.h"
#include "LaunchViewController.h"
#include "Localization.h"
#include "LoopbackServer.h"
#include "ModuleScreens.h"
#include "MoreListViewController.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "NotificationCenter.h"
#include "PlaceholderViewController.h"
#include "PngFillReader.h"
#include "ProgramEntry.h"
#include "RulesYearManager.h"
#include "ScreenShot.h"
#include "ShellConfig.h"
#include "ShellHooks.h"
#include "SingletonRegistry.h"
#include "StartViewController.h"
#include "TabBar.h"
#include "TestSandbox.h"
#include "UserDefaults.h"
#include "ViewTag.h"
#include "WebView.h"
#include "Window.h"
#include "ZRSettings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>

namespace {

// Shared fixture: owns a fresh key window per test and counts the shell hooks the screens call, so
// tests can assert how often and with what each hook ran.
class ShellScreensTest : public TestSandbox
{
protected:
    // The base sandbox is set up first; then the hooks are reset and rewired before any window
    // exists, so no screen can reach a callback left by an earlier test.
    void SetUp() override
    {
        TestSandbox::SetUp();
        // Assigning a default-constructed ShellHooks drops every callback an earlier test
        // installed; only the three set below are wired.
        ShellHooks::shared() = ShellHooks();
        ModuleScreens::reset();
        // Each hook writes into this fixture's fields, which live until TearDown clears the hooks
        // again.
        ShellHooks::shared().prepareCachedFiles = [this] { ++prepared; };
        ShellHooks::shared().useRulesTranslations = [this](bool rules) { translations.append(rules); };
        ShellHooks::shared().setGpsScorecardActive = [this] { ++gpsScorecardActive; };
        window = std::make_unique<Window>();
        window->makeKey();
    }
    // Undoes SetUp in reverse order: the window and the screens it holds go first, then the hooks
    // and the registry, and the sandbox last.
    void TearDown() override
    {
        window.reset();
        ShellHooks::shared() = ShellHooks();
        ModuleScreens::reset();
        TestSandbox::TearDown();
    }

    // The launch's sequence: start navigation as root, tab bar made.
    StartViewController *showStart()
    {
        // Both controllers are parented to the window, so the window's destruction in TearDown or
        // on reassignment takes them with it.
        auto *start = new StartViewController(window.get());
        auto *navigation = new NavigationController(start, window.get());
        window->setRootViewController(navigation);
        // The tab bar is made and filled here, but the root stays the start screen's navigation;
        // tests see the root switch to tabs only once a module opens.
        tabs = AppTabs::makeTabBar();
        tabs->setParent(window.get());
        AppTabs::install(tabs, AppTabs::makeTabs());
        window->show();
        return start;
    }

    // Reads the whole analytics log and keeps every line mentioning screen_view, in file order, so
    // the last entry is the newest screen. A log that cannot be opened gives an empty list.
    QStringList analyticsScreens() const
    {
        QStringList names;
        QFile file(AnalyticsLog::path());
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : file.readAll().split('\n')) {
                if (line.contains("screen_view"))
                    names.append(QString::fromUtf8(line));
            }
        }
        return names;
    }

    // Replaced by tests that switch language, so each run builds its screens in a new window.
    std::unique_ptr<Window> window;
    // Set by showStart; stays null in tests that never call it.
    AppTabBarController *tabs = nullptr;
    // Calls to prepareCachedFiles.
    int prepared = 0;
    // Calls to setGpsScorecardActive.
    int gpsScorecardActive = 0;
    // Each argument passed to useRulesTranslations, in call order.
    QList<bool> translations;
};

// Checks that the launch picture is decoded lazily, on first paint, and at the view's pixel size
// rather than the file's.
TEST_F(ShellScreensTest, LaunchScreenShowsThePictureOfTheScreenType)
{
    auto *launch = new LaunchViewController;
    window->setRootViewController(launch);
    // Not decoded before it is shown: start-up often replaces the screen
    // first. Then only the part that fills the screen.
    ImageView *picture = launch->launchImageView();
    // Before any painting the view holds no image at all.
    EXPECT_TRUE(picture->image().isNull());
    // Saving a screenshot paints the window, which makes the launch view decode its picture.
    EXPECT_FALSE(ScreenShot::save(window.get(), "LaunchViewController").isEmpty());
    EXPECT_FALSE(picture->image().isNull());
    // The view's size in device pixels: for instance, 375 points wide at a ratio of 2 gives 750
    // pixels, below the file's 1125.
    const QSize shown = (QSizeF(picture->size()) * picture->devicePixelRatioF()).toSize();
    ASSERT_LT(shown.width(), 1125); // QS_Loading_Screen_1125x2436, this device's picture
    EXPECT_EQ(picture->image().size(), shown);
    // A type with no launch picture gives no name, while the start screen's own table names type 6
    // after its 828x1792 picture.
    EXPECT_EQ(LaunchViewController::imageNameForScreenType(7), QString());
    EXPECT_EQ(StartViewController::imageNameForScreenType(6), "QS_Menu_Screen_828x1792");
}

// The launch picture of each screen type, as the phone's screen height
// gives the type: the packaged picture named after that screen's size,
// whole.
TEST_F(ShellScreensTest, LaunchPictureFollowsTheScreenType)
{
    // Native screen height to the launch picture expected for it.
    const struct
    {
        int nativeHeight;
        const char *picture;
    } screens[] = {
        { 960, "QS_Loading_Screen_640x960" },
        { 1136, "QS_Loading_Screen_640x1136" },
        { 1334, "QS_Loading_Screen_750x1334" },
        { 2208, "QS_Loading_Screen_1242x2208" },
        { 2436, "QS_Loading_Screen_1125x2436" },
        { 2688, "QS_Loading_Screen_1242x2688" },
        { 1792, "QS_Loading_Screen_828x1792" },
    };
    // One controller serves every row: the test relies on getImageForCurrentScreenType choosing
    // from DeviceInfo each time it is called, not once.
    LaunchViewController launch;
    for (const auto &screen : screens) {
        SCOPED_TRACE(screen.picture);
        // Starts from the current facts and changes only the idiom and the height, so everything
        // else stays as the sandbox set it.
        DeviceFacts phone = DeviceInfo::current();
        phone.idiom = DeviceFacts::Idiom::Phone;
        phone.nativeScreenHeight = screen.nativeHeight;
        DeviceInfo::setCurrent(phone);
        const QString path = Bundle::pathForPicture(QLatin1String(screen.picture));
        ASSERT_FALSE(path.isEmpty());
        const QImage expected(path);
        ASSERT_FALSE(expected.isNull());
        // The whole picture is expected, so its size must equal the file's before the pixels are
        // compared.
        const QImage shown = launch.getImageForCurrentScreenType().toImage();
        ASSERT_EQ(shown.size(), expected.size());
        // Both sides go to RGB32 so that differing pixel formats or alpha channels cannot fail an
        // equal picture.
        EXPECT_EQ(
            shown.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
    }
}

// The start screen's big background is decoded when shown, at the size that
// fills its view, not whole.
TEST_F(ShellScreensTest, StartBackgroundIsDecodedAtTheSizeThatFillsItsView)
{
    // Unlike the launch test, the start screen's background is expected to be decoded once the
    // screen is shown and painted.
    StartViewController *start = showStart();
    ImageView *background = start->bgImage();
    EXPECT_FALSE(ScreenShot::save(window.get(), "StartViewBackground").isEmpty());
    const QSize shown = (QSizeF(background->size()) * background->devicePixelRatioF()).toSize();
    const QSize picture = background->image().size();
    const QSize file(1125, 2436); // QS_Menu_Screen_1125x2436, this device's picture
    // A view narrower than the file proves the kept image was scaled, so the equality below cannot
    // pass with the whole picture.
    ASSERT_LT(shown.width(), file.width());
    // Only the shown part is kept: the cover-scaled picture, cut to the view.
    EXPECT_EQ(picture, shown);
}

// On a desktop's screen the start screen's background (an opaque PNG of
// 640x960) is drawn as it is decoded: the screen shows the picture filling
// its view, and the view keeps none of it once painted.
TEST_F(ShellScreensTest, StartBackgroundOfADesktopIsDrawnAsDecodedAndNotKept)
{
    // Only the height changes; the idiom stays whatever the sandbox's device reports.
    DeviceFacts desktop = DeviceInfo::current();
    desktop.nativeScreenHeight = 1080;
    DeviceInfo::setCurrent(desktop);
    // A new window per language makes showStart build the start screen again with that language's
    // texts; the old window and its screens go when the pointer is replaced.
    for (const char *language : { "en", "de" }) {
        SCOPED_TRACE(language);
        Localization::shared().setLanguage(QLatin1String(language));
        window = std::make_unique<Window>();
        window->makeKey();
        StartViewController *start = showStart();
        ImageView *background = start->bgImage();
        const QString path
            = ScreenShot::save(window.get(), QStringLiteral("StartViewBackground-Desktop-%1").arg(language));
        ASSERT_FALSE(path.isEmpty());
        // After painting the view keeps no image, unlike the phone-sized case above.
        EXPECT_TRUE(background->image().isNull());

        const QSize area = (QSizeF(background->size()) * background->devicePixelRatioF()).toSize();
        // The test takes screen type 0's picture as the one this 1080-high screen shows.
        QFile file(Bundle::pathForPicture(StartViewController::imageNameForScreenType(0)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The reference is the file decoded straight at the view's pixel size, as the view would
        // draw it.
        const QImage fill = PngFillReader::read(file, area).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(fill.size(), area);
        const QImage shown = QImage(path).convertToFormat(QImage::Format_RGB32);
        // The picture's upper part, below the status-bar backdrop and left of
        // the active sign: nothing but the background is drawn there.
        const QPoint origin = background->mapTo(window.get(), QPoint());
        int wrong = 0;
        // Rows from 30 down to a third of the height and all but the last 60 columns: for a
        // 640x960 area, rows 30 to 319 and columns 0 to 579.
        for (int y = 30; y < area.height() / 3; ++y) {
            for (int x = 0; x < area.width() - 60; ++x)
                wrong += shown.pixel(origin + QPoint(x, y)) != fill.pixel(x, y) ? 1 : 0;
        }
        // Every compared pixel must match exactly; one stray pixel fails.
        EXPECT_EQ(wrong, 0);
    }
}

// Covers the start screen before and after ModulesReadyNotification, the unit takeover it
// triggers, and the settings request.
TEST_F(ShellScreensTest, StartButtonsWaitForTheModulesAndTheUnitIsTakenOver)
{
    // Unit preference 1 is what makes the takeover below store "Meter".
    UserDefaults::standard().setInteger(1, ProgramEntry::kUnitPreference);
    StartViewController *start = showStart();
    // The shown start screen is the one sharedInstanceOf returns.
    EXPECT_EQ(StartViewController::sharedInstanceOf(), start);
    // Until the modules are ready every start button is disabled; the object name tells which one
    // failed.
    for (Button *button : start->buttons())
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_TRUE(start->buttonSettings()->isHidden());
    EXPECT_EQ(start->buttonGPS()->title(), Localization::text("60-GPSModule"));
    EXPECT_EQ(start->buttonRules()->title(Button::Selected), Localization::text("62-RulesModule"));
    EXPECT_EQ(start->buttonTipps()->title(), Localization::text("61-TippsModule"));
    EXPECT_EQ(start->buttonTipps()->title(Button::Selected), Localization::text("61-TippsModule"));
    // Once the screen has appeared, the active sign is hidden.
    ASSERT_NE(start->activeSign(), nullptr);
    EXPECT_TRUE(start->activeSign()->isHidden());
    // A tap before the end of start-up does nothing.
    start->buttonScorecard()->click();
    // The root is still the start's navigation, so the disabled click did not open the tabs.
    EXPECT_EQ(window->rootViewController(), start->navigationController());
    ScreenShot::save(window.get(), "StartViewDisabled");

    // Readiness is signalled only by this notification: it enables the buttons, marks loading
    // finished and takes over the unit setting.
    NotificationCenter::defaultCenter().post("ModulesReadyNotification");
    for (Button *button : start->buttons())
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_TRUE(ShellHooks::shared().isModuleLoadedFinished());
    EXPECT_EQ(ZRSettings::sharedInstanceOf()->stringProperty(ProgramEntry::kUnitSetting), "Meter");
    // The takeover clears the unit change flag as well as writing the unit.
    EXPECT_FALSE(UserDefaults::standard().boolForKey(ProgramEntry::kUnitChange));
    ScreenShot::save(window.get(), "StartView");
    // The settings request, observed under its own name.
    NotificationCenter::defaultCenter().post("ShowSettingView");
    // The request presents a placeholder screen over everything, found as the top-most controller.
    auto *settings = qobject_cast<PlaceholderViewController *>(window->topMostViewController());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->interfaceName(), "AboView");
    // Dismissed without animation so the presented screen is gone before the test ends.
    settings->dismissViewController(false);

    // A start screen made after start-up ended is enabled from the start.
    StartViewController later;
    EXPECT_TRUE(later.buttonRules()->isEnabled());
}

// The store's product sheet, shown over the start screen, goes when it
// says it is done; a sheet that is none changes nothing.
TEST_F(ShellScreensTest, AFinishedProductSheetIsDismissed)
{
    // Checks that only a real sheet passed to productViewControllerDidFinish dismisses what the
    // start screen presented.
    StartViewController *start = showStart();
    ViewController *root = window->rootViewController();
    // The QPointer turns null when the sheet is deleted, which is how the loop below sees
    // dismissal complete.
    QPointer<ViewController> sheet = new ViewController;
    ASSERT_TRUE(start->presentViewController(sheet, false));
    ASSERT_EQ(root->presentedViewController(), sheet);
    // A null sheet leaves the presented sheet in place.
    start->productViewControllerDidFinish(nullptr);
    EXPECT_EQ(root->presentedViewController(), sheet);
    start->productViewControllerDidFinish(sheet);
    // Dismissal finishes later, so for up to 20 seconds events and deferred deletes are pumped
    // until the sheet is deleted.
    const QDeadlineTimer deadline(20000);
    while (!sheet.isNull() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(sheet.isNull());
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

// Runs setUnitSetting under each combination of preference, stored unit and change flag and checks
// the unit stored after it.
TEST_F(ShellScreensTest, UnitTakeOverFollowsThePreferenceAndTheChangeFlag)
{
    struct Case
    {
        const char *name;
        qint64 preference;
        QString stored;
        bool unitChange;
        QString expectedUnit;
        bool expectedChange;
    };
    // As the rows show, the preference decides: 1 gives Meter and 2 or 0 give Yard even over a
    // stored Meter, and the change flag always ends cleared.
    const QList<Case> cases {
        { "first run in metres", 1, QString(), true, "Meter", false },
        { "yards chosen, no change pending", 2, "Meter", false, "Yard", false },
        { "change pending", 1, "Yard", true, "Meter", false },
        { "no preference yet", 0, "Meter", false, "Yard", false },
    };
    for (const Case &c : cases) {
        // Resetting every singleton gives each row a fresh ZRSettings, so no row sees the unit
        // stored by the one before it.
        SingletonRegistry::resetAll();
        UserDefaults &defaults = UserDefaults::standard();
        defaults.setInteger(c.preference, ProgramEntry::kUnitPreference);
        defaults.setBool(c.unitChange, ProgramEntry::kUnitChange);
        auto settings = ZRSettings::sharedInstanceOf();
        settings->removeProperty(ProgramEntry::kUnitSetting);
        // A null stored value means the property is absent, as on a first run; an empty but
        // non-null string would still be added.
        if (!c.stored.isNull())
            settings->addObjectProperty(ProgramEntry::kUnitSetting, c.stored);
        StartViewController start;
        start.setUnitSetting();
        EXPECT_EQ(settings->stringProperty(ProgramEntry::kUnitSetting), c.expectedUnit) << c.name;
        EXPECT_EQ(defaults.boolForKey(ProgramEntry::kUnitChange), c.expectedChange) << c.name;
    }
}

// Checks the scorecard button's path from the start screen to tab 1 with the course choice on top,
// and what the tab switch logs.
TEST_F(ShellScreensTest, ScorecardButtonOpensTabOneWithTheCourseChoice)
{
    StartViewController *start = showStart();
    // Called directly instead of posting the notification, to enable the buttons.
    start->moduleLoaded();
    // The status-bar backdrop hides with the start screen's own look and
    // comes back when a module opens.
    QWidget *backdrop = ViewTag::findChildByTag(start->view(), StartViewController::kStatusBarBackdropTag);
    ASSERT_NE(backdrop, nullptr);
    EXPECT_TRUE(backdrop->isHidden());
    // One click swaps the window's root to the tab bar, selects tab 1, pushes the course choice
    // and logs the module view.
    start->buttonScorecard()->click();
    EXPECT_FALSE(backdrop->isHidden());
    EXPECT_EQ(window->rootViewController(), tabs);
    EXPECT_EQ(tabs->selectedIndex(), 1);
    auto *navigation = qobject_cast<NavigationController *>(tabs->selectedViewController());
    ASSERT_NE(navigation, nullptr);
    // Two controllers: the tab's own root and the pushed choice screen.
    ASSERT_EQ(navigation->viewControllers().size(), 2);
    auto *choice = qobject_cast<PlaceholderViewController *>(navigation->topViewController());
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->interfaceName(), "SCPlace");
    // The newest screen_view line in the analytics log names the scorecard module.
    EXPECT_TRUE(analyticsScreens().last().contains("Scorecard Module"));
    ScreenShot::save(window.get(), "AppTabBarController");

    // Rules: that tab and nothing else.
    AppTabs::showModule(window.get(), tabs, 2);
    EXPECT_EQ(tabs->selectedIndex(), 2);
    EXPECT_EQ(
        qobject_cast<NavigationController *>(tabs->selectedViewController())->viewControllers().size(), 1);
}

// Checks the navigation bar's colours once a second screen is pushed, so that a back button is
// there to be seen.
TEST_F(ShellScreensTest, TabBarsShowTheirButtonsInTheAppTintOverTheNavyBar)
{
    StartViewController *start = showStart();
    start->moduleLoaded();
    start->buttonScorecard()->click();
    auto *navigation = qobject_cast<NavigationController *>(tabs->selectedViewController());
    ASSERT_NE(navigation, nullptr);
    // Two deep, so the bar has a back button to check.
    ASSERT_EQ(navigation->viewControllers().size(), 2);
    NavigationBar *bar = navigation->navigationBar();
    ASSERT_NE(bar->backButton(), nullptr);
    EXPECT_TRUE(bar->backButton()->isVisible());
    // Navy bar, white title, and the buttons (the back button among them) in
    // the app's blue: black over navy could hardly be seen.
    EXPECT_EQ(bar->barTintColor(), QColor(30, 54, 81));
    EXPECT_EQ(bar->titleColor(), QColor(Qt::white));
    EXPECT_EQ(bar->tintColor(), QColor(0, 122, 255));
    // The saved screenshot lets the colours be checked by eye as well.
    EXPECT_FALSE(ScreenShot::save(window.get(), "AppTabBarController-BackButton").isEmpty());
}

// Checks that a screen and action registered under a name take the place of tab 1's placeholder
// when that tab is shown.
TEST_F(ShellScreensTest, RegisteredScreensReplaceThePlaceholders)
{
    int started = 0;
    // Registered before showStart so the tabs built there find the factory.
    ModuleScreens::registerScreen("SCStart", [](const QVariantMap &) { return new AppViewController; });
    // Counts how often the start action runs and calls the completion when one is given.
    ModuleScreens::registerAction(
        "SCStart.start", [&](ViewController *, const QVariantMap &, std::function<void()> done) {
            ++started;
            if (done)
                done();
        });
    showStart();
    // The tab's top is the registered screen, titled with the scorecard text, and its start action
    // ran exactly once.
    AppTabs::showModule(window.get(), tabs, 1);
    auto *navigation = qobject_cast<NavigationController *>(tabs->selectedViewController());
    EXPECT_EQ(qobject_cast<PlaceholderViewController *>(navigation->topViewController()), nullptr);
    EXPECT_EQ(navigation->topViewController()->title(), Localization::text("59-ScorecardModule"));
    EXPECT_EQ(started, 1);
}

// Checks the tab layout, the one-time picture preparation and the help entry in the "More" list.
TEST_F(ShellScreensTest, NineTabsWithFiveUnderMoreAndTheHelpPage)
{
    showStart();
    AppTabs::showModule(window.get(), tabs, 0);
    EXPECT_EQ(tabs->viewControllers().size(), 9);
    // Nine controllers but five bar buttons: four tabs plus "More", which holds the last five,
    // indices 4 to 8, in the order listed below.
    EXPECT_EQ(tabs->tabBar()->count(), 5);
    const QStringList more { Localization::text("3493-TimerModule"), Localization::text("3506-SettingModule"),
        Localization::text("1110-FaqModule"), Localization::text("3497-SupportModule"),
        Localization::text("3746-ShareModule") };
    EXPECT_EQ(tabs->moreEntryTitles(), more);
    // The share tab is not wrapped; the others are.
    EXPECT_EQ(qobject_cast<NavigationController *>(tabs->viewControllers().at(8)), nullptr);
    // Tab 8 (share) is the bare screen while tab 4 sits in a navigation controller.
    EXPECT_NE(qobject_cast<NavigationController *>(tabs->viewControllers().at(4)), nullptr);
    // The rules tab prepared the packaged pictures once.
    EXPECT_EQ(prepared, 1);
    // With kUpdateRulesImages set after the first build, a second makeTabs leaves the count at
    // one.
    EXPECT_TRUE(UserDefaults::standard().boolForKey(AppTabs::kUpdateRulesImages));
    AppTabs::makeTabs();
    EXPECT_EQ(prepared, 1);

    // Tab 4 is the "More" button, which opens the list.
    tabs->tapTab(4);
    ScreenShot::save(window.get(), "MoreList");
    // Help: the page opens over everything; closing it goes back to the list.
    tabs->tapMoreEntry(2);
    // The help page is presented over the window's root in its own navigation controller, with the
    // browser on top.
    ViewController *page = window->rootViewController()->presentedViewController();
    ASSERT_NE(page, nullptr);
    auto *pageNavigation = qobject_cast<NavigationController *>(page);
    ASSERT_NE(pageNavigation, nullptr);
    auto *browser = qobject_cast<JQWebBrowserViewController *>(pageNavigation->topViewController());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->request(), QUrl(Localization::text("3985-HelpWebScreenUrl")));
    EXPECT_EQ(browser->request().scheme(), QStringLiteral("https"));
    // Closing the browser removes the presented page, and "More" is back at its list.
    browser->closeController();
    EXPECT_EQ(window->rootViewController()->presentedViewController(), nullptr);
    EXPECT_EQ(tabs->moreNavigationController()->topViewController(), tabs->moreListViewController());
}

// Help out of the box: the run command's loopback services serve the help
// page, the setting points Help at it in the app's language, and the page
// loads under the services' test certificate, in English and German.
TEST_F(ShellScreensTest, HelpOpensTheServedPageInTheAppsLanguage)
{
    // Serves the help pages from a local server, so the page load below needs no outside network.
    LoopbackServer server;
    ASSERT_TRUE(server.start());
    // The {language} placeholder is replaced with the app's language, as the expected request
    // address below shows.
    AppConfig::shared().setOverride(
        ShellConfig::kHelpUrl, server.baseUrl() + QStringLiteral("/help/{language}/"));
    showStart();
    AppTabs::showModule(window.get(), tabs, 0);
    const struct
    {
        const char *language, *title;
    } runs[] { { "en", "Pinlore help" }, { "de", "Pinlore-Hilfe" } };
    for (const auto &run : runs) {
        SCOPED_TRACE(run.language);
        Localization::shared().setLanguage(QLatin1String(run.language));
        // Each run reopens the page through "More" after the language switch, so the address is
        // built in the new language.
        tabs->tapTab(4);
        tabs->tapMoreEntry(2);
        ViewController *page = window->rootViewController()->presentedViewController();
        ASSERT_NE(page, nullptr);
        auto *browser = qobject_cast<JQWebBrowserViewController *>(
            qobject_cast<NavigationController *>(page)->topViewController());
        ASSERT_NE(browser, nullptr);
        EXPECT_EQ(browser->request(),
            QUrl(server.baseUrl() + QStringLiteral("/help/%1/").arg(QLatin1String(run.language))));
        // A page refused (an untrusted certificate) never gets its title.
        const QDeadlineTimer deadline(40000);
        while (browser->webView()->title() != QLatin1String(run.title) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(browser->webView()->title(), QLatin1String(run.title));
        // The server saw exactly one request for that language's path.
        EXPECT_EQ(
            server.requestedPaths(QStringLiteral("/help/%1/").arg(QLatin1String(run.language))).size(), 1);
        ScreenShot::save(window.get(), QStringLiteral("HelpPage-%1").arg(QLatin1String(run.language)));
        browser->closeController();
        // Lets the close finish before the next language opens the page again.
        QCoreApplication::processEvents();
    }
    // Puts the language back to English for the fallback check and later tests.
    Localization::shared().setLanguage(QStringLiteral("en"));

    // Without the setting the address comes from the texts, as before.
    AppConfig::shared().clearOverrides();
    EXPECT_EQ(HelpPage::address(), QUrl(Localization::text("3985-HelpWebScreenUrl")));
}

// Checks which rules edition building the tabs selects, depending on earlier selection and on
// which editions are active.
TEST_F(ShellScreensTest, RulesTabSelectsTheEditionAsTheRulesRootDoes)
{
    // A fresh installation has none selected; an earlier run may have left
    // the 2019 choice. Either way the launch's rules tab opens the available
    // 2023 edition, and the 2019 flag alone selects 2019.
    RulesYearManager::registerDefaults();
    // Runs once with nothing selected and once with 2019 selected; both times the build picks
    // 2023.
    for (const int before : { 0, RulesYearManager::kEdition2019 }) {
        if (before)
            RulesYearManager::setSelectedRulesYear(before);
        // The tabs are built only for the side effect on the edition and then deleted, since they
        // are never installed.
        qDeleteAll(AppTabs::makeTabs());
        EXPECT_EQ(RulesYearManager::selectedRulesYear(), RulesYearManager::kEdition2023) << before;
    }
    // Deactivating 2023 and activating the older rules makes the next build select 2019.
    RulesYearManager::change2023RuleActiveState(false);
    RulesYearManager::changeRuleActiveState(true);
    qDeleteAll(AppTabs::makeTabs());
    EXPECT_EQ(RulesYearManager::selectedRulesYear(), RulesYearManager::kEdition2019);
}

// Checks which handler answers tab changes: the last loaded screen while it exists, then the
// application's own hook.
TEST_F(ShellScreensTest, TheScreenLoadedLastAnswersTabChangesUntilItIsGone)
{
    showStart();
    // Showing tab 0 loads its placeholder, the screen that then answers tab changes.
    AppTabs::showModule(window.get(), tabs, 0);
    // Tab 0's placeholder loaded and took over; the rules tab switches the
    // translations.
    tabs->tapTab(2);
    tabs->tapTab(3);
    // Tab 2 turned the translations on, and leaving it for tab 3 turned them off.
    EXPECT_EQ(translations, (QList<bool> { true, false }));
    // While a loaded screen answers, the GPS scorecard hook stays untouched.
    EXPECT_EQ(gpsScorecardActive, 0);
    // With every tab screen gone, the application delegate's part answers.
    tabs->setViewControllers({ new ViewController, new ViewController });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    tabs->tapTab(1);
    // With no tab screen left, the tap reaches setGpsScorecardActive once.
    EXPECT_EQ(gpsScorecardActive, 1);
}

// Checks the location alert: no title, the GPS message, Settings before OK, and OK closing it.
TEST_F(ShellScreensTest, LocationAlertOffersTheSettingsThenOk)
{
    auto *screen = new AppViewController;
    window->setRootViewController(screen);
    screen->showGPSErrorAlert();
    auto *alert = qobject_cast<AlertController *>(screen->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->alertTitle().isEmpty());
    EXPECT_EQ(alert->message(), Localization::text("1871-AlertDeactivatedGPS"));
    EXPECT_EQ(alert->buttonTitles(),
        (QStringList { Localization::text("333-ButtonSettings"), Localization::text("275-OK") }));
    // Index 1 is OK; tapping it dismisses the alert.
    alert->tapButton(1);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

// Checks where the blurred picture sits behind a list screen, with the navigation bar shown and
// hidden, and when the view grows.
TEST_F(ShellScreensTest, ListScreensSitOnTheBlurredBackground)
{
    auto *list = new AppTableViewController;
    auto *navigation = new NavigationController(list);
    window->setRootViewController(navigation);
    // Found by object name among the list view's children.
    auto *background = list->view()->findChild<ImageView *>("blurredBackground");
    ASSERT_NE(background, nullptr);
    EXPECT_FALSE(background->image().isNull());
    // Under a shown bar the picture starts 64 points higher.
    EXPECT_EQ(background->y(), -64);
    // At least 568 points tall.
    EXPECT_GE(background->height(), 568);
    // It reaches the bottom of the view, also when the view grows past the
    // phone screen the picture was drawn for.
    QWidget *view = list->view();
    // geometry().bottom() is the last row inside the rectangle, so reaching height minus one
    // covers the view to its bottom edge.
    EXPECT_GE(background->geometry().bottom(), view->height() - 1);
    window->show();
    // Making the window 1000 tall grows the view past 568, and the picture must stretch to it
    // while keeping its -64 offset.
    window->resize(window->width(), 1000);
    QCoreApplication::processEvents();
    ASSERT_GT(view->height(), 568);
    EXPECT_EQ(background->y(), -64);
    EXPECT_GE(background->geometry().bottom(), view->height() - 1);

    auto *hiddenBar = new NavigationController(new AppTableViewController);
    // With the bar hidden there is no 64-point lift, so the picture starts at 0.
    hiddenBar->setNavigationBarHidden(true);
    window->setRootViewController(hiddenBar);
    auto *other = hiddenBar->topViewController()->view()->findChild<ImageView *>("blurredBackground");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->y(), 0);
}

// Checks email validation and the metre and yard conversions on edge cases.
TEST_F(ShellScreensTest, EmailAndDistanceRules)
{
    // As the rows show: the last part after the dot must be 2 to 12 letters (12 passes, 13 and 1
    // fail, a digit fails), with no spaces, an @ required, and no trailing text.
    const QList<QPair<QString, bool>> emails {
        { "first.last-name@example.com", true },
        { "a@b.abcdefghijkl", true },
        { "a@b.c", false },
        { "a@b.abcdefghijklm", false },
        { "no.at.sign.example.com", false },
        { "with space@example.com", false },
        { "digit@example.c0m", false },
        { "x@example.com trailing", false },
    };
    for (const auto &[text, valid] : emails)
        EXPECT_EQ(AppViewController::validEmail(text), valid) << text.toStdString();

    // Metres to whole yards: 100 gives 109 (100 times about 1.094), 12m reads its leading 12 and
    // gives 13, text gives 0, and -5 stays -5.
    const QList<QPair<QString, QString>> toYards { { "100", "109" }, { "-5", "-5" }, { "abc", "0" },
        { "12m", "13" } };
    for (const auto &[text, yards] : toYards)
        EXPECT_EQ(AppViewController::convertMeter_to_Yard(text), yards) << text.toStdString();
    // Yards to whole metres: 100 gives 91 (100 times 0.9144), and the sign is kept for -100.
    EXPECT_EQ(AppViewController::convertYard_to_Meter("100"), "91");
    EXPECT_EQ(AppViewController::convertYard_to_Meter("-100"), "-91");
}

} // namespace

// Checks that the help tab holds a plainly made settings screen, and that choosing it in "More"
// shows it under the help page.
TEST_F(ShellScreensTest, HelpTabHoldsThePlainSettingsScreenUnderTheHelpPage)
{
    // Registered first, so the tabs showStart builds put a FAQViewController at tab 6.
    FAQViewController::registerModuleScreen();
    for (const QString language : { "en", "de" }) {
        Localization::shared().setLanguage(language);
        // A new window per language so every screen is built with that language's texts.
        window = std::make_unique<Window>();
        window->makeKey();
        showStart();
        auto *navigation = qobject_cast<NavigationController *>(tabs->viewControllers().at(6));
        ASSERT_NE(navigation, nullptr);
        auto *faq = dynamic_cast<FAQViewController *>(navigation->viewControllers().value(0));
        ASSERT_NE(faq, nullptr);
        // Made plainly: the settings screen with its own defaults, titled
        // as the help tab.
        EXPECT_EQ(faq->title(), Localization::text("1110-FaqModule"));
        EXPECT_FALSE(faq->isFromTabbar());
        // Made without a module index or the tab bar flag, so the screen keeps its own defaults.
        EXPECT_EQ(faq->nModuleIndex(), -1);
        // Asking for the view loads it, which creates the unit and logout buttons checked next.
        faq->view();
        EXPECT_NE(faq->unitButton(), nullptr);
        EXPECT_NE(faq->logoutButton(), nullptr);
        EXPECT_FALSE(ScreenShot::save(faq->view(), "FAQViewController-" + language).isEmpty());

        // Choosing it in "More" shows it with the help page over it.
        tabs->tapTab(4);
        // Entry 2 pushes the settings screen onto the "More" stack and presents the help page over
        // it.
        tabs->tapMoreEntry(2);
        EXPECT_EQ(tabs->moreNavigationController()->topViewController(), faq);
        ViewController *page = window->rootViewController()->presentedViewController();
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(ScreenShot::save(window.get(), "FAQTab-" + language).isEmpty());
        auto *browser = qobject_cast<JQWebBrowserViewController *>(
            qobject_cast<NavigationController *>(page)->topViewController());
        ASSERT_NE(browser, nullptr);
        browser->closeController();
        // Closing the browser leaves "More" at its list again, with the settings screen no longer
        // on top.
        EXPECT_EQ(tabs->moreNavigationController()->topViewController(), tabs->moreListViewController());
    }
}
