#pragma once

#include "NavigationController.h"
#include "TabBarController.h"

#include <QObject>
#include <QPointer>

// The application delegate's part in the tab bar: on every tab change it
// marks the GPS/scorecard modules active and keeps itself the delegate of
// the "More" navigation; as that delegate it drops the list's right button
// and, when the help tab's screen is about to show, presents the help page,
// going back to the list when the page closes. Lives as long as its tab
// bar. Main thread only.
class AppTabsDelegate : public QObject, public TabBarControllerDelegate, public NavigationControllerDelegate
{
    Q_OBJECT

public:
    explicit AppTabsDelegate(TabBarController *tabs);

    static constexpr int kHelpTab = 6;
    // The help tab's screen (the first screen of tab 6).
    ViewController *helpScreen() const;
    void helpPageFinished();

    void tabBarControllerDidSelect(TabBarController *tabs, ViewController *screen) override;
    void navigationControllerWillShow(
        NavigationController *navigation, ViewController *screen, bool animated) override;

private:
    QPointer<TabBarController> m_tabs;
};
