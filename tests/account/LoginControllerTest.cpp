/*
 * Drives LoginController through a recording view against the account backend of
 * AccountBackendTest. Each test sets the fields the view reports and calls submit or a password
 * reset. It then reads back which messages, offers, overlays and logged-in ids the controller
 * pushed to the view. Automatic ticks are switched off, so the timeout moves only when a test
 * calls increaseTicks. A request counts as finished once the controller enables the submit button
 * again.
 */
#include "AccountBackendTest.h"

#include "AccountDefaults.h"
#include "LoginController.h"
#include "NetworkState.h"

#include <QTcpServer>

namespace {

const QString kPassword = QStringLiteral("bunker-7");

// The screen side of the controller, as it was told to look.
class RecordingLoginView : public LoginView
{
public:
    QString email;
    QString password;
    bool submitEnabled = true;
    // Net count of loading overlays on screen. hideLoadingView never takes it below 0, so an
    // unmatched hide leaves it at 0.
    int overlays = 0;
    // Keys of every message shown. A titled message is stored as "title/message", so one entry
    // records both keys.
    QStringList messages;
    QStringList loggedInIds;

    QString emailText() const override { return email; }
    QString passwordText() const override { return password; }
    void setSubmitEnabled(bool enabled) override { submitEnabled = enabled; }
    void resignFields() override { }
    void showLoadingView() override { ++overlays; }
    void hideLoadingView() override { overlays = std::max(0, overlays - 1); }
    void showMessage(const QString &key) override { messages << key; }
    void showTitledMessage(const QString &titleKey, const QString &messageKey) override
    {
        messages << titleKey + QLatin1Char('/') + messageKey;
    }
    void loggedIn(const QString &userId) override { loggedInIds << userId; }
    void offerRegistration(const QString &messageKey) override { offers << messageKey; }

    // Keys the controller offered registration with. They are kept apart from messages, so a
    // refused log-in can be told from a plain error.
    QStringList offers;
};

class LoginControllerTest : public AccountBackendTest
{
protected:
    void SetUp() override
    {
        AccountBackendTest::SetUp();
        // Starts in log-in mode. With automatic ticks off, only increaseTicks advances the
        // timeout.
        m_controller = std::make_unique<LoginController>(m_view, true);
        m_controller->setAutomaticTicks(false);
    }

    void TearDown() override
    {
        // The controller is destroyed first, while everything the base fixture set up still
        // exists.
        m_controller.reset();
        AccountBackendTest::TearDown();
    }

    void useMode(bool isForLogin)
    {
        // A fresh controller replaces the old one in the given mode. Ticks are switched off again
        // because the setting is made on each controller.
        m_controller = std::make_unique<LoginController>(m_view, isForLogin);
        m_controller->setAutomaticTicks(false);
    }

    // Submits and waits until the request is answered (or a check stopped it).
    void submitAndWait()
    {
        m_controller->submit();
        // The wait relies on submit disabling the button at once and the controller enabling it
        // when the answer comes. A check that stops the submit leaves the button enabled, so the
        // wait then returns at once.
        EXPECT_TRUE(waitUntil([&] { return m_view.submitEnabled; }));
    }

    RecordingLoginView m_view;
    std::unique_ptr<LoginController> m_controller;
};

TEST_F(LoginControllerTest, ChecksRunInOrderAndStopBeforeAnythingIsSent)
{
    struct Case
    {
        const char *name;
        QString email;
        QString password;
        bool network;
        QString message;
    };
    // The order of the cases follows the controller's order of checks. An empty address is
    // reported first, then an invalid address before an empty password. The address is not
    // trimmed. The network is checked last, only once both fields pass.
    const Case cases[] = {
        { "both empty", "", "", true, "3764-TextEmailAddressNotProvided" },
        { "invalid address before empty password", "not-an-address", "", true, "3763-TextEmailVerification" },
        { "address with a space is taken as typed", " a@b.cd", "pw", true, "3763-TextEmailVerification" },
        { "empty password", "a@b.cd", "", true, "3772-TextPasswordVerification" },
        { "no network", "a@b.cd", "pw", false, "3679-club-TextPleaseConnectToInternet" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NetworkState::setForcedLevel(c.network ? NetworkState::WiFi : NetworkState::Unreachable);
        m_view.messages.clear();
        m_view.email = c.email;
        m_view.password = c.password;
        m_controller->submit();
        // Exactly one message per case shows the checks after the failing one did not run.
        EXPECT_EQ(m_view.messages, QStringList { c.message });
        EXPECT_TRUE(m_view.submitEnabled);
        EXPECT_FALSE(m_controller->isTimerRunning());
        EXPECT_EQ(m_view.overlays, 0);
    }
    // Once the service's pending work is done, no session exists, so none of the checks let a
    // request through.
    ParseService::sharedInstance().waitForDone();
    EXPECT_FALSE(ParseService::sharedInstance().client().isAuthenticated());
}

TEST_F(LoginControllerTest, RegistrationStoresTheAddressAsTypedAndReportsIt)
{
    useMode(false);
    m_view.email = ParseBackend::uniqueAddress(QStringLiteral("Typed.Like.This"));
    m_view.password = kPassword;
    submitAndWait();
    EXPECT_TRUE(m_view.messages.isEmpty()) << m_view.messages.join(',').toStdString();
    // Both the id reported to the view and the one stored in AccountDefaults keep the capitals as
    // typed, although the server record is lower-cased.
    EXPECT_EQ(m_view.loggedInIds, QStringList { m_view.email });
    EXPECT_EQ(AccountDefaults::userId(), m_view.email);
    EXPECT_EQ(m_view.overlays, 1); // stays up until the launch replaces the screen
}

TEST_F(LoginControllerTest, RegistrationOfARegisteredAddressSaysSo)
{
    const QString address = ParseBackend::uniqueAddress(QStringLiteral("twice"));
    ASSERT_TRUE(signUp(address, kPassword).success);
    useMode(false);
    // The upper-cased form of a registered address still counts as registered.
    m_view.email = address.toUpper();
    m_view.password = kPassword;
    submitAndWait();
    EXPECT_EQ(m_view.messages, QStringList { "3819-TextEmailAddressRegistered" });
    EXPECT_TRUE(m_view.loggedInIds.isEmpty());
    EXPECT_EQ(m_view.overlays, 0);
}

TEST_F(LoginControllerTest, RegistrationWithAPasswordTheBackendRefusesSaysWhy)
{
    useMode(false);
    m_view.email = ParseBackend::uniqueAddress(QStringLiteral("short"));
    m_view.password = QStringLiteral("seven77"); // one short of the backend's eight
    submitAndWait();
    EXPECT_EQ(m_view.messages, QStringList { "RegistrationTextPasswordTooShort" });
    EXPECT_TRUE(m_view.loggedInIds.isEmpty());
    EXPECT_TRUE(AccountDefaults::userId().isEmpty());
    EXPECT_EQ(m_view.overlays, 0);
}

TEST_F(LoginControllerTest, LogInAnswersRightWrongAndUnknown)
{
    const QString address = ParseBackend::uniqueAddress(QStringLiteral("member"));
    ASSERT_TRUE(signUp(address, kPassword).success);
    ParseService::sharedInstance().logout();

    m_view.email = address.toUpper();
    m_view.password = QStringLiteral("wrong");
    submitAndWait();
    // A refused log-in is told with the offer to register.
    EXPECT_TRUE(m_view.messages.isEmpty());
    // On a refused log-in the controller shows no message of its own. It offers registration with
    // the wrong-password key instead.
    EXPECT_EQ(m_view.offers, QStringList { "3775-TextEmailPasswordWrong" });

    // An unknown address gets the same answer: the server does not tell
    // them apart, and nothing here asks it.
    m_view.offers.clear();
    const QString stranger = ParseBackend::uniqueAddress(QStringLiteral("stranger"));
    m_view.email = stranger;
    submitAndWait();
    EXPECT_EQ(m_view.offers, QStringList { "3775-TextEmailPasswordWrong" });
    EXPECT_TRUE(m_view.messages.isEmpty());
    EXPECT_TRUE(m_view.loggedInIds.isEmpty());
    EXPECT_TRUE(AccountDefaults::userId().isEmpty());

    // Taking the offer: the same fields now register.
    m_controller->switchToRegistration();
    EXPECT_FALSE(m_controller->isForLogin());
    // switchToRegistration keeps the fields as they are, so only the password changes before the
    // same submit registers the stranger.
    m_view.password = kPassword;
    submitAndWait();
    EXPECT_EQ(m_view.loggedInIds, QStringList { stranger });
    ParseService::sharedInstance().logout();
    m_view.loggedInIds.clear();
    // After logging out, a fresh log-in controller makes the last part a real log-in from a clean
    // state.
    useMode(true);

    m_view.messages.clear();
    m_view.email = address.toUpper();
    m_view.password = kPassword;
    submitAndWait();
    EXPECT_TRUE(m_view.messages.isEmpty());
    // The log-in reports the address as typed, upper-cased here, not in the form the server
    // stores.
    EXPECT_EQ(m_view.loggedInIds, QStringList { address.toUpper() });
    EXPECT_EQ(AccountDefaults::userId(), address.toUpper());
}

TEST_F(LoginControllerTest, ServerThatNeverAnswersTimesOutAndTheLateAnswerIsIgnored)
{
    // Accepts the connection but never answers, so only the client's 2-second timeout ends the
    // request.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    ParseClient &client = ParseService::sharedInstance().client();
    client.configure({ liveConfiguration().applicationId, liveConfiguration().clientKey,
        QStringLiteral("http://127.0.0.1:%1/parse").arg(silent.serverPort()) });
    client.setTimeoutSeconds(2);

    m_view.email = QStringLiteral("late@example.com");
    m_view.password = kPassword;
    m_controller->submit();
    EXPECT_TRUE(m_controller->isTimerRunning());
    EXPECT_FALSE(m_view.submitEnabled);
    EXPECT_EQ(m_view.overlays, 1);
    // One tick short of kTimeoutTicks shows nothing. The final tick shows the timeout alert, hides
    // the overlay and stops the timer. It leaves the button disabled, because the request itself
    // is still open.
    for (int tick = 1; tick < LoginController::kTimeoutTicks; ++tick)
        m_controller->increaseTicks();
    EXPECT_TRUE(m_view.messages.isEmpty());
    m_controller->increaseTicks();
    EXPECT_EQ(m_view.messages, QStringList { "3915-AlertRequestTimeout" });
    EXPECT_EQ(m_view.overlays, 0);
    EXPECT_FALSE(m_controller->isTimerRunning());
    EXPECT_FALSE(m_view.submitEnabled);

    // The answer that comes later makes the button usable and nothing else.
    EXPECT_TRUE(waitUntil([&] { return m_view.submitEnabled; }, 20000));
    // The failed answer that arrives later, from the client's own timeout, only enables the button
    // again. It adds no message and logs no one in.
    EXPECT_EQ(m_view.messages, QStringList { "3915-AlertRequestTimeout" });
    EXPECT_TRUE(m_view.loggedInIds.isEmpty());
    EXPECT_TRUE(AccountDefaults::userId().isEmpty());
}

TEST_F(LoginControllerTest, PasswordResetChecksTheAddressAndAnswersSuccess)
{
    // An address that fails the format check is refused before the network is checked.
    m_controller->resetPasswordWithPromptText(QStringLiteral("nope"));
    EXPECT_EQ(m_view.messages, QStringList { "3763-TextEmailVerification" });

    NetworkState::setForcedLevel(NetworkState::Unreachable);
    m_view.messages.clear();
    m_controller->resetPasswordWithPromptText(QStringLiteral("a@b.cd"));
    EXPECT_EQ(m_view.messages, QStringList { "3679-club-TextPleaseConnectToInternet" });

    NetworkState::setForcedLevel(NetworkState::WiFi);
    m_view.messages.clear();
    const QString address = ParseBackend::uniqueAddress(QStringLiteral("forgot"));
    m_controller->resetPasswordWithPromptText(address);
    // A real reset shows the overlay while the request is open. It then hides the overlay and
    // reports success with the button enabled.
    EXPECT_EQ(m_view.overlays, 1);
    EXPECT_TRUE(waitUntil([&] { return !m_view.messages.isEmpty() && m_view.overlays == 0; }));
    EXPECT_EQ(m_view.messages, QStringList { "3777-TextPasswordResetSuccess" });
    EXPECT_TRUE(m_view.submitEnabled);
}

} // namespace
