#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>

// What the application delegate does on the platform's events after
// start-up: it keeps the ball-search timer right while the app is inactive,
// plays the timer's vibration on its local notification and accepts the
// app's own URL schemes. Main thread.
class AppLifecycle
{
public:
    static inline const QString kStopAlarmNotification = QStringLiteral("StopAlarmNotification");
    static inline const QString kAppResignActiveState = QStringLiteral("AppResignActiveState");
    static inline const QString kUpdateTimerNotification = QStringLiteral("UpdateTimerNotification");
    // Posted first thing when the app has become active / is about to
    // resign active (the watch link tells the watch).
    static inline const QString kDidBecomeActiveNotification
        = QStringLiteral("ApplicationDidBecomeActiveNotification");
    static inline const QString kWillResignActiveNotification
        = QStringLiteral("ApplicationWillResignActiveNotification");

    static const QStringList &urlSchemes();

    static void applicationWillResignActive();
    static void applicationDidEnterBackground();
    static void applicationDidBecomeActive();
    // The text a local notification shows, kept in its user info: a
    // delivered notification goes to the desktop's notification service, or,
    // without one, shows as a message in the app.
    static inline const QString kNotificationBody = QStringLiteral("body");
    // Plays the vibration when the user info's "V" is "YES", and shows the
    // notification's text (DesktopNotifier, else the message presenter).
    static void didReceiveLocalNotification(const QVariantMap &userInfo);
    // Shows a delivered notification's text (the app installs one that
    // presents an alert); without one the text is not shown.
    using MessagePresenter = std::function<void(const QString &text)>;
    static void setMessagePresenter(MessagePresenter presenter);
    // YES when the address's scheme is one of the four, exactly (case
    // sensitive, so the text is taken as given, not as a parsed URL).
    static bool openURL(const QString &address);

    struct TimerTime
    {
        int minutes = 0;
        int seconds = 0;
    };
    // The time left shown on return: whole seconds counted up from the time
    // left (as the timer screen counts down), seconds always 0-59.
    static TimerTime timerTime(const QDateTime &endDate, const QDateTime &now);
};
