#pragma once

#include "RulesShell.h"

// The rule book's view of the app shell: the application state, the 2023
// content, the picture queue, the translations, screen views and the
// settings screen. install() puts it in place for the rules screens; main()
// calls it once after the application object exists. Main thread only.
class AppRulesShell : public RulesShell
{
public:
    static void install();

    int gameType() const override;
    void setGameType(int gameType) override;
    bool isLaunchInProgress() const override;
    bool isSuiteAvailableInCountry() const override;
    void setSupportedOrientationMask(int mask) override;
    void fetchLocationsWithCompletion(std::function<void()> completion) override;
    void handleLocalizationForRules2023() override;
    void prepareCachedFiles() override;
    void updatePriorityForImages(const QStringList &names) override;
    void tagScreen(const QString &name) override;
    QString modulesReadyNotification() const override;
    QString updateContentNotification() const override;
    ViewController *makeSettingsScreen() override;

    bool isAlarmTypeVibration() const override;
    void setAlarmTypeVibration(bool vibration) override;
    QString stopAlarmNotification() const override;
    QString appResignActiveNotification() const override;
    QString updateTimerNotification() const override;
    void scheduleLocalNotification(
        const QString &identifier, double seconds, const QString &body, const QVariantMap &userInfo) override;
    void vibrate() override;
    void startAlarmSound() override;
    void stopAlarmSound() override;
};
