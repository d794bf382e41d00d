#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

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

    static const QStringList &urlSchemes();

    static void applicationWillResignActive();
    static void applicationDidEnterBackground();
    static void applicationDidBecomeActive();
    // Plays the vibration when the user info's "V" is "YES".
    static void didReceiveLocalNotification(const QVariantMap &userInfo);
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
