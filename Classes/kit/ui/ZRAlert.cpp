/*
 * Builds confirmation sheets and self-closing alerts, routing taps through one process-wide Shared
 * state. Each sheet call replaces the delegate, and actionSheetClickedButtonAtIndex reports to
 * whichever delegate is current. autoAlertWithTitle clears the delegate and records its alert,
 * which performDismiss closes after the delay.
 */
#include "ZRAlert.h"

#include "AlertController.h"
#include "Localization.h"
#include "MainQueue.h"

#include <QObject>
#include <QVariant>

namespace {

// The shared state: the delegate of the last call (guarded when it is a
// QObject) and the automatic alert.
struct Shared
{
    ZRAlertDelegate *delegate = nullptr;
    QPointer<QObject> guard;
    bool guarded = false;
    QPointer<AlertController> autoAlert;

    // A QObject delegate that has been destroyed reads as none. A delegate that is not a QObject
    // cannot be tracked and is returned as it was set.
    ZRAlertDelegate *current() const { return guarded && !guard ? nullptr : delegate; }
    void set(ZRAlertDelegate *d)
    {
        delegate = d;
        // The dynamic_cast tells whether the delegate can be guarded.
        guard = dynamic_cast<QObject *>(d);
        guarded = guard != nullptr;
    }
};

Shared &shared()
{
    static Shared state;
    return state;
}

} // namespace

AlertController *ZRAlert::sheet(const QString &titleKey, const QStringList &buttons, bool destructive,
    int alertId, ZRAlertDelegate *delegate)
{
    // The delegate is replaced even when the sheet then fails to show.
    shared().set(delegate);
    auto *alert
        = new AlertController(Localization::text(titleKey), QString(), AlertController::Style::ActionSheet);
    alert->setProperty("tag", alertId);
    alert->addAction(Localization::text(QStringLiteral("130-ButtonNO")), AlertAction::Style::Cancel);
    if (destructive)
        alert->addAction(
            Localization::text(QStringLiteral("129-ButtonYES")), AlertAction::Style::Destructive);
    for (const QString &title : buttons)
        alert->addAction(title, AlertAction::Style::Default);
    QObject::connect(alert, &AlertController::buttonTapped, alert,
        [alertId](int index) { actionSheetClickedButtonAtIndex(alertId, index); });
    if (!alert->presentOnTop(true)) {
        delete alert;
        return nullptr;
    }
    return alert;
}

AlertController *ZRAlert::alertWithTitle(const QString &titleKey, int alertId, ZRAlertDelegate *delegate)
{
    return sheet(titleKey, {}, true, alertId, delegate);
}

AlertController *ZRAlert::alertWithTitle(
    const QString &titleKey, int alertId, ZRAlertDelegate *delegate, QWidget *)
{
    // Sheets cover the whole window here, whichever view asked.
    return sheet(titleKey, {}, true, alertId, delegate);
}

AlertController *ZRAlert::alertWithTitle(
    const QString &titleKey, const QStringList &buttons, int alertId, ZRAlertDelegate *delegate)
{
    return sheet(titleKey, buttons, false, alertId, delegate);
}

AlertController *ZRAlert::autoAlertWithTitle(
    const QString &titleKey, const QString &messageKey, float seconds)
{
    // Clearing the delegate means taps on an earlier sheet no longer reach its old delegate.
    shared().set(nullptr);
    auto *alert = new AlertController(Localization::text(titleKey), Localization::text(messageKey));
    shared().autoAlert = alert;
    if (!alert->presentOnTop(true)) {
        delete alert;
        return nullptr;
    }
    // On the app's clock, which tests move by hand. It closes the automatic
    // alert shown when the time is up: a later one may have replaced this.
    MainQueue::after(seconds, [] { performDismiss(); });
    return alert;
}

void ZRAlert::actionSheetClickedButtonAtIndex(int tag, int index)
{
    ZRAlertDelegate *delegate = shared().current();
    if (!delegate)
        return;
    // Index 0 confirms and any other index cancels. When the delegate returns false, the raw index
    // goes to alertClicked.
    const bool handled = index == 0 ? delegate->alertConfirmed(tag) : delegate->alertCancelled(tag);
    if (!handled)
        delegate->alertClicked(index);
}

void ZRAlert::performDismiss()
{
    if (AlertController *alert = shared().autoAlert) {
        // The pointer is cleared before the tap, so a second performDismiss finds nothing. An
        // alert that has already been destroyed reads as null through the QPointer.
        shared().autoAlert = nullptr;
        alert->tapButton(0, false);
    }
}
