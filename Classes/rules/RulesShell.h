#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class ViewController;

// What the rule book's screens need of the app shell: the application
// state (game type, launch flag, country gate, orientations), the 2023
// content fetch, the picture queue, screen views, and the screens of other
// modules they open. The app installs its own at start; until then (and in
// tests) a plain one keeps the game type in memory and does nothing else.
// Main thread only.
class RulesShell
{
public:
    virtual ~RulesShell() = default;

    static RulesShell &current();
    // Not owned; nullptr goes back to the plain one.
    static void install(RulesShell *shell);

    // 2 stroke play, 1 match play.
    virtual int gameType() const { return m_gameType; }
    virtual void setGameType(int gameType) { m_gameType = gameType; }
    virtual bool isLaunchInProgress() const { return false; }
    virtual bool isSuiteAvailableInCountry() const { return true; }
    // Orientation masks: 2 portrait only, 30 every orientation.
    virtual void setSupportedOrientationMask(int mask) { m_orientationMask = mask; }
    int supportedOrientationMask() const { return m_orientationMask; }

    // Asks for the 2023 rule book; the completion may run more than once
    // (each time the content arrives), on any thread.
    virtual void fetchLocationsWithCompletion(std::function<void()> completion) { completion(); }
    virtual void handleLocalizationForRules2023() { }
    virtual void prepareCachedFiles() { }
    virtual void updatePriorityForImages(const QStringList &names) { }
    virtual void tagScreen(const QString &name) { }

    // Asks the screen in front (the start screen, the rules home) to show the
    // settings screen. Observed; posted by nothing in this app.
    static inline const QString kShowSettingViewNotification = QStringLiteral("ShowSettingView");

    // Names of the shell's notifications (declared by the shell); the screens
    // observe nothing under an empty name.
    virtual QString modulesReadyNotification() const { return {}; }
    virtual QString updateContentNotification() const { return {}; }

    // The ball-search timer's alarm: vibration (YES) or sound.
    virtual bool isAlarmTypeVibration() const { return m_alarmTypeVibration; }
    virtual void setAlarmTypeVibration(bool vibration) { m_alarmTypeVibration = vibration; }
    virtual QString stopAlarmNotification() const { return {}; }
    virtual QString appResignActiveNotification() const { return {}; }
    virtual QString updateTimerNotification() const { return {}; }
    // A local notification shown when the app is not in front.
    virtual void scheduleLocalNotification(const QString &identifier, double seconds, const QString &body,
        const QVariantMap &userInfo)
    { }
    virtual void vibrate() { }
    // The alarm sound, looping until stopped.
    virtual void startAlarmSound() { }
    virtual void stopAlarmSound() { }

    // Screens of other modules; nullptr when the app has none to offer.
    virtual ViewController *makeSettingsScreen() { return nullptr; }
    virtual ViewController *makeNewsScreen() { return nullptr; }

private:
    int m_gameType = 0;
    int m_orientationMask = 2;
    bool m_alarmTypeVibration = false;
};
