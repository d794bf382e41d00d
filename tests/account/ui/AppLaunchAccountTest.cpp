/*
 * Drives the real application delegate, with the settings screen registered, through launches
 * against the shell's loopback services and the account backend. SetUp points the backend at the
 * test service, fixes the device to a German region and language, turns animations off and counts
 * each modules-ready notification in m_ready. Each test builds an Application from makeDelegate
 * and calls start. It then checks either the welcome HomeVC or the start navigation after a login,
 * a logout or a stored user. TearDown removes the observer, drains the service queue and clears
 * the current account shell.
 */
#include "../../shell/ShellTestSupport.h"

#include "AccountBackendTest.h"

#include "AboViewController.h"
#include "AccountDefaults.h"
#include "AccountShell.h"
#include "Animations.h"
#include "AppDelegate.h"
#include "AppLaunch.h"
#include "Application.h"
#include "Button.h"
#include "DeviceInfo.h"
#include "HomeVC.h"
#include "LoginVC.h"
#include "NotificationCenter.h"
#include "ParseBackend.h"
#include "ParseService.h"
#include "RulesYearManager.h"
#include "ScreenShot.h"

#include <QLineEdit>

#include <future>

// The real application delegate with the account module put in, against the
// loopback services of the shell and the real account backend.
class AppLaunchAccountTest : public ShellServerTest
{
protected:
    void SetUp() override
    {
        ShellServerTest::SetUp();
        // Stops the test when the backend cannot be switched, printing the backend's own error
        // text.
        ASSERT_TRUE(AccountBackendTest::useTestBackend()) << ParseBackend::shared().error().toStdString();
        RulesYearManager::registerDefaults();
        Animations::setEnabled(false);
        // Copies the current facts and overrides only region and language, so every launch here
        // sees DE and de-DE as the device's values.
        DeviceFacts facts = DeviceInfo::current();
        facts.countryCode = QStringLiteral("DE");
        facts.countryName = QStringLiteral("Deutschland");
        facts.preferredLanguages = { QStringLiteral("de-DE") };
        DeviceInfo::setCurrent(facts);
        // The fixture's address is the observer key TearDown removes; m_ready counts launches that
        // finished their modules.
        NotificationCenter::defaultCenter().addObserver(static_cast<const void *>(this),
            AppLaunch::kModulesReadyNotification, [this](const Notification &) { ++m_ready; });
    }

    void TearDown() override
    {
        NotificationCenter::defaultCenter().removeObserver(static_cast<const void *>(this));
        // Lets queued backend calls finish before the account shell is cleared, so none completes
        // against torn-down state.
        ParseService::sharedInstance().waitForDone();
        AccountShell::setCurrent(nullptr);
        ShellServerTest::TearDown();
    }

    static std::unique_ptr<ApplicationDelegate> makeDelegate()
    {
        // Registers the settings screen before the delegate exists, so the tab bar built at launch
        // can hold an AboViewController.
        AboViewController::registerModuleScreen();
        return std::make_unique<AppDelegate>();
    }

    AppDelegate *start(Application &application)
    {
        EXPECT_TRUE(application.finishLaunching());
        application.becomeActive();
        AppDelegate *delegate = AppDelegate::sharedInstance();
        // Ends on whichever comes first: a modules-ready notification when a user is stored, or
        // the welcome HomeVC atop the root navigation when none is; the wait's result is not
        // checked here.
        waitFor([&] {
            auto *navigation = delegate->window()
                ? qobject_cast<NavigationController *>(delegate->window()->rootViewController())
                : nullptr;
            return m_ready > 0 || (navigation && dynamic_cast<HomeVC *>(navigation->topViewController()));
        });
        return delegate;
    }

    static ViewController *rootTop(AppDelegate *delegate)
    {
        auto *navigation = qobject_cast<NavigationController *>(delegate->window()->rootViewController());
        // Null when the window's root is not a navigation controller.
        return navigation ? navigation->topViewController() : nullptr;
    }

    // Signs a user up through the service, as another device would have.
    static QString registeredUser(const QString &stem, const QString &password)
    {
        // A fresh address per call keeps repeated runs from meeting an existing account.
        const QString address = ParseBackend::uniqueAddress(stem);
        EXPECT_TRUE(AccountBackendTest::signUp(address, password).success);
        return address;
    }

    // Position of the settings stack among the tab bar's nine controllers.
    static constexpr int kSettingsTab = 5;
    int m_ready = 0;
};

TEST_F(AppLaunchAccountTest, WelcomeScreenUntilALoginThenTheLaunchAndBackAfterALogout)
{
    Application application(&AppLaunchAccountTest::makeDelegate);
    AppDelegate *delegate = start(application);
    auto *home = dynamic_cast<HomeVC *>(rootTop(delegate));
    ASSERT_NE(home, nullptr);
    // With no stored user, start stopped at the welcome screen before any launch.
    EXPECT_EQ(m_ready, 0);
    EXPECT_FALSE(ScreenShot::save(delegate->window(), QStringLiteral("AppLaunch-Welcome")).isEmpty());

    EXPECT_TRUE(application.isStatusBarHidden());

    home->btnRegistration()->click();
    auto *registration = dynamic_cast<LoginVC *>(home->navigationController()->topViewController());
    ASSERT_NE(registration, nullptr);
    EXPECT_FALSE(application.isStatusBarHidden());
    EXPECT_EQ(application.statusBarStyle(), 1);
    const QString typed = ParseBackend::uniqueAddress(QStringLiteral("First.Launch"));
    registration->txtEmailId()->setText(typed);
    registration->txtPassword()->setText(QStringLiteral("tee-time"));
    registration->btnLogin()->click();

    // Submitting the registration launches the modules once.
    ASSERT_TRUE(waitFor([&] { return m_ready == 1; }));
    EXPECT_EQ(delegate->window()->rootViewController(), delegate->startNavigation());
    EXPECT_EQ(AccountDefaults::userId(), typed);
    ASSERT_NE(delegate->tabBarController(), nullptr);
    const QList<ViewController *> tabs = delegate->tabBarController()->viewControllers();
    ASSERT_EQ(tabs.size(), 9);
    auto *settingsStack = qobject_cast<NavigationController *>(tabs[kSettingsTab]);
    ASSERT_NE(settingsStack, nullptr);
    auto *settings = dynamic_cast<AboViewController *>(settingsStack->topViewController());
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isFromTabbar());

    // Logging out brings the welcome screen back; logging in launches again.
    settings->onLogoutButtonPressed();
    ASSERT_TRUE(waitFor([&] { return dynamic_cast<HomeVC *>(rootTop(delegate)) != nullptr; }));
    EXPECT_TRUE(AccountDefaults::userId().isEmpty());
    // The wait just above confirmed the top is a HomeVC, so a static_cast suffices.
    auto *welcome = static_cast<HomeVC *>(rootTop(delegate));
    welcome->btnLogin()->click();
    auto *login = dynamic_cast<LoginVC *>(welcome->navigationController()->topViewController());
    ASSERT_NE(login, nullptr);
    // Logs in with the upper-cased address; the stored user id then keeps that case, as the last
    // check expects.
    login->txtEmailId()->setText(typed.toUpper());
    login->txtPassword()->setText(QStringLiteral("tee-time"));
    login->btnLogin()->click();
    // The second launch in the same run takes the counter from 1 to 2.
    ASSERT_TRUE(waitFor([&] { return m_ready == 2; }));
    EXPECT_EQ(delegate->window()->rootViewController(), delegate->startNavigation());
    EXPECT_EQ(AccountDefaults::userId(), typed.toUpper());
}

TEST_F(AppLaunchAccountTest, LaunchWithAStoredUserFillsInCountryAndLanguage)
{
    // Registered on a device that gave neither a region nor a language.
    DeviceFacts bare = DeviceInfo::current();
    // facts keeps the German values; bare loses country name and languages for the sign-up only.
    DeviceFacts facts = bare;
    bare.countryName.clear();
    bare.preferredLanguages.clear();
    DeviceInfo::setCurrent(bare);
    const QString address = registeredUser(QStringLiteral("Stored"), QStringLiteral("links-11"));
    // A stored user id makes the next launch skip the welcome screen.
    AccountDefaults::setUserId(address);
    // Restores region and language so the launch has values to write into the user's record.
    DeviceInfo::setCurrent(facts);

    Application application(&AppLaunchAccountTest::makeDelegate);
    AppDelegate *delegate = start(application);
    ASSERT_TRUE(waitFor([&] { return m_ready == 1; }));
    EXPECT_EQ(delegate->window()->rootViewController(), delegate->startNavigation());

    // The launch asked the backend; the record gets the device's values.
    ParseService::sharedInstance().waitForDone();
    ParseClient reader;
    reader.configure(ParseConfiguration::liveAccount());
    // Logs in on its own thread and blocks on get, using the lower-cased address of the stored
    // user.
    const ParseReply reply = std::async(std::launch::async, [&] {
        return reader.logIn(address.toLower(), QStringLiteral("links-11"));
    }).get();
    ASSERT_TRUE(reply.ok()) << reply.error.message.toStdString();
    EXPECT_EQ(reply.object.value("sCountryName").toString(), QStringLiteral("Deutschland"));
    EXPECT_EQ(reply.object.value("sLanguageCode").toString(), QStringLiteral("de-DE"));
}
