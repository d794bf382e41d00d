/*
 * Drives the log-in form, LoginVC, which sits inside a navigation controller made the window's
 * root. The tests check its two modes, the empty-submit and reset-password alerts, the support
 * mail composer, the no-network message, Return-key handling and the offer to register after a
 * refused log-in. Each test builds a fresh form through show(), compares against texts looked up
 * by localisation id through text(), and reads alerts through the fixture's alert helpers. Steps
 * that go to the backend answer asynchronously, so the tests wait for them with waitUntil. The
 * network level is forced only in the tests that need no network.
 */
#include "AccountScreenTest.h"

#include "AccountDefaults.h"
#include "AccountSettings.h"
#include "Label.h"
#include "Localization.h"
#include "LoginVC.h"
#include "MailSettings.h"
#include "NavigationController.h"
#include "NetworkState.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextEdit>

namespace {

class LoginScreenTest : public AccountScreenTest
{
protected:
    // Creates a form in log-in mode (true) or registration mode (false) and titles it. It then
    // makes a new navigation controller around the form the window's root, replacing whatever an
    // earlier call put there. The returned pointer is never deleted by the test.
    LoginVC *show(bool isForLogin)
    {
        auto *login = new LoginVC(isForLogin);
        login->setTitle(text(isForLogin ? "3809-TextLogin" : "3810-TextRegistration"));
        m_window->setRootViewController(new NavigationController(login));
        return login;
    }
};

TEST_F(LoginScreenTest, LogInModeLooksAsLogIn)
{
    LoginVC *login = show(true);
    EXPECT_EQ(login->lblHeadingText()->text(), text("3934-TWTextLoginHeading"));
    EXPECT_EQ(login->btnLogin()->title(), text("3809-TextLogin"));
    // Log-in mode keeps the reset row at 24 px. Registration collapses it to 0, as the next test
    // checks.
    EXPECT_EQ(login->forgotPasswordHeight(), 24);
    EXPECT_TRUE(login->resetPasswordButton()->isVisible());
    EXPECT_EQ(login->txtEmailId()->placeholderText(), text("3765-TextEnterEmailAddress"));
    EXPECT_EQ(login->txtPassword()->placeholderText(), text("3771-TextPassword"));
    EXPECT_EQ(login->txtPassword()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(login->btnSupportContact()->title(), text("3816-ButtonContactSupport"));
    EXPECT_EQ(login->lblSupportText()->text(), text("3815-TextContactSupport"));
    EXPECT_FALSE(ScreenShot::save(m_window.get(), QStringLiteral("LoginView")).isEmpty());
}

TEST_F(LoginScreenTest, RegistrationModeHasNoResetRow)
{
    LoginVC *registration = show(false);
    EXPECT_EQ(registration->lblHeadingText()->text(), text("3814-TextRegisterHeading"));
    EXPECT_EQ(registration->btnLogin()->title(), text("3812-TextRegister"));
    EXPECT_EQ(registration->forgotPasswordHeight(), 0);
    EXPECT_FALSE(registration->resetPasswordButton()->isVisible());
    EXPECT_FALSE(ScreenShot::save(m_window.get(), QStringLiteral("RegistrationView")).isEmpty());
}

// With both fields empty, the check stops at the address, the first missing field. The button
// stays enabled and the controller's timer is not running, so the user can simply try again.
TEST_F(LoginScreenTest, EmptySubmitShowsOneMessageAndTheButtonStaysUsable)
{
    LoginVC *login = show(true);
    login->btnLogin()->click();
    EXPECT_EQ(alertMessage(login), text("3764-TextEmailAddressNotProvided"));
    EXPECT_TRUE(login->btnLogin()->isEnabled());
    EXPECT_FALSE(login->controller().isTimerRunning());
    closeAlert(login);
}

TEST_F(LoginScreenTest, ResetPromptChecksTheAddressThenAsksTheBackend)
{
    LoginVC *login = show(true);
    login->resetPasswordButton()->click();
    AlertController *prompt = login->currentAlert();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->message(), text("3779-TextEnterEmailToResetPassword"));
    EXPECT_EQ(prompt->buttonTitles(), (QStringList { text("131-ButtonCANCEL"), text("275-OK") }));
    ASSERT_EQ(prompt->textFields().size(), 1);
    // A text with no @ is not an address. The prompt's own check answers with the verification
    // message.
    prompt->textFields().first()->setText(QStringLiteral("no address"));
    prompt->tapButton(1);
    EXPECT_EQ(alertMessage(login), text("3763-TextEmailVerification"));
    closeAlert(login);

    // With a registered address, the reset goes to the backend. Its success alert only appears
    // once the reply arrives, hence the wait below.
    const QString address = ParseBackend::uniqueAddress(QStringLiteral("prompt"));
    ASSERT_TRUE(signUp(address, QStringLiteral("reset-me-1")).success);
    login->resetPasswordButton()->click();
    login->currentAlert()->textFields().first()->setText(address);
    login->currentAlert()->tapButton(1);
    ASSERT_TRUE(waitUntil([&] {
        return login->currentAlert()
            && login->currentAlert()->message() == text("3777-TextPasswordResetSuccess");
    }));
    // The server mails after its answer.
    EXPECT_TRUE(waitUntil([&] { return ParseBackend::shared().mailsTo(address) > 0; }));
}

TEST_F(LoginScreenTest, SupportContactMailCarriesTheDeviceInformation)
{
    // Overriding the support address in the app configuration makes the composer's recipient known
    // to the test.
    AppConfig::shared().setOverride(AccountSettings::kSupportAddress, QStringLiteral("help@pinlore.example"));
    LoginVC *login = show(true);
    login->btnSupportContact()->click();
    MailComposeDialog *mail = login->mailComposer();
    ASSERT_NE(mail, nullptr);
    const MailMessage message = mail->message();
    EXPECT_EQ(message.recipients(), QStringList { "help@pinlore.example" });
    EXPECT_EQ(message.subject(), text("3769-RegistrationSupportEmailSubject"));
    EXPECT_TRUE(message.bodyIsHtml());
    // The HTML body opens with the device-name line, its label in bold.
    EXPECT_TRUE(
        message.body().startsWith(QStringLiteral("<br><br><b>") + text("3547-TextDeviceName") + ":</b>"));
    // The device identifier: the MD5 of "02:00:5E:10:A0:B1", the test device's address.
    EXPECT_TRUE(message.body().contains(
        QStringLiteral("<b>") + text("3550-TextUDID") + ":</b> 0eef5453f2c2cf0a858d5465d76a0e09"))
        << message.body().toStdString();
    mail->cancel();

    // Mail switched off: the message instead of a composer.
    AppConfig::shared().setOverride(MailSettings::kEnabled, QStringLiteral("no"));
    // A second form replaces the first as root. With mail disabled, its support button gives the
    // setup alert instead of a composer.
    LoginVC *again = show(true);
    again->btnSupportContact()->click();
    EXPECT_EQ(again->mailComposer(), nullptr);
    EXPECT_EQ(alertMessage(again), text("3684-TextMailSetupError"));
}

TEST_F(LoginScreenTest, NoNetworkIsToldBeforeAnythingIsSent)
{
    NetworkState::setForcedLevel(NetworkState::Unreachable);
    LoginVC *login = show(true);
    // Both fields are filled so that the empty-field message seen in the earlier test does not
    // come first. The forced unreachable level then yields the connect-to-internet alert.
    login->txtEmailId()->setText(QStringLiteral("a@b.cd"));
    login->txtPassword()->setText(QStringLiteral("pw"));
    login->btnLogin()->click();
    EXPECT_EQ(alertMessage(login), text("3679-club-TextPleaseConnectToInternet"));
}

// Return in the form: from the address to an empty password, then the
// form's button (here it answers that there is no network).
TEST_F(LoginScreenTest, ReturnMovesOnThenPressesTheFormsButton)
{
    NetworkState::setForcedLevel(NetworkState::Unreachable);
    LoginVC *login = show(true);
    // The window is shown so that focus changes and key presses behave as they do on screen.
    m_window->show();
    // Sends a Return press straight to the field, not through the window.
    const auto pressReturn = [](QWidget *field) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &press);
    };
    login->txtEmailId()->setText(QStringLiteral("a@b.cd"));
    login->txtEmailId()->setFocus();
    pressReturn(login->txtEmailId());
    // Return in the address field moves on rather than submitting, so even after pending events
    // have run there is no alert.
    QCoreApplication::processEvents();
    EXPECT_EQ(login->currentAlert(), nullptr);
    login->txtPassword()->setText(QStringLiteral("pw"));
    // Return in the password field submits the form, and the forced network level turns that into
    // the no-network alert.
    pressReturn(login->txtPassword());
    EXPECT_EQ(alertMessage(login), text("3679-club-TextPleaseConnectToInternet"));
}

} // namespace

// A refused log-in, whatever the reason, offers to register; the offer
// switches the form and the next submit registers the address typed.
TEST_F(LoginScreenTest, RefusedLogInOffersToRegisterAndSwitchesTheForm)
{
    // One pass per language. The language is switched before the form is built, so its texts and
    // screenshot names follow it.
    for (const QString language : { "en", "de" }) {
        Localization::shared().setLanguage(language);
        LoginVC *login = show(true);
        // A unique address that was never registered makes the backend refuse the log-in.
        const QString address = ParseBackend::uniqueAddress(QStringLiteral("offer"));
        login->txtEmailId()->setText(address);
        login->txtPassword()->setText(QStringLiteral("not-yet-1"));
        login->btnLogin()->click();
        EXPECT_EQ(alertMessage(login), text("3775-TextEmailPasswordWrong"));
        AlertController *offer = login->currentAlert();
        ASSERT_NE(offer, nullptr);
        EXPECT_TRUE(offer->title().isEmpty());
        const QStringList buttons = offer->buttonTitles();
        EXPECT_EQ(buttons, (QStringList { text("131-ButtonCANCEL"), text("3812-TextRegister") }));
        EXPECT_FALSE(ScreenShot::save(m_window.get(), "LoginView-RegisterOffer-" + language).isEmpty());

        // Cancel only closes it.
        offer->tapButton(int(buttons.indexOf(text("131-ButtonCANCEL"))));
        settle();
        EXPECT_TRUE(login->isForLogin());
        // The same submit brings the offer back, and this time it is accepted with Register. The
        // index is taken from the titles read earlier, not assumed.
        login->btnLogin()->click();
        EXPECT_EQ(alertMessage(login), text("3775-TextEmailPasswordWrong"));
        login->currentAlert()->tapButton(int(buttons.indexOf(text("3812-TextRegister"))));
        settle();
        EXPECT_FALSE(login->isForLogin());
        EXPECT_EQ(login->title(), text("3810-TextRegistration"));
        EXPECT_EQ(login->lblHeadingText()->text(), text("3814-TextRegisterHeading"));
        EXPECT_EQ(login->btnLogin()->title(), text("3812-TextRegister"));
        EXPECT_EQ(login->forgotPasswordHeight(), 0);
        // The typed address survives the switch to registration.
        EXPECT_EQ(login->txtEmailId()->text(), address);
        EXPECT_FALSE(ScreenShot::save(m_window.get(), "LoginView-SwitchedToRegistration-" + language).isEmpty());

        // The submit now registers the address. The stored user id only becomes the address once
        // the backend has answered.
        login->btnLogin()->click();
        EXPECT_TRUE(waitUntil([&] { return AccountDefaults::userId() == address; }));
        // The user is logged out and the stored id cleared, so the next language's pass starts
        // again without a user.
        ParseService::sharedInstance().logout();
        AccountDefaults::setUserId(QString());
    }
}
