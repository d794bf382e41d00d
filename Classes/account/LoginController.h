#pragma once

#include "ParseError.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

// What the login controller asks of its screen. Main thread only.
class LoginView
{
public:
    virtual ~LoginView() = default;

    virtual QString emailText() const = 0;
    virtual QString passwordText() const = 0;
    virtual void setSubmitEnabled(bool enabled) = 0;
    // Both fields give up the focus.
    virtual void resignFields() = 0;
    virtual void showLoadingView() = 0;
    virtual void hideLoadingView() = 0;
    // The one-button alert with the text of the key.
    virtual void showMessage(const QString &key) = 0;
    // An alert with a title and a message (keys) and one "275-OK" button.
    virtual void showTitledMessage(const QString &titleKey, const QString &messageKey) = 0;
    // Reported once a user has logged in or registered (the id as typed).
    virtual void loggedIn(const QString &userId) = 0;
    // A refused log-in: the message of the key without a title, with the
    // buttons "131-ButtonCANCEL" and "3812-TextRegister"; the second makes
    // the screen the registration form (switchToRegistration).
    virtual void offerRegistration(const QString &messageKey) = 0;
};

// The logic of the login and registration screen: the checks in their
// order, the request through ParseService, the 30-tick time-out, the answer
// by error code and the password reset. The screen draws; this decides.
// A late answer after the time-out only makes the submit button usable
// again: it never logs the user in. A refused log-in offers to register
// whatever the reason: the backend does not say whether an address has an
// account, and the screen does not ask it.
//
// Threads: main thread only.
class LoginController : public QObject
{
public:
    static constexpr int kTimeoutTicks = 30;

    LoginController(LoginView &view, bool isForLogin, QObject *parent = nullptr);
    ~LoginController() override;

    bool isForLogin() const { return m_isForLogin; }
    // From log-in to registration (the offer after a refused log-in); the
    // next submit registers.
    void switchToRegistration() { m_isForLogin = false; }

    // The submit button (tag 6001): starts the time-out and runs the checks
    // and the request of the mode.
    void submit();
    // One second of the time-out timer.
    void increaseTicks();
    int ticks() const { return m_ticks; }
    bool isTimerRunning() const { return m_timerRunning; }
    // Tests drive increaseTicks themselves; the screen keeps the 1 s timer.
    void setAutomaticTicks(bool automatic) { m_automaticTicks = automatic; }

    // The OK of the reset prompt, with the prompt field's text.
    void resetPasswordWithPromptText(const QString &text);
    void resetPassword(const QString &address);

private:
    void performRequest();
    // The first failed check's message, or a null text when all passed.
    QString failedCheck() const;
    void answer(bool success, const ParseError &error);
    void startTimer();
    void stopTimer();

    LoginView &m_view;
    bool m_isForLogin;
    int m_ticks = 0;
    bool m_timerRunning = false;
    bool m_automaticTicks = true;
    QTimer m_timer;
    // Lets answers that come after this controller is gone find nothing.
    std::shared_ptr<LoginController *> m_alive;
};
