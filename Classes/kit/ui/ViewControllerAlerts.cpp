/*
 * Presents the standard alerts from the top-most screen above a given one, and deletes an alert
 * that no screen takes.
 */
#include "ViewControllerAlerts.h"

#include "AlertController.h"
#include "Localization.h"
#include "SystemSettingsDialog.h"
#include "ViewController.h"

namespace {

void present(ViewController *screen, AlertController *alert)
{
    ViewController *top = screen;
    // The walk follows presented screens up to the last one, because a screen that already
    // presents another would refuse.
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    if (!top || !top->presentViewController(alert, true))
        delete alert;
}

} // namespace

void ViewControllerAlerts::showOkAlertWithMessage(
    ViewController *screen, const QString &message, std::function<void()> actionHandler)
{
    auto *alert = new AlertController(QString(), message);
    // The action handler may be empty, and the button then only closes the alert.
    alert->addAction(
        Localization::text(QStringLiteral("OK")), AlertAction::Style::Default, std::move(actionHandler));
    present(screen, alert);
}

void ViewControllerAlerts::showAlertWithError(ViewController *screen, const QString &errorDescription)
{
    showOkAlertWithMessage(screen, errorDescription);
}

void ViewControllerAlerts::showTwoButtonAlertWithMessage(ViewController *screen, const QString &message,
    const QString &actionText, const QString &cancelText, std::function<void()> actionHandler,
    std::function<void()> cancelHandler)
{
    auto *alert = new AlertController(QString(), message);
    // The cancel button is added first, so it comes before the action.
    alert->addAction(cancelText, AlertAction::Style::Cancel, std::move(cancelHandler));
    alert->addAction(actionText, AlertAction::Style::Default, std::move(actionHandler));
    present(screen, alert);
}

void ViewControllerAlerts::openIOSSettings()
{
    // Only opens the preferences dialog.
    SystemSettingsDialog::open();
}
