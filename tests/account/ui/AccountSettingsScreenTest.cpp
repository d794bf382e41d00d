/*
 * Tests of the account settings screen and of the change-email screen it opens, driven in the
 * fixture's window against the test backend. `showSettings` makes a new settings screen the root
 * of a fresh navigation stack, first storing a unit when one is given. Each test acts through
 * clicks, key events or posted notifications, then calls `settle` so queued main-thread work runs
 * before it checks labels, user defaults, the settings file, backend records or the mails the
 * backend sent. `ChangeEmailScreenTest` adds three helpers: one registers an account and stores it
 * as the app's user, one opens the change screen through the settings button, and one saves
 * through the screen's fields and returns the alert it raises. Forcing the network level drives
 * the screens into their offline branches.
 */
#include "AccountScreenTest.h"

#include "AboViewController.h"
#include "AccountDefaults.h"
#include "AppState.h"
#include "DeviceInfo.h"
#include "HomeVC.h"
#include "KeyEvents.h"
#include "Label.h"
#include "Localization.h"
#include "ModuleScreens.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "NetworkState.h"
#include "NotificationCenter.h"
#include "ProgramEntry.h"
#include "RulesYearManager.h"
#include "SCPlaceVC.h"
#include "SystemSettings.h"
#include "SystemSettingsDialog.h"
#include "Toolbar.h"
#include "UserDefaults.h"
#include "UserDetailsVC.h"
#include "ZRSettings.h"

#include <QLineEdit>
#include <QPointer>

namespace {

// The password every account here is signed up with. `save` and `recordOf` log in with it, so a
// wrong or empty password is any other text.
const QString kPassword = QStringLiteral("eagle-22");

// Adds helpers that build the settings screen and drive its unit sheet. It also measures where the
// account buttons draw their titles.
class AccountSettingsScreenTest : public AccountScreenTest
{
protected:
    // The check is `isNull`, not `isEmpty`, so only the default `QString()` leaves the stored unit
    // untouched; an empty but non-null string would be written as the unit. Each call replaces the
    // window's root, so a loop that calls this again drops the previous screen. `fromTabbar`
    // decides whether the screen's own toolbar shows: hidden from the tabs, shown when presented
    // on its own.
    AboViewController *showSettings(bool fromTabbar, const QString &unit = QString())
    {
        if (!unit.isNull())
            ZRSettings::sharedInstanceOf()->addStringProperty(ProgramEntry::kUnitSetting, unit);
        auto *settings = new AboViewController;
        settings->setNModuleIndex(-1);
        settings->setIsFromTabbar(fromTabbar);
        m_window->setRootViewController(new NavigationController(settings));
        return settings;
    }

    // Taps a button of the unit sheet by its title.
    void chooseUnit(AboViewController *settings, const char *key)
    {
        // The sheet is presented on the screen's navigation controller, not on the screen itself.
        // Its buttons are checked in their order (meter, yards, cancel) before the one whose title
        // matches `key` is tapped.
        settings->changeUnit();
        auto *sheet
            = qobject_cast<AlertController *>(settings->navigationController()->presentedViewController());
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->buttonTitles(),
            (QStringList {
                text("97-ScorecardMeter"), text("3158-ScorecardYards"), text("131-ButtonCANCEL") }));
        sheet->tapButton(int(sheet->buttonTitles().indexOf(text(key))));
        // The choice's effects (label, defaults, saved file) may be queued, so they run before the
        // caller checks them.
        settle();
    }

    static UserDefaults &defaults() { return UserDefaults::standard(); }

    // Where the drawn title of an account button begins: the leftmost column
    // with a pixel of the blue title on the light button, -1 when none.
    static int titleLeftEdge(Button *button)
    {
        // Scans column by column from the left, each column top to bottom, so the first hit is the
        // leftmost column that holds title ink. The test is blue minus red above 80: a blue pixel
        // (30, 100, 200) gives 170 and counts; a light grey background (230, 230, 240) gives 10
        // and does not.
        const QImage drawn = button->grab().toImage();
        for (int x = 0; x < drawn.width(); ++x)
            for (int y = 0; y < drawn.height(); ++y) {
                const QColor pixel = drawn.pixelColor(x, y);
                if (pixel.blue() - pixel.red() > 80)
                    return x;
            }
        return -1;
    }

    // The account buttons start their titles 12.5 points from the left.
    static void expectTitlesAlignedLeft(AboViewController *settings)
    {
        // All four account buttons must start their titles between 12 and 16 pixels, a band around
        // the 12.5 points that leaves room for rounding and the glyph's own edge.
        for (Button *button : { settings->preferencesButton(), settings->btnChangeEmailId(),
                 settings->btnResetPass(), settings->logoutButton() }) {
            const int edge = titleLeftEdge(button);
            EXPECT_GE(edge, 12) << button->title().toStdString();
            EXPECT_LE(edge, 16) << button->title().toStdString();
        }
    }
};

TEST_F(AccountSettingsScreenTest, ShowsTheAccountAndTheUnit)
{
    // From the tab bar the screen keeps its toolbar hidden, and the unit label shows the localised
    // name of the stored "Meter".
    AboViewController *settings = showSettings(true, QStringLiteral("Meter"));
    EXPECT_EQ(settings->btnChangeEmailId()->title(), text("3768-ButtonRegisterEmailAddress"));
    EXPECT_EQ(settings->logoutButton()->title(), text("LogoutButton"));
    EXPECT_EQ(settings->btnResetPass()->title(), text("3776-TextResetPassword"));
    EXPECT_EQ(settings->lblUnitTitle()->text(), text("3910-AlertUnitTitle"));
    EXPECT_EQ(settings->lblUnitValue()->text(), text("97-ScorecardMeter"));
    EXPECT_FALSE(settings->toolbar()->isVisible());
    EXPECT_FALSE(ScreenShot::save(m_window.get(), QStringLiteral("AboView")).isEmpty());
    expectTitlesAlignedLeft(settings);
}

TEST_F(AccountSettingsScreenTest, GermanTitlesAlsoStartAtTheLeft)
{
    // German titles are longer; the alignment check shows they still begin at the same left margin
    // rather than being centred or pushed.
    Localization::shared().setLanguage(QStringLiteral("de"));
    AboViewController *settings = showSettings(true, QStringLiteral("Yard"));
    EXPECT_FALSE(ScreenShot::save(m_window.get(), QStringLiteral("AboView-de")).isEmpty());
    expectTitlesAlignedLeft(settings);
}

// Language and region live in the preferences dialog: the settings screen
// leads there, and the two windows are titled apart, in English and German.
TEST_F(AccountSettingsScreenTest, LeadsToThePreferencesTitledApartFromItself)
{
    for (const char *language : { "en", "de" }) {
        SCOPED_TRACE(language);
        Localization::shared().setLanguage(QLatin1String(language));
        AboViewController *settings = showSettings(true, QStringLiteral("Meter"));
        settings->setTitle(text("3506-SettingModule"));
        settle();
        EXPECT_EQ(settings->preferencesButton()->title(),
            text("SettingsOpenPreferences") + QStringLiteral("\u2026"));
        EXPECT_TRUE(settings->preferencesButton()->isVisible());
        ScreenShot::save(
            m_window.get(), QStringLiteral("AboView_Preferences-%1").arg(QLatin1String(language)));

        settings->preferencesButton()->click();
        settle();
        SystemSettingsDialog *dialog = nullptr;
        // The dialog is found among the top-level widgets by type, and only if visible; when
        // several are visible, the last one found wins.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *shown = qobject_cast<SystemSettingsDialog *>(widget); shown && shown->isVisible())
                dialog = shown;
        }
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), text("SystemSettingsTitle"));
        EXPECT_NE(dialog->windowTitle(), settings->title());
        EXPECT_TRUE(dialog->keys().contains(QStringLiteral("language_preference")));
        ScreenShot::save(
            dialog, QStringLiteral("SystemSettingsDialog_FromSettings-%1").arg(QLatin1String(language)));
        // Closing it here keeps the next language's scan, which takes only visible dialogs, from
        // picking up this one.
        dialog->reject();
        settle();
    }
}

// Both windows name the same things alike, and never share a title, in
// every language: one spelling of the unit, a title of the dialog's own.
TEST_F(AccountSettingsScreenTest, TheTwoSettingsWindowsSpeakAlikeInEveryLanguage)
{
    // Checks the eleven languages' text tables only, with no screen shown. The dialog's unit names
    // must equal the screen's, and its title must differ from both settings titles.
    for (const char *language : { "en", "da", "de", "es", "fr", "it", "nl", "nb", "sv", "fi", "vi" }) {
        SCOPED_TRACE(language);
        Localization::shared().setLanguage(QLatin1String(language));
        EXPECT_EQ(text("Settings-UnitMeter"), text("97-ScorecardMeter"));
        EXPECT_EQ(text("Settings-UnitYard"), text("3158-ScorecardYards"));
        const QString dialogTitle = text("SystemSettingsTitle");
        EXPECT_NE(dialogTitle, text("3506-SettingModule"));
        EXPECT_NE(dialogTitle, text("333-ButtonSettings"));
        EXPECT_FALSE(text("SettingsOpenPreferences").isEmpty());
        EXPECT_FALSE(dialogTitle.isEmpty());
    }
}

TEST_F(AccountSettingsScreenTest, ChoosingTheUnitInForceChangesNothingButTheFlag)
{
    // The flag is set beforehand so that the test shows choosing the unit already in force clears
    // it. The stored unit stays "Yard" and the preference becomes 2, the yard value; the next test
    // shows meter as 1.
    AboViewController *settings = showSettings(true, QStringLiteral("Yard"));
    defaults().setBool(true, ProgramEntry::kUnitChange);
    chooseUnit(settings, "3158-ScorecardYards");
    EXPECT_EQ(settings->lblUnitValue()->text(), text("3158-ScorecardYards"));
    EXPECT_EQ(
        ZRSettings::sharedInstanceOf()->stringProperty(ProgramEntry::kUnitSetting), QStringLiteral("Yard"));
    EXPECT_FALSE(defaults().boolForKey(ProgramEntry::kUnitChange));
    EXPECT_EQ(defaults().integerForKey(ProgramEntry::kUnitPreference), 2);
}

TEST_F(AccountSettingsScreenTest, ChoosingTheOtherUnitSavesItAtOnce)
{
    AboViewController *settings = showSettings(true, QStringLiteral("Yard"));
    // Switching from Yard to Meter sets the change flag and preference 1, and the unit is written
    // to disk at once, not at some later save.
    chooseUnit(settings, "97-ScorecardMeter");
    EXPECT_EQ(settings->lblUnitValue()->text(), text("97-ScorecardMeter"));
    EXPECT_TRUE(defaults().boolForKey(ProgramEntry::kUnitChange));
    EXPECT_EQ(defaults().integerForKey(ProgramEntry::kUnitPreference), 1);
    // Saved: a fresh read of the settings file has it.
    const ZRDataItem::Ptr stored = ZRDataItem::load(QStringLiteral("settings"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->stringProperty(ProgramEntry::kUnitSetting), QStringLiteral("Meter"));

    // Cancel changes nothing.
    settings->changeUnit();
    auto *sheet
        = qobject_cast<AlertController *>(settings->navigationController()->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    // No `settle` follows; the label is read straight after the tap, so a cancel must not have
    // queued any change to it.
    sheet->tapButton(sheet->cancelButtonIndex());
    EXPECT_EQ(settings->lblUnitValue()->text(), text("97-ScorecardMeter"));
}

// The preferences dialog changes the unit while the screen lives (shown, or
// waiting in its tab): the label follows, as the rest of the app does.
TEST_F(AccountSettingsScreenTest, UnitChangedInThePreferencesShowsAtOnce)
{
    // The `QObject` stands in for the application object that `followSystemSettings` is given; it
    // lives only as long as this test.
    QObject app;
    ProgramEntry::followSystemSettings(&app, {});
    AboViewController *settings = showSettings(true, QStringLiteral("Meter"));
    ASSERT_EQ(settings->lblUnitValue()->text(), text("97-ScorecardMeter"));
    // Imitates what the preferences dialog does: write the integer, flush the defaults, then post
    // the change notification with the changed key listed under "keys". The screen only learns of
    // the change through that notification.
    const auto chooseInPreferences = [](qint64 unit) {
        UserDefaults::standard().setInteger(unit, ProgramEntry::kUnitPreference);
        UserDefaults::standard().synchronize();
        NotificationCenter::defaultCenter().post(SystemSettings::kChangedNotification, QVariant(),
            QVariantMap { { QStringLiteral("keys"), QStringList { ProgramEntry::kUnitPreference } } });
    };
    // A round trip, yards and then back to meters, shows the label follows each change and not
    // only the first.
    chooseInPreferences(ProgramEntry::kUnitYard);
    settle();
    EXPECT_EQ(settings->lblUnitValue()->text(), text("3158-ScorecardYards"));
    chooseInPreferences(ProgramEntry::kUnitMeter);
    settle();
    EXPECT_EQ(settings->lblUnitValue()->text(), text("97-ScorecardMeter"));
}

TEST_F(AccountSettingsScreenTest, WithoutAUnitTheValueIsEmpty)
{
    // No unit is written here, so the label shows whatever the settings hold; with none stored it
    // must stay empty rather than default to a unit.
    AboViewController *settings = showSettings(true);
    EXPECT_TRUE(settings->lblUnitValue()->text().isEmpty());
}

// After sign-up the course choice tells the unit it took. Return keeps it
// (the alert's "OK", not "Change"); Tab then Return on "Change" opens the
// settings, titled, over the app, and Escape closes them again.
TEST_F(AccountSettingsScreenTest, TheUnitAlertAndItsSettingsAnswerTheKeys)
{
    // Registering the settings screen as a module screen lets the unit alert's "Change" present
    // it; `ModuleScreens::reset` at the end undoes this for later tests. With the device country
    // set to DE, both branches below expect the course choice to take "Meter".
    AboViewController::registerModuleScreen();
    DeviceFacts device = DeviceInfo::current();
    device.countryCode = QStringLiteral("DE");
    DeviceInfo::setCurrent(device);
    // Key presses below go to the window only once it is active.
    ASSERT_TRUE(KeyEvents::activate(m_window.get()));
    const auto unitAlert = [this]() -> AlertController * {
        return qobject_cast<AlertController *>(m_window->topMostViewController());
    };
    for (const char *language : { "en", "de" }) {
        SCOPED_TRACE(language);
        Localization::shared().setLanguage(QLatin1String(language));
        for (const bool change : { false, true }) {
            SCOPED_TRACE(change ? "Change" : "OK");
            // Removing the unit before each pass makes the course screen raise the unit alert
            // again, since it raises it when no unit is stored.
            ZRSettings::sharedInstanceOf()->removeProperty(ProgramEntry::kUnitSetting);
            auto *navigation = new NavigationController(new ViewController);
            m_window->setRootViewController(navigation);
            navigation->pushViewController(SCPlaceVC::create(1), false);
            ASSERT_TRUE(waitUntil([&] { return unitAlert() != nullptr; }));
            AlertController *alert = unitAlert();
            // The alert is read before `settle` so that the pointer is the one the wait found;
            // `settle` then lets it finish appearing before its buttons are read.
            settle();
            EXPECT_EQ(
                alert->buttonTitles(), (QStringList { text("3912-ButtonAlertChange"), text("275-OK") }));
            // Return alone answers "OK", the second button. One Tab moves the focus to "Change" at
            // index 0, so the following Return answers that instead.
            if (change) {
                KeyEvents::press(m_window.get(), Qt::Key_Tab);
                EXPECT_TRUE(alert->buttons().at(0)->hasFocus()) << "Tab frames \"Change\"";
            } else {
                ScreenShot::save(
                    m_window.get(), QStringLiteral("SCPlace-UnitAlert-%1").arg(QLatin1String(language)));
            }
            KeyEvents::press(m_window.get(), Qt::Key_Return);
            settle();
            auto *settings = dynamic_cast<AboViewController *>(navigation->presentedViewController());
            EXPECT_EQ(ZRSettings::sharedInstanceOf()->stringProperty(ProgramEntry::kUnitSetting), "Meter");
            if (!change) {
                EXPECT_EQ(navigation->presentedViewController(), nullptr) << "Return opened the settings";
                continue;
            }
            ASSERT_NE(settings, nullptr);
            EXPECT_TRUE(settings->toolbar()->isVisible());
            EXPECT_TRUE(settings->toolbarTitle()->isVisible());
            EXPECT_EQ(settings->toolbarTitle()->text(), text("3506-SettingModule"));
            // `shownText` equal to `text` means the toolbar title was drawn whole, not shortened
            // to fit.
            EXPECT_EQ(settings->toolbarTitle()->shownText(), settings->toolbarTitle()->text()) << "cut";
            ScreenShot::save(
                m_window.get(), QStringLiteral("AboView_FromUnitAlert-%1").arg(QLatin1String(language)));
            KeyEvents::press(m_window.get(), Qt::Key_Escape);
            settle();
            EXPECT_EQ(navigation->presentedViewController(), nullptr) << "Escape left the settings open";
        }
    }
    ModuleScreens::reset();
}

// Presented outside the tabs, the screen shows its own toolbar, and its back action dismisses it
// from the presenting screen.
TEST_F(AccountSettingsScreenTest, PresentedOutsideTheTabsItHasABackArrowThatDismisses)
{
    auto *host = new ViewController;
    m_window->setRootViewController(host);
    auto *settings = new AboViewController;
    settings->setIsFromTabbar(false);
    host->presentViewController(settings, true);
    EXPECT_TRUE(settings->toolbar()->isVisible());
    settings->backButton_Click();
    settle();
    EXPECT_EQ(host->presentedViewController(), nullptr);
}

// The rules home pushes the screen on its navigation: one bar, whose back
// button leads back; the screen's own back arrow, when used, pops too.
TEST_F(AccountSettingsScreenTest, PushedOnANavigationItShowsOneBackBar)
{
    // When pushed, the navigation bar supplies the back button, so the screen hides its own
    // toolbar. Its back action still pops rather than dismisses, returning to `home`.
    auto *home = new ViewController;
    auto *navigation = new NavigationController(home);
    m_window->setRootViewController(navigation);
    auto *settings = new AboViewController;
    settings->setIsFromTabbar(false);
    navigation->pushViewController(settings, false);
    settle();
    EXPECT_FALSE(settings->toolbar()->isVisible());
    ASSERT_NE(navigation->navigationBar()->backButton(), nullptr);
    EXPECT_TRUE(navigation->navigationBar()->backButton()->isVisible());
    ScreenShot::save(m_window.get(), QStringLiteral("AboView_pushed"));
    settings->backButton_Click();
    settle();
    EXPECT_EQ(navigation->topViewController(), home);
}

TEST_F(AccountSettingsScreenTest, LogoutEndsTheSessionAndShowsTheWelcomeScreen)
{
    // The account is made on the backend and stored as the user. The 2019 rule is switched on so
    // that the logout can be seen turning it off.
    const QString address = ParseBackend::uniqueAddress(QStringLiteral("Leaving"));
    ASSERT_TRUE(signUp(address, kPassword).success);
    AccountDefaults::setUserId(address);
    RulesYearManager::changeRuleActiveState(true);
    AboViewController *settings = showSettings(true, QStringLiteral("Meter"));

    settings->logoutButton()->click();
    // Logout ends in the shell's start: a navigation stack with the welcome screen on top, whose
    // delegate must be the fixture's shell.
    EXPECT_TRUE(waitUntil([&] {
        return dynamic_cast<NavigationController *>(m_window->rootViewController())
            && dynamic_cast<HomeVC *>(
                static_cast<NavigationController *>(m_window->rootViewController())->topViewController());
    }));
    auto *home = static_cast<HomeVC *>(
        static_cast<NavigationController *>(m_window->rootViewController())->topViewController());
    EXPECT_EQ(home->delegate(), m_shell.get());
    EXPECT_TRUE(AccountDefaults::userId().isEmpty());
    // The stored e-mail key is kept while the user id is cleared. The shell's sync is cancelled
    // exactly once.
    EXPECT_TRUE(defaults().objectForKey(AppState::kUserEmailId).isValid());
    EXPECT_FALSE(RulesYearManager::rule2019IsActive());
    EXPECT_EQ(m_shell->cancelSyncCalls, 1);
    EXPECT_FALSE(ParseService::sharedInstance().client().isAuthenticated());
    // Nothing else is cleared.
    EXPECT_EQ(
        ZRSettings::sharedInstanceOf()->stringProperty(ProgramEntry::kUnitSetting), QStringLiteral("Meter"));

    // The next start of the app has no session and no user.
    relaunch();
    // After `relaunch` nothing restores the session or the user, so the logout was persisted and
    // not just held in memory.
    EXPECT_FALSE(ParseService::sharedInstance().client().isAuthenticated());
    EXPECT_FALSE(AccountDefaults::hasUser());
}

TEST_F(AccountSettingsScreenTest, PasswordResetForTheStoredUser)
{
    const QString address = ParseBackend::uniqueAddress(QStringLiteral("Resetter"));
    ASSERT_TRUE(signUp(address, kPassword).success);
    AccountDefaults::setUserId(address);
    AboViewController *settings = showSettings(true);

    // Offline, the reset stops at the connection alert; the next attempt only runs once the alert
    // is closed and the network is back.
    NetworkState::setForcedLevel(NetworkState::Unreachable);
    settings->btnResetPass()->click();
    EXPECT_EQ(alertMessage(settings), text("3679-club-TextPleaseConnectToInternet"));
    closeAlert(settings);

    NetworkState::setForcedLevel(NetworkState::WiFi);
    settings->btnResetPass()->click();
    EXPECT_EQ(alertMessage(settings), text("3777-TextPasswordResetSuccess"));
    // The server mails after its answer.
    const auto mails = [&] { return ParseBackend::shared().mailsTo(address.toLower()); };
    ASSERT_TRUE(waitUntil([&] { return mails() > 0; }));
    EXPECT_EQ(mails(), 1);
}

// Each test registers and stores a fresh account, then drives the change screen that the settings
// screen opens.
class ChangeEmailScreenTest : public AccountSettingsScreenTest
{
protected:
    // The settings screen presents the change screen in its own stack.
    UserDetailsVC *openChange()
    {
        // The change screen is presented inside a new navigation stack over the settings. This
        // returns null when that stack or its top screen is missing.
        AboViewController *settings = showSettings(true);
        settings->btnChangeEmailId()->click();
        auto *stack = dynamic_cast<NavigationController *>(
            settings->navigationController()->presentedViewController());
        EXPECT_NE(stack, nullptr);
        return stack ? dynamic_cast<UserDetailsVC *>(stack->topViewController()) : nullptr;
    }

    // The address becomes the stored user. When this is called twice, the later account is the
    // stored one.
    QString registerAndStore(const QString &stem)
    {
        const QString address = ParseBackend::uniqueAddress(stem);
        EXPECT_TRUE(signUp(address, kPassword).success);
        AccountDefaults::setUserId(address);
        return address;
    }

    // Fills both fields and taps "Save", then returns the message of the alert that follows. The
    // caller must close it before the next save.
    QString save(UserDetailsVC *details, const QString &address, const QString &password)
    {
        details->txtUserId()->setText(address);
        details->txtPassword()->setText(password);
        details->btnDone()->click();
        return alertMessage(details);
    }
};

TEST_F(ChangeEmailScreenTest, ShowsTheAddressInUse)
{
    const QString address = registerAndStore(QStringLiteral("Shown"));
    UserDetailsVC *details = openChange();
    ASSERT_NE(details, nullptr);
    // The current address label shows the stored address exactly as it was registered.
    EXPECT_EQ(details->lblCurrentId()->text(), address);
    EXPECT_EQ(details->lblCurrentIdTitle()->text(), text("3766-TextRegisteredEmailAddress"));
    EXPECT_EQ(details->lblInstruction()->text(), text("3762-TextReplaceEmailInstruction"));
    EXPECT_EQ(details->txtUserId()->placeholderText(), text("3767-TextEnterNewEmailAddress"));
    EXPECT_EQ(details->btnDone()->title(), text("132-ButtonSAVE"));
    EXPECT_FALSE(ScreenShot::save(m_window.get(), QStringLiteral("UserDetailsView")).isEmpty());
}

TEST_F(ChangeEmailScreenTest, ChecksBeforeTheBackend)
{
    registerAndStore(QStringLiteral("checks"));
    UserDetailsVC *details = openChange();
    ASSERT_NE(details, nullptr);
    // Offline with both fields empty, the connection alert comes first, so reachability is checked
    // before the address. The empty address, then the malformed "nope@", get their own messages.
    NetworkState::setForcedLevel(NetworkState::Unreachable);
    EXPECT_EQ(save(details, QString(), QString()), text("3679-club-TextPleaseConnectToInternet"));
    closeAlert(details);
    NetworkState::setForcedLevel(NetworkState::WiFi);
    EXPECT_EQ(save(details, QString(), kPassword), text("3764-TextEmailAddressNotProvided"));
    closeAlert(details);
    EXPECT_EQ(save(details, QStringLiteral("nope@"), kPassword), text("3763-TextEmailVerification"));
    closeAlert(details);
}

TEST_F(ChangeEmailScreenTest, TakenAddressesAndWrongPasswordsChangeNothing)
{
    // Two accounts are registered; the second, `mine`, is the stored user.
    const QString other = registerAndStore(QStringLiteral("other"));
    const QString mine = registerAndStore(QStringLiteral("mine"));
    UserDetailsVC *details = openChange();
    ASSERT_NE(details, nullptr);

    // The user's own address in capitals gets the same message as another account's address, so
    // the address is compared without regard to case.
    EXPECT_EQ(save(details, mine.toUpper(), kPassword), text("3773-TextEmailAddressAvailable"));
    closeAlert(details);
    EXPECT_EQ(save(details, other, kPassword), text("3773-TextEmailAddressAvailable"));
    closeAlert(details);
    const QString fresh = ParseBackend::uniqueAddress(QStringLiteral("fresh"));
    // A free address with an empty or wrong password is refused with the password message.
    EXPECT_EQ(save(details, fresh, QString()), text("3774-TextPasswordWrong"));
    closeAlert(details);
    EXPECT_EQ(save(details, fresh, QStringLiteral("wrong")), text("3774-TextPasswordWrong"));
    closeAlert(details);

    // After the four refusals, the stored user and the backend's username are unchanged. The typed
    // address stays in the field, and the country update that a success triggers never ran.
    EXPECT_EQ(AccountDefaults::userId(), mine);
    EXPECT_EQ(details->txtUserId()->text(), fresh);
    EXPECT_EQ(recordOf(mine, kPassword).value("username").toString(), mine.toLower());
    EXPECT_EQ(m_shell->countryUpdates, 0);
}

// Escape closes the change screen, presented in its own stack over the
// settings, wherever in it the focus is (a field, a button, none).
TEST_F(ChangeEmailScreenTest, EscapeClosesTheChangeScreen)
{
    // Each pass registers a new account and opens the screen anew, in that language.
    ASSERT_TRUE(KeyEvents::activate(m_window.get()));
    for (const char *language : { "en", "de" }) {
        SCOPED_TRACE(language);
        Localization::shared().setLanguage(QLatin1String(language));
        registerAndStore(QStringLiteral("Escape"));
        UserDetailsVC *details = openChange();
        ASSERT_NE(details, nullptr);
        settle();
        ScreenShot::save(m_window.get(), QStringLiteral("UserDetailsView-%1").arg(QLatin1String(language)));
        // The root is the navigation stack from `showSettings`; the change screen's stack is
        // presented on it.
        ViewController *settings = m_window->rootViewController();
        ASSERT_NE(settings->presentedViewController(), nullptr);
        // Text is typed into the address field first, so Escape must close the screen even with
        // focus in an edited field, and must not save what was typed.
        details->txtUserId()->setFocus(Qt::MouseFocusReason);
        KeyEvents::type(m_window.get(), QStringLiteral("new"));
        KeyEvents::press(m_window.get(), Qt::Key_Escape);
        settle();
        EXPECT_EQ(settings->presentedViewController(), nullptr);
        EXPECT_EQ(AccountDefaults::userId().contains(QStringLiteral("new")), false);
    }
}

// The change screen's own reset link: it asks for the address, checks it,
// and has the backend mail the reset to the typed address.
TEST_F(ChangeEmailScreenTest, ResetPasswordMailsTheTypedAddress)
{
    const QString address = registerAndStore(QStringLiteral("Forgot.Reset"));
    UserDetailsVC *details = nullptr;
    // Opens the reset prompt, types into its one field and taps OK by title. It returns false if
    // no single-field prompt appeared; otherwise it returns whether, before the wait ends, the
    // prompt is deleted (the `QPointer` turns null) or another alert has taken its place.
    const auto askFor = [&](const QString &typed) {
        details->resetPasswordButton()->click();
        AlertController *prompt = details->currentAlert();
        if (!prompt || prompt->textFields().size() != 1)
            return false;
        prompt->textFields().first()->setText(typed);
        // The answer may come later than the prompt's close: the next
        // alert is the one after the prompt.
        const QPointer<AlertController> asked(prompt);
        prompt->tapButton(int(prompt->buttonTitles().indexOf(text("275-OK"))));
        return waitUntil([&] { return !asked || details->currentAlert() != asked; });
    };

    // The prompt has no title, the instruction as its message and one empty field, in each
    // language. Cancel leaves no alert up.
    for (const char *language : { "en", "de" }) {
        Localization::shared().setLanguage(QLatin1String(language));
        details = openChange();
        ASSERT_NE(details, nullptr);
        details->resetPasswordButton()->click();
        AlertController *prompt = details->currentAlert();
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->alertTitle(), QString());
        EXPECT_EQ(prompt->message(), text("3779-TextEnterEmailToResetPassword"));
        ASSERT_EQ(prompt->textFields().size(), 1);
        EXPECT_TRUE(prompt->textFields().first()->text().isEmpty());
        EXPECT_FALSE(ScreenShot::save(
            m_window.get(), QStringLiteral("UserDetailsView_ResetPassword-%1").arg(QLatin1String(language)))
                         .isEmpty());
        // Cancel only closes it.
        prompt->tapButton(int(prompt->buttonTitles().indexOf(text("131-ButtonCANCEL"))));
        EXPECT_TRUE(waitUntil([&] { return details->currentAlert() == nullptr; }));
    }
    Localization::shared().setLanguage(QStringLiteral("en"));
    details = openChange();
    ASSERT_NE(details, nullptr);

    // A malformed address is refused on the device with the address message.
    ASSERT_TRUE(askFor(QStringLiteral("not an address")));
    EXPECT_EQ(alertMessage(details), text("3763-TextEmailVerification"));
    closeAlert(details);

    // Offline, a valid address gets the connection alert instead of a request.
    NetworkState::setForcedLevel(NetworkState::Unreachable);
    ASSERT_TRUE(askFor(address));
    EXPECT_EQ(alertMessage(details), text("3679-club-TextPleaseConnectToInternet"));
    closeAlert(details);
    NetworkState::setForcedLevel(NetworkState::WiFi);

    // The backend answers an address no account has as it answers any
    // other, so that the answer tells nobody which addresses are
    // registered; it mails nothing there.
    const QString nobody = ParseBackend::uniqueAddress(QStringLiteral("nobody"));
    ASSERT_TRUE(askFor(nobody));
    EXPECT_EQ(alertMessage(details), text("3777-TextPasswordResetSuccess"));
    closeAlert(details);

    // Typed in capitals, as the address of the account it is.
    ASSERT_TRUE(askFor(address.toUpper()));
    EXPECT_EQ(alertMessage(details), text("3777-TextPasswordResetSuccess"));
    closeAlert(details);
    // The server mails after its answer.
    const auto mails = [&] { return ParseBackend::shared().mailsTo(address.toLower()); };
    ASSERT_TRUE(waitUntil([&] { return mails() > 0; }));
    EXPECT_EQ(mails(), 1);
    EXPECT_EQ(ParseBackend::shared().mailsTo(nobody.toLower()), 0);
    // The screen stays, the account as it was.
    EXPECT_EQ(AccountDefaults::userId(), address);
    EXPECT_NE(m_window->rootViewController()->presentedViewController(), nullptr);
}

TEST_F(ChangeEmailScreenTest, SuccessStoresTheAddressAsTypedAndCloses)
{
    registerAndStore(QStringLiteral("before"));
    UserDetailsVC *details = openChange();
    ASSERT_NE(details, nullptr);
    // The guard turns null when the screen object is deleted, which shows it was dismissed and
    // released, not just hidden.
    QPointer<UserDetailsVC> guard(details);
    const QString typed = ParseBackend::uniqueAddress(QStringLiteral("After.Change"));
    details->txtUserId()->setText(typed);
    details->txtPassword()->setText(kPassword);
    details->btnDone()->click();
    // The stored user id is the address exactly as typed, capitals included; the backend's `email`
    // field holds it lower-cased. The country update runs once, on success only.
    ASSERT_TRUE(waitUntil([&] { return AccountDefaults::userId() == typed; }));
    EXPECT_TRUE(waitUntil([&] { return !guard; })); // dismissed and released
    EXPECT_EQ(m_shell->countryUpdates, 1);
    EXPECT_EQ(recordOf(typed, kPassword).value("email").toString(), typed.toLower());
}

} // namespace
