/*
 * Drives the login and registration screen through LoginView. submit() disables the button, starts
 * the tick timer and runs performRequest(). performRequest() either shows the first failed check
 * or sends the log-in or sign-up to ParseService. answer() and increaseTicks() both end the wait,
 * and whichever comes first while the timer runs decides what the user sees. Callbacks hold a weak
 * pointer to m_alive, which the destructor nulls, so an answer after destruction does nothing.
 */
#include "LoginController.h"

#include "AccountDefaults.h"
#include "AccountMessages.h"
#include "AccountSettings.h"
#include "MainQueue.h"
#include "ParseService.h"
#include "ZRNetworkUtility.h"

LoginController::LoginController(LoginView &view, bool isForLogin, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_isForLogin(isForLogin)
    , m_alive(std::make_shared<LoginController *>(this))
{
    // One tick per second, so with kTimeoutTicks at 30 the time-out fires after about 30 seconds.
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &LoginController::increaseTicks);
}

LoginController::~LoginController()
{
    *m_alive = nullptr;
}

void LoginController::submit()
{
    m_ticks = 0;
    m_view.setSubmitEnabled(false);
    startTimer();
    performRequest();
}

QString LoginController::failedCheck() const
{
    // The texts are taken as typed: no trimming.
    const QString email = m_view.emailText();
    // The checks run in order, so an empty email is reported before an invalid one, and the
    // network is checked last.
    if (email.isEmpty())
        return QStringLiteral("3764-TextEmailAddressNotProvided");
    if (!AccountSettings::validEmail(email))
        return QStringLiteral("3763-TextEmailVerification");
    if (m_view.passwordText().isEmpty())
        return QStringLiteral("3772-TextPasswordVerification");
    if (!ZRNetworkUtility::isNetworkAvailable())
        return QStringLiteral("3679-club-TextPleaseConnectToInternet");
    return QString();
}

void LoginController::performRequest()
{
    const QString message = failedCheck();
    // A null text means every check passed. Any failure re-enables submit and stops the timer
    // before showing the message.
    if (!message.isNull()) {
        m_view.setSubmitEnabled(true);
        stopTimer();
        m_view.showMessage(message);
        return;
    }
    m_view.resignFields();
    m_view.showLoadingView();
    const std::weak_ptr<LoginController *> alive = m_alive;
    auto block = [alive](bool success, const ParseError &error) {
        if (const auto self = alive.lock(); self && *self)
            (*self)->answer(success, error);
    };
    if (m_isForLogin)
        ParseService::sharedInstance().logInUser(m_view.emailText(), m_view.passwordText(), block);
    else
        ParseService::sharedInstance().signUpWithUser(m_view.emailText(), m_view.passwordText(), block);
}

void LoginController::answer(bool success, const ParseError &error)
{
    // Submit is usable again on any answer, even one that arrives after the time-out.
    m_view.setSubmitEnabled(true);
    // The time-out was reported: the late answer changes nothing else.
    if (!m_timerRunning)
        return;
    stopTimer();
    if (success) {
        const QString userId = m_view.emailText();
        m_view.resignFields();
        AccountDefaults::setUserId(userId);
        // The overlay stays up until the launch replaces the screen.
        m_view.loggedIn(userId);
        return;
    }
    m_view.hideLoadingView();
    // Registration and log-in failures map their codes to different messages. A log-in refused
    // with kObjectNotFound offers registration instead of a plain alert.
    if (!m_isForLogin)
        m_view.showMessage(AccountMessages::registrationFailure(error.code));
    else if (error.code == ParseError::kObjectNotFound)
        m_view.offerRegistration(AccountMessages::loginFailure(error.code));
    else
        m_view.showMessage(AccountMessages::loginFailure(error.code));
}

void LoginController::increaseTicks()
{
    ++m_ticks;
    // Ticks do nothing once the timer is stopped. While it runs, tick 29 returns and tick 30
    // reports the time-out.
    if (m_ticks < kTimeoutTicks || !m_timerRunning)
        return;
    stopTimer();
    m_view.hideLoadingView();
    m_view.showMessage(QStringLiteral("3915-AlertRequestTimeout"));
    // The submit button stays off until the late answer arrives.
}

void LoginController::startTimer()
{
    m_timerRunning = true;
    // With automatic ticks off, the wait is still marked running, and tests call increaseTicks()
    // themselves.
    if (m_automaticTicks)
        m_timer.start();
}

void LoginController::stopTimer()
{
    m_timerRunning = false;
    m_timer.stop();
}

void LoginController::resetPasswordWithPromptText(const QString &text)
{
    if (!AccountSettings::validEmail(text)) {
        m_view.showMessage(QStringLiteral("3763-TextEmailVerification"));
        return;
    }
    resetPassword(text);
}

void LoginController::resetPassword(const QString &address)
{
    if (!ZRNetworkUtility::isNetworkAvailable()) {
        m_view.showMessage(QStringLiteral("3679-club-TextPleaseConnectToInternet"));
        return;
    }
    m_view.showLoadingView();
    const std::weak_ptr<LoginController *> alive = m_alive;
    ParseService::sharedInstance().resetPasswordForID(
        address, [alive](bool success, const ParseError &error) {
            const auto self = alive.lock();
            if (!self || !*self)
                return;
            LoginView &view = (*self)->m_view;
            // A message without a title is shown as a one-button alert.
            const AccountMessages::Message message = AccountMessages::passwordReset(success, error.code);
            if (message.titleKey.isEmpty())
                view.showMessage(message.messageKey);
            else
                view.showTitledMessage(message.titleKey, message.messageKey);
            // Hiding the loading view waits for a later main-queue turn, so the controller is
            // looked up again in case it is gone.
            MainQueue::async([alive] {
                if (const auto again = alive.lock(); again && *again)
                    (*again)->m_view.hideLoadingView();
            });
        });
}
