#pragma once

#include <QString>

#include <functional>

class ViewController;

// The standard alerts every screen can show: presented from the screen (or
// from what it already presents, so a second alert is not refused). Main
// thread only.
namespace ViewControllerAlerts {

// No title, the message and one "OK" button (key "OK").
void showOkAlertWithMessage(
    ViewController *screen, const QString &message, std::function<void()> actionHandler = {});
void showAlertWithError(ViewController *screen, const QString &errorDescription);
// No title; the cancel button first, then the action.
void showTwoButtonAlertWithMessage(ViewController *screen, const QString &message, const QString &actionText,
    const QString &cancelText, std::function<void()> actionHandler, std::function<void()> cancelHandler = {});
// The app's page of the system settings: the preferences dialog.
void openIOSSettings();

} // namespace ViewControllerAlerts
