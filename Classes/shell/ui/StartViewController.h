#pragma once

#include "AppViewController.h"

#include <QPointer>

class Button;
class ImageView;

// The start screen ("StartView"): a background picture by screen type and
// buttons for the four modules (GPS 0, scorecard 1, rules 2, tips 3) plus a
// hidden settings button. The buttons stay disabled until start-up has
// ended (ModulesReadyNotification, or moduleLoaded from the application
// delegate); then the user's distance unit is taken over into the settings
// record. A module button opens that tab of the tab bar. Main thread only.
class StartViewController : public AppViewController
{
    Q_OBJECT

public:
    static constexpr int kStatusBarBackdropTag = 1010;

    explicit StartViewController(QObject *parent = nullptr);
    ~StartViewController() override;

    // The start screen whose view loaded last, or nullptr.
    static StartViewController *sharedInstanceOf();

    // "QS_Menu_Screen_<size>" for screen types 0 to 6, else "".
    static QString imageNameForScreenType(int type);

    void moduleLoaded();
    void setUnitSetting();
    void startGPS();
    void startScorecard();
    void startRules();
    void startTipps();
    void showSettings();
    void hideStatusBar(bool hide);
    void productViewControllerDidFinish(ViewController *sheet);

    ImageView *bgImage();
    ImageView *activeSign();
    Button *buttonGPS();
    Button *buttonScorecard();
    Button *buttonRules();
    Button *buttonTipps();
    Button *buttonSettings();
    QList<Button *> buttons();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    void openModule(int index, const QString &screenName);

    ImageView *m_bgImage = nullptr;
    ImageView *m_activeSign = nullptr;
    Button *m_gps = nullptr;
    Button *m_scorecard = nullptr;
    Button *m_rules = nullptr;
    Button *m_tipps = nullptr;
    Button *m_settings = nullptr;
};
