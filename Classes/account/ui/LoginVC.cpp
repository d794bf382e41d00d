/*
 * Draws one form for either logging in or registering, and hands submitting, password reset and
 * the switch to registration to m_controller, which is built with this screen and the mode. The
 * other public methods give the screen's side to its driver: field text, submit enabling, focus,
 * messages, loggedIn and offerRegistration. updateUISettings lays the form out for the mode; only
 * logging in shows the reset link and the extra space before the button. Contacting support opens
 * a mail composer addressed from AppConfig, with the device information as an HTML body.
 */
#include "LoginVC.h"

#include "AccountSettings.h"
#include "BackgroundView.h"
#include "Button.h"
#include "DeviceInfo.h"
#include "DeviceInformation.h"
#include "Fonts.h"
#include "Label.h"
#include "MailComposeDialog.h"
#include "MailComposer.h"
#include "MainQueue.h"
#include "NavigationController.h"
#include "UIDevice.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int kForgotPasswordRowHeight = 24;
constexpr int kSubmitMoveDown = 45;

double textSize()
{
    // Screens at least 2436 native pixels tall get 18-point text, others 14: a height of 2436
    // gives 18 and 1334 gives 14.
    return DeviceInfo::current().nativeScreenHeight >= 2436 ? 18 : 14;
}

} // namespace

LoginVC::LoginVC(bool isForLogin, QObject *parent)
    : AccountViewController(parent)
    , m_controller(*this, isForLogin)
{ }

void LoginVC::loadView()
{
    auto *view = new BackgroundView(QStringLiteral("QW_DefaultBackground_blur"));
    m_lblHeadingText = new Label(view);
    m_lblHeadingText->setNumberOfLines(0);
    m_lblHeadingText->setTextColor(Qt::white);
    m_txtEmailId = new QLineEdit(view);
    m_txtPassword = new QLineEdit(view);
    m_txtPassword->setEchoMode(QLineEdit::Password);
    m_forgotPasswordRow = new QWidget(view);
    // The reset button has its own row, so the row's fixed height decides the space it takes; in
    // registration mode that height is 0.
    m_resetPasswordButton = new Button(m_forgotPasswordRow);
    auto *resetRow = new QHBoxLayout(m_forgotPasswordRow);
    resetRow->setContentsMargins(0, 0, 0, 0);
    resetRow->addWidget(m_resetPasswordButton, 0, Qt::AlignRight);
    // An empty widget whose fixed height moves the submit button down by kSubmitMoveDown in login
    // mode and by nothing when registering.
    m_submitSpacer = new QWidget(view);
    m_btnLogin = new Button(view);
    m_btnLogin->setMinimumHeight(45);
    m_lblSupportText = new Label(view);
    m_lblSupportText->setTextColor(Qt::white);
    m_lblSupportText->setAlignment(Qt::AlignCenter);
    m_btnSupportContact = new Button(view);
    m_btnSupportContact->setMinimumHeight(40);

    QVBoxLayout *column = view->column();
    column->addWidget(m_lblHeadingText);
    column->addSpacing(12);
    column->addWidget(m_txtEmailId);
    column->addWidget(m_txtPassword);
    column->addWidget(m_forgotPasswordRow);
    column->addWidget(m_submitSpacer);
    column->addWidget(m_btnLogin);
    // The stretch pushes the support text and button to the bottom.
    column->addStretch(1);
    column->addWidget(m_lblSupportText);
    column->addWidget(m_btnSupportContact);
    setView(view);
}

void LoginVC::viewDidLoad()
{
    m_btnLogin->setProperty("tag", kSubmitTag);
    m_btnSupportContact->setProperty("tag", kSupportTag);
    QObject::connect(m_btnLogin, &Button::clicked, this, [this] { btnClicked(kSubmitTag); });
    QObject::connect(m_btnSupportContact, &Button::clicked, this, [this] { btnClicked(kSupportTag); });
    QObject::connect(m_resetPasswordButton, &Button::clicked, this, [this] { resetPasswordAction(); });
    // Return presses the form's button, as desktop forms do; in the address
    // field it first moves on to an empty password.
    QObject::connect(m_txtEmailId, &QLineEdit::returnPressed, this, [this] {
        if (m_txtPassword->text().isEmpty())
            m_txtPassword->setFocus();
        else
            pressSubmit();
    });
    QObject::connect(m_txtPassword, &QLineEdit::returnPressed, this, [this] { pressSubmit(); });
    // Runs after the connections and needs every widget from loadView.
    updateUISettings();
}

void LoginVC::viewWillAppear(bool animated)
{
    // The bar carries the way back to the welcome screen.
    if (NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    setStatusBar(false, true);
}

void LoginVC::updateUISettings()
{
    const double size = textSize();
    const QFont plain = Fonts::named(QStringLiteral("HelveticaNeue"), size);
    for (QLineEdit *field : { m_txtEmailId, m_txtPassword })
        styleField(field, plain);
    m_txtEmailId->setInputMethodHints(
        Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);

    styleButton(m_btnSupportContact, plain);
    m_btnSupportContact->setTitle(text(QStringLiteral("3816-ButtonContactSupport")));
    m_lblSupportText->setFont(plain);
    m_lblSupportText->setText(text(QStringLiteral("3815-TextContactSupport")));

    m_txtEmailId->setPlaceholderText(text(QStringLiteral("3765-TextEnterEmailAddress")));
    m_txtPassword->setPlaceholderText(text(QStringLiteral("3771-TextPassword")));
    styleButton(m_btnLogin, Fonts::named(QStringLiteral("HelveticaNeue-Bold"), size));
    styleTextButton(m_resetPasswordButton, text(QStringLiteral("3776-TextResetPassword")),
        Fonts::named(QStringLiteral("Helvetica Neue"), size));

    m_lblHeadingText->setFont(plain);
    m_lblHeadingText->setMinimumScaleFactor(0.5);
    if (isForLogin()) {
        m_lblHeadingText->setText(text(QStringLiteral("3934-TWTextLoginHeading")));
        m_btnLogin->setTitle(text(QStringLiteral("3809-TextLogin")));
        m_resetPasswordButton->show();
        m_submitSpacer->setFixedHeight(kSubmitMoveDown);
        m_forgotPasswordRow->setFixedHeight(kForgotPasswordRowHeight);
    } else {
        m_forgotPasswordRow->setFixedHeight(0);
        m_lblHeadingText->setText(text(QStringLiteral("3814-TextRegisterHeading")));
        m_resetPasswordButton->hide();
        m_submitSpacer->setFixedHeight(0);
        m_btnLogin->setTitle(text(QStringLiteral("3812-TextRegister")));
    }
    // The button is enabled again each time the form is laid out, including after a switch to
    // registration.
    setSubmitEnabled(true);
}

int LoginVC::forgotPasswordHeight() const
{
    // Reads maximumHeight, which setFixedHeight sets: 24 in login mode, 0 when registering, and 0
    // before the view is loaded.
    return m_forgotPasswordRow ? m_forgotPasswordRow->maximumHeight() : 0;
}

void LoginVC::btnClicked(int tag)
{
    if (tag == kSubmitTag)
        m_controller.submit();
    else if (tag == kSupportTag)
        performSupportContact();
}

void LoginVC::pressSubmit()
{
    // Return in a field goes through the button's enabled state, so it does not submit while the
    // button is off.
    if (m_btnLogin->isEnabled())
        btnClicked(kSubmitTag);
}

void LoginVC::resetPasswordAction()
{
    // The prompt answers later, and the QPointer skips the reset when the screen has been
    // destroyed by then.
    QPointer<LoginVC> self(this);
    showPasswordResetPrompt([self](const QString &address) {
        if (self)
            self->m_controller.resetPasswordWithPromptText(address);
    });
}

void LoginVC::performSupportContact()
{
    // Without mail set up, the user only sees a message.
    if (!MailComposer::canSendMail()) {
        showMessage(QStringLiteral("3684-TextMailSetupError"));
        return;
    }
    MailMessage message;
    message.setSubject(text(QStringLiteral("3769-RegistrationSupportEmailSubject")));
    message.setToRecipients({ AppConfig::shared().value(AccountSettings::kSupportAddress) });
    message.setMessageBody(DeviceInformation::deviceInformationHTML(
                               UIDevice::currentDevice().uniqueGlobalDeviceIdentifierMacAddress()),
        true);
    auto *dialog = new MailComposeDialog(message, view());
    // The dialog deletes itself when closed and is parented to this screen's view.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Whatever the result, the composer only closes.
    dialog->setResultHandler([](MailComposer::Result, const QString &) {});
    m_mail = dialog;
    dialog->open();
}

QString LoginVC::emailText() const
{
    return m_txtEmailId->text();
}

QString LoginVC::passwordText() const
{
    return m_txtPassword->text();
}

void LoginVC::setSubmitEnabled(bool enabled)
{
    m_btnLogin->setEnabled(enabled);
}

void LoginVC::resignFields()
{
    m_txtEmailId->clearFocus();
    m_txtPassword->clearFocus();
}

void LoginVC::showMessage(const QString &key)
{
    showOkAlertWithMessage(text(key));
}

void LoginVC::showTitledMessage(const QString &titleKey, const QString &messageKey)
{
    showTitledAlert(titleKey, messageKey);
}

void LoginVC::loggedIn(const QString &userId)
{
    // With no delegate set, the log-in goes no further.
    if (m_delegate)
        m_delegate->doneWithUserIdLogin(userId);
}

void LoginVC::offerRegistration(const QString &messageKey)
{
    // The alert has no title; Cancel only closes, while Register switches this form over if the
    // screen still exists.
    auto *alert = new AlertController(QString(), text(messageKey));
    alert->addAction(text(QStringLiteral("131-ButtonCANCEL")), AlertAction::Style::Cancel);
    const QPointer<LoginVC> self(this);
    alert->addAction(text(QStringLiteral("3812-TextRegister")), AlertAction::Style::Default, [self] {
        if (self)
            self->switchToRegistration();
    });
    present(alert);
}

void LoginVC::switchToRegistration()
{
    // The title changes at once; the form is redone on a later turn of the main queue, after the
    // controller has switched.
    setTitle(text(QStringLiteral("3810-TextRegistration")));
    m_controller.switchToRegistration();
    const QPointer<LoginVC> self(this);
    // Only relaid out if the screen still exists when the queued call runs.
    MainQueue::async([self] {
        if (self)
            self->updateUISettings();
    });
}
