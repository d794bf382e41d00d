/*
 * Lets a signed-in user replace the account's e-mail address. The screen shows the registered
 * address, takes a new address and the password, and offers a password reset. Save checks the
 * network and the address locally, asks ParseService whether the address is already taken, then
 * updates the user. Only when both answers succeed does changed store the new address, close the
 * screen and ask the AccountShell for a refresh. Each callback holds a QPointer, so a screen that
 * is gone ignores late answers.
 */
#include "UserDetailsVC.h"

#include "AccountDefaults.h"
#include "AccountMessages.h"
#include "AccountSettings.h"
#include "AccountShell.h"
#include "BackgroundView.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Fonts.h"
#include "Label.h"
#include "NavigationItem.h"
#include "ParseService.h"
#include "UIDevice.h"
#include "ZRNetworkUtility.h"

#include <QLineEdit>
#include <QVBoxLayout>

UserDetailsVC::UserDetailsVC(QObject *parent)
    : AccountViewController(parent)
{ }

UserDetailsVC::~UserDetailsVC()
{
    // The back-arrow button made in setUpControlls, kept in m_closeButton, is deleted with the
    // screen.
    delete m_closeButton;
}

void UserDetailsVC::loadView()
{
    auto *view = new BackgroundView(QStringLiteral("QW_DefaultBackground_blur"));
    m_lblInstruction = new Label(view);
    m_lblInstruction->setNumberOfLines(0);
    m_lblInstruction->setTextColor(Qt::white);
    m_lblCurrentIdTitle = new Label(view);
    m_lblCurrentIdTitle->setTextColor(Qt::white);
    m_lblCurrentId = new Label(view);
    m_lblCurrentId->setTextColor(Qt::white);
    m_txtUserId = new QLineEdit(view);
    m_txtPassword = new QLineEdit(view);
    m_txtPassword->setEchoMode(QLineEdit::Password);
    m_btnDone = new Button(view);
    m_btnDone->setMinimumHeight(45);
    m_resetPasswordButton = new Button(view);
    m_btnSupport = new Button(view);

    QVBoxLayout *column = view->column();
    column->addWidget(m_lblInstruction);
    column->addSpacing(8);
    column->addWidget(m_lblCurrentIdTitle);
    column->addWidget(m_lblCurrentId);
    column->addSpacing(8);
    column->addWidget(m_txtUserId);
    column->addWidget(m_txtPassword);
    column->addWidget(m_btnDone);
    column->addWidget(m_resetPasswordButton, 0, Qt::AlignHCenter);
    column->addWidget(m_btnSupport);
    column->addStretch(1);
    setView(view);
}

void UserDetailsVC::viewDidLoad()
{
    // One font size, chosen by screen type, serves both fields.
    const double fontSize = UIDevice::getFontSizeForCurrentScreenType();
    // The address field gets e-mail characters, with no prediction and no automatic capitals.
    m_txtUserId->setInputMethodHints(
        Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    for (QLineEdit *field : { m_txtUserId, m_txtPassword })
        styleField(field, Fonts::named(QStringLiteral("HelveticaNeue"), fontSize));
    styleTextButton(m_resetPasswordButton, text(QStringLiteral("3776-TextResetPassword")),
        Fonts::named(QStringLiteral("Helvetica"), 16));
    QObject::connect(m_resetPasswordButton, &Button::clicked, this, [this] { showAlertViewForEmail_Id(); });
    QObject::connect(m_btnDone, &Button::clicked, this, [this] { btnDone_Clck(); });
    // Return moves on to an empty password, then presses Save, as desktop
    // forms do.
    QObject::connect(m_txtUserId, &QLineEdit::returnPressed, this, [this] {
        if (m_txtPassword->text().isEmpty())
            m_txtPassword->setFocus();
        else if (m_btnDone->isEnabled())
            btnDone_Clck();
    });
    QObject::connect(m_txtPassword, &QLineEdit::returnPressed, this, [this] {
        if (m_btnDone->isEnabled())
            btnDone_Clck();
    });
    // setUpControlls adds the texts, the current address and the close button.
    setUpControlls();
}

void UserDetailsVC::setUpControlls()
{
    const double fontSize = UIDevice::getFontSizeForCurrentScreenType();
    m_lblInstruction->setText(text(QStringLiteral("3762-TextReplaceEmailInstruction")));
    m_txtPassword->setPlaceholderText(text(QStringLiteral("3771-TextPassword")));
    m_lblCurrentIdTitle->setFont(Fonts::named(QStringLiteral("HelveticaNeue-Medium"), fontSize));
    m_lblCurrentId->setFont(Fonts::named(QStringLiteral("HelveticaNeue"), fontSize));
    m_btnDone->setTitle(text(QStringLiteral("132-ButtonSAVE")));
    m_btnDone->setTitle(text(QStringLiteral("132-ButtonSAVE")), Button::Highlighted);
    // The support button is always hidden on this screen.
    m_btnSupport->hide();
    m_lblCurrentIdTitle->setNumberOfLines(0);
    m_lblCurrentIdTitle->setText(text(QStringLiteral("3766-TextRegisteredEmailAddress")));
    // The registered address shown is the one stored in AccountDefaults.
    m_lblCurrentId->setText(AccountDefaults::userId());
    m_txtUserId->setPlaceholderText(text(QStringLiteral("3767-TextEnterNewEmailAddress")));

    // A back-arrow button with the close text; a click runs close(), which dismisses the screen.
    Button *close = backArrowButton(text(QStringLiteral("3524-ButtonClose")), 135);
    m_closeButton = close;
    QObject::connect(close, &Button::clicked, this, [this] { this->close(); });
    navigationItem()->setLeftBarButtonItems(
        { BarButtonItem::fixedSpace(-23, this), BarButtonItem::customView(close, this) });
}

void UserDetailsVC::viewWillAppear(bool animated)
{
    // Save is restyled on every appearance.
    styleButton(m_btnDone, Fonts::named(QStringLiteral("HelveticaNeue-Bold"), 17));
}

void UserDetailsVC::btnDone_Clck()
{
    // Checks run in order (network, then an empty address, then the format), and each failure
    // shows its own alert before any request is sent. An empty field with the network up gets the
    // not-provided message.
    if (!ZRNetworkUtility::isNetworkAvailable()) {
        showOkAlertWithMessage(text(QStringLiteral("3679-club-TextPleaseConnectToInternet")));
        return;
    }
    const QString newAddress = m_txtUserId->text();
    if (newAddress.isEmpty()) {
        showOkAlertWithMessage(text(QStringLiteral("3764-TextEmailAddressNotProvided")));
        return;
    }
    if (!AccountSettings::validEmail(newAddress)) {
        showOkAlertWithMessage(text(QStringLiteral("3763-TextEmailVerification")));
        return;
    }
    // The password is not checked here: an empty one fails at the log-in.
    const QString password = m_txtPassword->text();
    // The loading view stays until a branch below hides it; on success changed hides it.
    showLoadingView();
    QPointer<UserDetailsVC> self(this);
    ParseService::sharedInstance().checkUserAvailaleOrNot(
        newAddress, [self, newAddress, password](bool taken, const ParseError &error) {
            if (!self)
                return;
            // An error or a taken address ends with an alert, and the account is left as it was.
            if (error.isError()) {
                // Unknown is not "free": nothing is changed without an answer.
                self->hideLoadingView();
                self->showOkAlertWithMessage(text(QStringLiteral("3679-club-TextPleaseConnectToInternet")));
                return;
            }
            if (taken) {
                self->hideLoadingView();
                self->showOkAlertWithMessage(text(QStringLiteral("3773-TextEmailAddressAvailable")));
                return;
            }
            // The new address and the password are sent together. On failure, AccountMessages
            // picks the message from the error code.
            ParseService::sharedInstance().updateUser(
                newAddress, password, [self, newAddress](bool saved, const ParseError &error) {
                    if (!self)
                        return;
                    if (!saved) {
                        self->hideLoadingView();
                        self->showOkAlertWithMessage(text(AccountMessages::emailChangeFailure(error.code)));
                        return;
                    }
                    self->changed(newAddress);
                });
        });
}

// Focus is cleared before the loading view goes, the new address is stored as the user id, and the
// fields are emptied before the screen is dismissed. The shell's country and language refresh runs
// last, and only when a shell exists.
void UserDetailsVC::changed(const QString &newAddress)
{
    m_txtUserId->clearFocus();
    m_txtPassword->clearFocus();
    hideLoadingView();
    AccountDefaults::setUserId(newAddress);
    m_txtUserId->clear();
    m_txtPassword->clear();
    dismissViewController(true);
    if (AccountShell *shell = AccountShell::current())
        shell->updateUserCountryAndLanguage();
}

// The prompt returns the typed address. A badly formed one gets the verification alert; otherwise
// the request goes to the base's requestPasswordReset through resetPassword.
void UserDetailsVC::showAlertViewForEmail_Id()
{
    QPointer<UserDetailsVC> self(this);
    showPasswordResetPrompt([self](const QString &address) {
        if (!self)
            return;
        if (!AccountSettings::validEmail(address))
            self->showOkAlertWithMessage(text(QStringLiteral("3763-TextEmailVerification")));
        else
            self->resetPassword(address);
    });
}

void UserDetailsVC::resetPassword(const QString &address)
{
    requestPasswordReset(address);
}

void UserDetailsVC::close()
{
    dismissViewController(true);
}
