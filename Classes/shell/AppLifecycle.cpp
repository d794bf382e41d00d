/*
 * Turns the platform's activity changes into notifications posted through the default center. On
 * return it restores the ball-search timer's remaining time from the stored end and pause dates.
 * It answers delivered local notifications with a vibration and a desktop or in-app message, and
 * checks incoming addresses against the four schemes. The in-app message uses a process-wide
 * presenter, which must be set through setMessagePresenter before such a message can be shown.
 */
#include "AppLifecycle.h"

#include "AppState.h"
#include "BallSearchTimer.h"
#include "Clock.h"
#include "DesktopNotifier.h"
#include "LocalNotificationScheduler.h"
#include "LokaliseManager.h"
#include "NotificationCenter.h"
#include "SystemSound.h"
#include "UserDefaults.h"

#include <cmath>

const QStringList &AppLifecycle::urlSchemes()
{
    static const QStringList schemes { QStringLiteral("tarnwickrules"), QStringLiteral("tarnwickgps"),
        QStringLiteral("tarnwickscorecard"), QStringLiteral("tarnwicktipps") };
    return schemes;
}

void AppLifecycle::applicationWillResignActive()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // The three notices go out in this order: resign, alarm stop, then the resign-state notice.
    center.post(kWillResignActiveNotification);
    center.post(kStopAlarmNotification);
    center.post(kAppResignActiveState);
}

void AppLifecycle::applicationDidEnterBackground()
{
    AppState &state = AppState::shared();
    if (state.isTargetHasWatchApp)
        state.isFirstCallMade = true;
}

AppLifecycle::TimerTime AppLifecycle::timerTime(const QDateTime &endDate, const QDateTime &now)
{
    TimerTime time;
    // When the end is not after now, the zeros of a default TimerTime come back, so a finished
    // timer shows 0:00.
    if (!(now < endDate))
        return time;
    const double left = double(now.msecsTo(endDate)) / 1000.0;
    // 125.3 s left shows 2:06, 59.5 s shows 1:00 (never 0:60).
    const qint64 total = qint64(std::floor(left)) + 1;
    time.minutes = int(total / 60);
    time.seconds = int(total % 60);
    return time;
}

void AppLifecycle::applicationDidBecomeActive()
{
    NotificationCenter::defaultCenter().post(kDidBecomeActiveNotification);
    LocalNotificationScheduler::shared().removeAllPendingNotificationRequests();
    const UserDefaults &defaults = UserDefaults::standard();
    const QVariant end = defaults.objectForKey(BallSearchTimer::kTimerEndDate);
    // Only a timer that has an end date and no stored pause date is reported; a paused timer gets
    // no update.
    if (end.isValid() && !defaults.objectForKey(BallSearchTimer::kTimerPauseDate).isValid()) {
        const TimerTime time = timerTime(end.toDateTime(), Clock::now());
        // Minutes and seconds go as decimal text, for 126 s left "2" and "6".
        NotificationCenter::defaultCenter().post(kUpdateTimerNotification,
            QVariantMap { { QStringLiteral("min"), QString::number(time.minutes) },
                { QStringLiteral("sec"), QString::number(time.seconds) } });
    }
    LokaliseManager::shared().checkUpdates();
}

namespace {

AppLifecycle::MessagePresenter &messagePresenter()
{
    // Never destroyed: the presenter holds what its screen gave it.
    static auto &presenter = *new AppLifecycle::MessagePresenter;
    return presenter;
}

} // namespace

void AppLifecycle::setMessagePresenter(MessagePresenter presenter)
{
    messagePresenter() = std::move(presenter);
}

void AppLifecycle::didReceiveLocalNotification(const QVariantMap &userInfo)
{
    // Vibrates only for the exact text "YES"; any other value, or no "V" key, stays silent.
    if (userInfo.value(QStringLiteral("V")).toString() == QLatin1String("YES"))
        SystemSound::shared().play(SystemSound::kVibrate);
    const QString body = userInfo.value(kNotificationBody).toString();
    if (body.isEmpty())
        return;
    // The desktop's own notification where it has a service for it,
    // else a message in the app.
    if (!DesktopNotifier::notify(QStringLiteral("Pinlore"), body) && messagePresenter())
        messagePresenter()(body);
}

bool AppLifecycle::openURL(const QString &address)
{
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    // A colon at index 0 or none gives false; "tarnwickgps:open" passes, "TarnwickGPS:open" does
    // not.
    return colon > 0 && urlSchemes().contains(address.left(colon), Qt::CaseSensitive);
}
