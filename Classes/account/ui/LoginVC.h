#pragma once

#include "AccountViewController.h"
#include "LoginController.h"
#include "UserInfoDelegate.h"

#include <QPointer>

class Button;
class Label;
#include "MailComposeDialog.h"
class QLineEdit;

// The login and registration screen: e-mail and password, the submit
// button, the password reset (log-in mode) and a mail to support with the
// device information. The checks, the request and the time-out are the
// LoginController's. Main thread only.
class LoginVC : public AccountViewController, public LoginView
{
public:
    static constexpr int kSubmitTag = 6001;
    static constexpr int kSupportTag = 6002;

    explicit LoginVC(bool isForLogin, QObject *parent = nullptr);

    void setDelegate(UserDetailsInfoDelegate *delegate) { m_delegate = delegate; }
    bool isForLogin() const { return m_controller.isForLogin(); }
    LoginController &controller() { return m_controller; }

    // The actions of the submit (6001) and support (6002) buttons.
    void btnClicked(int tag);
    void resetPasswordAction();
    void performSupportContact();
    // The offer's "3812-TextRegister": the registration form, with the
    // fields as they were.
    void switchToRegistration();

    // The height of the reset-password row: 24 in log-in mode, 0 otherwise.
    int forgotPasswordHeight() const;

    Label *lblHeadingText() const { return m_lblHeadingText; }
    QLineEdit *txtEmailId() const { return m_txtEmailId; }
    QLineEdit *txtPassword() const { return m_txtPassword; }
    Button *btnLogin() const { return m_btnLogin; }
    Button *resetPasswordButton() const { return m_resetPasswordButton; }
    Button *btnSupportContact() const { return m_btnSupportContact; }
    Label *lblSupportText() const { return m_lblSupportText; }
    // The support mail while it is open (tests).
    MailComposeDialog *mailComposer() const { return m_mail; }

    // LoginView
    QString emailText() const override;
    QString passwordText() const override;
    void setSubmitEnabled(bool enabled) override;
    void resignFields() override;
    void showLoadingView() override { AccountViewController::showLoadingView(); }
    void hideLoadingView() override { AccountViewController::hideLoadingView(); }
    void showMessage(const QString &key) override;
    void showTitledMessage(const QString &titleKey, const QString &messageKey) override;
    void loggedIn(const QString &userId) override;
    void offerRegistration(const QString &messageKey) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void updateUISettings();
    // Return in a field: the login or registration button, when enabled.
    void pressSubmit();

    LoginController m_controller;
    UserDetailsInfoDelegate *m_delegate = nullptr;
    Label *m_lblHeadingText = nullptr;
    QLineEdit *m_txtEmailId = nullptr;
    QLineEdit *m_txtPassword = nullptr;
    QWidget *m_forgotPasswordRow = nullptr;
    Button *m_resetPasswordButton = nullptr;
    QWidget *m_submitSpacer = nullptr;
    Button *m_btnLogin = nullptr;
    Label *m_lblSupportText = nullptr;
    Button *m_btnSupportContact = nullptr;
    QPointer<MailComposeDialog> m_mail;
};
