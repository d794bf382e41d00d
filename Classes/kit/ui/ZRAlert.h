#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

class AlertController;
class QWidget;

// What a confirmation sheet tells its delegate. Each answer returns whether
// the delegate handles it; a delegate that handles neither confirmation nor
// cancellation is asked alertClicked with the button index.
class ZRAlertDelegate
{
public:
    virtual ~ZRAlertDelegate() = default;
    virtual bool alertConfirmed(int tag) { return false; }
    virtual bool alertCancelled(int tag) { return false; }
    virtual bool alertClicked(int index) { return false; }
};

// Yes/no confirmations as action sheets ("129-ButtonYES" destructive at
// index 0, "130-ButtonNO" cancel last) and alerts that close themselves.
// Titles and messages are localisation keys. One shared delegate, replaced
// by every call (an automatic alert replaces it with none). Main thread only.
class ZRAlert
{
public:
    // The sheet shown, or nullptr when no screen could show it.
    static AlertController *alertWithTitle(const QString &titleKey, int alertId, ZRAlertDelegate *delegate);
    static AlertController *alertWithTitle(
        const QString &titleKey, int alertId, ZRAlertDelegate *delegate, QWidget *view);
    static AlertController *alertWithTitle(
        const QString &titleKey, const QStringList &buttons, int alertId, ZRAlertDelegate *delegate);
    // An alert without buttons that closes itself after `seconds` on the
    // app's clock; the one shown then, if another has replaced it.
    static AlertController *autoAlertWithTitle(
        const QString &titleKey, const QString &messageKey, float seconds);

    // A button of the current sheet was tapped (index 0 confirms).
    static void actionSheetClickedButtonAtIndex(int tag, int index);
    // Closes the automatic alert as if button 0 were tapped.
    static void performDismiss();

private:
    static AlertController *sheet(const QString &titleKey, const QStringList &buttons, bool destructive,
        int alertId, ZRAlertDelegate *delegate);
};
