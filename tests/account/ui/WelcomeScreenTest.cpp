/*
 * Tests for the welcome screen that the launch shows while no user is stored, driven through the
 * fixture's shared `m_window` and `m_shell`. `showWelcome` builds the welcome stack and makes it
 * the window's root. The tests then check the screen's texts and background pictures, how the
 * why-register screen is prepared and presented, and how its message becomes HTML paragraphs. The
 * last two tests check registration and login: a successful one records the address in
 * `m_shell->doneIds` and replaces the root with a screen titled "Start".
 */
#include "AccountScreenTest.h"

#include "AccountDefaults.h"
#include "HomeVC.h"
#include "Label.h"
#include "LoginVC.h"
#include "NavigationController.h"
#include "WhyRegisterVC.h"

#include <QLineEdit>
#include <QTextBrowser>

namespace {

class WelcomeScreenTest : public AccountScreenTest
{
protected:
    // As the launch does while no user is stored.
    HomeVC *showWelcome()
    {
        // The shell is passed in so that a finished registration or login can report to it; the
        // tests below read `m_shell->doneIds` for this.
        NavigationController *stack = HomeVC::makeWelcomeStack(m_shell.get());
        // Calling `showWelcome` again replaces the root with a new stack; the last part of the
        // why-sign-up test relies on this to get a fresh `HomeVC`.
        m_window->setRootViewController(stack);
        // The static cast assumes `makeWelcomeStack` puts a `HomeVC` on top; there is no runtime
        // check here.
        return static_cast<HomeVC *>(stack->topViewController());
    }
};

TEST_F(WelcomeScreenTest, ShowsTheInvitationTexts)
{
    HomeVC *home = showWelcome();
    EXPECT_EQ(home->lblNewUser()->text(), text("3807-TextNewUser"));
    EXPECT_EQ(home->lblForTarnwickUser()->text(), text("3808-TextForTarnwickUser"));
    EXPECT_EQ(home->btnLogin()->title(), text("3809-TextLogin"));
    EXPECT_EQ(home->btnRegistration()->title(), text("3812-TextRegister"));
    EXPECT_EQ(home->whyRegisterButton()->title(), text("3806-TextWhySignUp"));
    // The welcome screen hides the bar; the login test below expects it shown again once the login
    // screen is pushed.
    EXPECT_TRUE(home->navigationController()->isNavigationBarHidden());
    // The test only requires `save` to return a non-empty string for the named picture.
    EXPECT_FALSE(ScreenShot::save(m_window.get(), QStringLiteral("HomeView")).isEmpty());
}

TEST_F(WelcomeScreenTest, BackgroundPictureByScreenType)
{
    // Types 0 to 6 each map to their own picture, while type 7 expects the same name as type 0.
    const std::pair<int, const char *> cases[] = {
        { 0, "QS_Background_Screen_640x960" },
        { 1, "QS_Background_Screen_640x1136" },
        { 2, "QS_Background_Screen_750x1334" },
        { 3, "QS_Background_Screen_1242x2208" },
        { 4, "QS_Background_Screen_1125x2436" },
        { 5, "QS_Background_Screen_1242x2688" },
        { 6, "QS_Background_Screen_828x1792" },
        { 7, "QS_Background_Screen_640x960" },
    };
    for (const auto &[type, name] : cases)
        EXPECT_EQ(HomeVC::backgroundImageName(type), QString::fromLatin1(name)) << type;
}

TEST_F(WelcomeScreenTest, WhySignUpIsPreparedOnceAndShownAsOftenAsAsked)
{
    HomeVC *home = showWelcome();
    // The navigation controller already exists before anything is tapped, so it is prepared when
    // the welcome screen is built.
    NavigationController *why = home->whyRegisterNavigationVC();
    ASSERT_NE(why, nullptr);
    home->whySingUpAction();
    EXPECT_EQ(home->navigationController()->presentedViewController(), why);
    auto *screen = static_cast<WhyRegisterVC *>(why->topViewController());
    EXPECT_EQ(screen->title(), text("3806-TextWhySignUp"));
    EXPECT_TRUE(screen->messageView()->toHtml().contains(QStringLiteral("Registration is free")));
    EXPECT_EQ(screen->nextButton()->title(), text("284-ButtonNext"));
    ScreenShot::save(m_window.get(), QStringLiteral("WhyRegisterView"));
    // Closing is not finished at once; `settle` lets the dismissal complete before the presented
    // controller is checked for null.
    screen->close();
    settle();
    EXPECT_EQ(home->navigationController()->presentedViewController(), nullptr);
    // Asking a second time presents the very same controller, not a new one.
    home->whySingUpAction();
    EXPECT_EQ(home->navigationController()->presentedViewController(), why);

    // Next closes it and opens the registration.
    screen->nextButton()->click();
    // `settle` is needed here too, because Next first dismisses the sheet and only then pushes the
    // registration screen.
    settle();
    EXPECT_EQ(home->navigationController()->presentedViewController(), nullptr);
    auto *login = dynamic_cast<LoginVC *>(home->navigationController()->topViewController());
    ASSERT_NE(login, nullptr);
    // A `LoginVC` with `isForLogin` false is the registration variant, titled with the
    // registration text.
    EXPECT_FALSE(login->isForLogin());
    EXPECT_EQ(login->title(), text("3810-TextRegistration"));

    // A welcome screen made again after a logout prepares its own.
    HomeVC *again = showWelcome();
    EXPECT_NE(again->whyRegisterNavigationVC(), nullptr);
    EXPECT_NE(again->whyRegisterNavigationVC(), why);
}

// `messageHtml` wraps each paragraph in a styled `<p>`, with the size argument 17 written into the
// style as 17.000000px.
TEST_F(WelcomeScreenTest, MessageBecomesParagraphs)
{
    const QString style
        = QStringLiteral("margin-bottom:-5px;color:white;font-size:17.000000px;text-align:center;"
                         "font-family:Helvetica Neue;");
    auto paragraph
        = [&](const QString &text) { return QStringLiteral("<p style=\"%1\">%2</p>").arg(style, text); };
    // The newline is removed, not replaced with a space, so "One\nline" becomes "Oneline".
    EXPECT_EQ(WhyRegisterVC::messageHtml(QStringLiteral("One\nline"), 17), paragraph("Oneline"));
    EXPECT_EQ(
        WhyRegisterVC::messageHtml(QStringLiteral("\rA<br/><br/>B\r"), 17), paragraph("A") + paragraph("B"));
    // Empty input still yields one empty paragraph, not an empty string.
    EXPECT_EQ(WhyRegisterVC::messageHtml(QString(), 17), paragraph(""));
}

TEST_F(WelcomeScreenTest, RegistrationFromTheWelcomeScreenLaunchesTheApp)
{
    ASSERT_TRUE(AccountDefaults::userId().isEmpty());
    HomeVC *home = showWelcome();
    home->btnRegistration()->click();
    auto *registration = dynamic_cast<LoginVC *>(home->navigationController()->topViewController());
    ASSERT_NE(registration, nullptr);
    const QString typed = ParseBackend::uniqueAddress(QStringLiteral("Welcome.New"));
    registration->txtEmailId()->setText(typed);
    registration->txtPassword()->setText(QStringLiteral("green-fee"));
    registration->btnLogin()->click();

    // Registration completes asynchronously; `waitUntil` polls until the shell has recorded an id
    // or gives up.
    ASSERT_TRUE(waitUntil([&] { return !m_shell->doneIds.isEmpty(); }));
    EXPECT_EQ(m_shell->doneIds, QStringList { typed });
    EXPECT_EQ(AccountDefaults::userId(), typed);
    EXPECT_EQ(m_window->rootViewController()->title(), QStringLiteral("Start"));
}

TEST_F(WelcomeScreenTest, LogInFromTheWelcomeScreenLaunchesTheAppOnlyWithTheRightPassword)
{
    const QString address = ParseBackend::uniqueAddress(QStringLiteral("returning"));
    // The account is created first and then logged out, so the login below must authenticate
    // against the backend.
    ASSERT_TRUE(signUp(address, QStringLiteral("par-three")).success);
    ParseService::sharedInstance().logout();

    HomeVC *home = showWelcome();
    home->btnLogin()->click();
    auto *login = dynamic_cast<LoginVC *>(home->navigationController()->topViewController());
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->isForLogin());
    EXPECT_FALSE(home->navigationController()->isNavigationBarHidden());
    login->txtEmailId()->setText(address);
    login->txtPassword()->setText(QStringLiteral("par-four"));
    login->btnLogin()->click();
    // A wrong password only raises the alert: no id reaches the shell and the welcome stack stays
    // the root.
    EXPECT_EQ(alertMessage(login), text("3775-TextEmailPasswordWrong"));
    // The alert is closed before the retry so that the second click is not hidden behind it.
    closeAlert(login);
    EXPECT_TRUE(m_shell->doneIds.isEmpty());
    EXPECT_EQ(m_window->rootViewController(), home->navigationController());

    login->txtPassword()->setText(QStringLiteral("par-three"));
    login->btnLogin()->click();
    // Only the correct password leads to the launch, and the shell receives exactly that one
    // address.
    ASSERT_TRUE(waitUntil([&] { return !m_shell->doneIds.isEmpty(); }));
    EXPECT_EQ(m_shell->doneIds, QStringList { address });
    EXPECT_EQ(m_window->rootViewController()->title(), QStringLiteral("Start"));
}

} // namespace
