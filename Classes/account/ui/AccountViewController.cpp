/*
 * Supplies the account screens with shared helpers: keyed texts, alerts, progress overlays, the
 * password-reset request and the common button and field styling. Every alert is presented over
 * the topmost screen reached from the outermost container, and the last one is remembered in a
 * guarded pointer that becomes null once that alert is destroyed. Showing and hiding overlays is
 * queued onto the main queue, while removing all of them happens at once.
 */
#include "AccountViewController.h"

#include "AccountMessages.h"
#include "AccountText.h"
#include "AlertController.h"
#include "Application.h"
#include "Button.h"
#include "Image.h"
#include "MainQueue.h"
#include "ParseService.h"
#include "ProgressOverlay.h"
#include "ViewControllerAlerts.h"
#include "ZRNetworkUtility.h"

#include <QLineEdit>

const QColor AccountViewController::kBlue(0, 122, 255);
const QColor AccountViewController::kButtonBackground(255, 255, 255, 230);

AccountViewController::AccountViewController(QObject *parent)
    : ViewController(parent)
{ }

QString AccountViewController::text(const QString &key)
{
    return AccountText::text(key);
}

ViewController *AccountViewController::rootScreen()
{
    ViewController *root = this;
    // Climbs parent links until a screen has no parent. A screen with no parent returns itself.
    while (root->parentViewController())
        root = root->parentViewController();
    return root;
}

ViewController *AccountViewController::presentedOnRoot()
{
    return rootScreen()->presentedViewController();
}

void AccountViewController::present(AlertController *alert)
{
    // The guarded pointer is set even if presentation fails, and becomes null when the refused
    // alert is deleted below.
    m_alert = alert;
    // Over whatever this screen shows on top already (another alert, say).
    ViewController *host = rootScreen();
    while (host->presentedViewController())
        host = host->presentedViewController();
    if (!host->presentViewController(alert, true))
        delete alert;
}

void AccountViewController::showOkAlertWithMessage(const QString &message, std::function<void()> handler)
{
    // The helper builds and presents its alert itself, so the alert is found afterwards as the
    // topmost presented screen. If that screen is not an AlertController, the cast leaves
    // `m_alert` null.
    ViewControllerAlerts::showOkAlertWithMessage(this, message, std::move(handler));
    ViewController *top = rootScreen();
    while (top->presentedViewController())
        top = top->presentedViewController();
    m_alert = qobject_cast<AlertController *>(top);
}

void AccountViewController::showTitledAlert(const QString &titleKey, const QString &messageKey)
{
    auto *alert = new AlertController(text(titleKey), text(messageKey));
    alert->addAction(text(QStringLiteral("275-OK")), AlertAction::Style::Default);
    present(alert);
}

void AccountViewController::showPasswordResetPrompt(std::function<void(const QString &)> onOk)
{
    auto *alert = new AlertController(QString(), text(QStringLiteral("3779-TextEnterEmailToResetPassword")));
    alert->addTextField([](QLineEdit *field) {
        field->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    });
    QPointer<AlertController> guard(alert);
    alert->addAction(text(QStringLiteral("275-OK")), AlertAction::Style::Default, [guard, onOk] {
        // If the alert is already destroyed or has no text field, the callback still runs, but
        // with an empty address.
        const QString address
            = guard && !guard->textFields().isEmpty() ? guard->textFields().first()->text() : QString();
        onOk(address);
    });
    alert->addAction(text(QStringLiteral("131-ButtonCANCEL")), AlertAction::Style::Cancel);
    present(alert);
}

void AccountViewController::setStatusBar(bool hidden, bool lightContent)
{
    if (Application *application = Application::shared()) {
        // Style 1 is the light style and 0 the default. Without an application object nothing
        // changes.
        application->setStatusBarHidden(hidden);
        application->setStatusBarStyle(lightContent ? 1 : 0);
    }
}

void AccountViewController::showLoadingView()
{
    QPointer<AccountViewController> self(this);
    MainQueue::async([self] {
        if (self)
            ProgressOverlay::showOn(self->view());
    });
}

void AccountViewController::hideLoadingView()
{
    QPointer<AccountViewController> self(this);
    MainQueue::async([self] {
        if (!self)
            return;
        // Only the most recent overlay is hidden, so two `showLoadingView` calls need two hides.
        // `removeLoadingViews` instead clears all of them, and does so immediately, not queued.
        const QList<ProgressOverlay *> overlays = ProgressOverlay::overlaysOn(self->view());
        if (!overlays.isEmpty())
            overlays.last()->hideOverlay();
    });
}

void AccountViewController::removeLoadingViews()
{
    for (ProgressOverlay *overlay : ProgressOverlay::overlaysOn(view()))
        overlay->hideOverlay();
}

void AccountViewController::requestPasswordReset(const QString &address)
{
    // The network is checked before the overlay appears, so an offline tap shows only the
    // connection alert.
    if (!ZRNetworkUtility::isNetworkAvailable()) {
        showOkAlertWithMessage(text(QStringLiteral("3679-club-TextPleaseConnectToInternet")));
        return;
    }
    showLoadingView();
    QPointer<AccountViewController> self(this);
    ParseService::sharedInstance().resetPasswordForID(address, [self](bool success, const ParseError &error) {
        // A reply arriving after the screen is gone is dropped, and so is the hide of its overlay.
        if (!self)
            return;
        self->hideLoadingView();
        const AccountMessages::Message message = AccountMessages::passwordReset(success, error.code);
        // A message without a title key uses the plain one-button alert; a message with one uses
        // the titled alert with both keys.
        if (message.titleKey.isEmpty())
            self->showOkAlertWithMessage(text(message.messageKey));
        else
            self->showTitledAlert(message.titleKey, message.messageKey);
    });
}

void AccountViewController::styleButton(Button *button, const QFont &font)
{
    button->setBackgroundColor(kButtonBackground);
    button->setTitleColor(kBlue);
    button->setFont(font);
    // The layout asks again for the size the new font needs.
    button->updateGeometry();
}

Button *AccountViewController::backArrowButton(const QString &title, int width)
{
    auto *button = new Button;
    button->setTitle(title);
    button->setTitleColor(kBlue);
    button->setImage(Image::named(QStringLiteral("arrow_left_blue")));
    button->setFixedSize(width, 30);
    return button;
}

void AccountViewController::styleTextButton(Button *button, const QString &title, const QFont &font)
{
    QFont underlined = font;
    underlined.setUnderline(true);
    button->setFont(underlined);
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    button->setTitleColor(Qt::lightGray, Button::Highlighted);
    // The pressed look: a dark veil behind the title.
    QObject::connect(
        button, &Button::pressed, button, [button] { button->setBackgroundColor(QColor(0, 0, 0, 77)); });
    QObject::connect(
        button, &Button::released, button, [button] { button->setBackgroundColor(Qt::transparent); });
    button->updateGeometry();
}

void AccountViewController::styleField(QLineEdit *field, const QFont &font)
{
    field->setFont(font);
    // Only the left text margin is set, at 12; the other sides stay at zero.
    field->setTextMargins(12, 0, 0, 0);
    field->setMinimumHeight(45);
    field->setStyleSheet(
        QStringLiteral("QLineEdit { background: rgba(255,255,255,230); color: black; border: none; }"));
}
