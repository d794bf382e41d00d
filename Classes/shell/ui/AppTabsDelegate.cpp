#include "AppTabsDelegate.h"

#include "Application.h"
#include "HelpPage.h"
#include "ModuleScreens.h"
#include "NavigationBar.h"
#include "NavigationItem.h"
#include "ShellHooks.h"

namespace {

// Sets status bar style 1 when an application object exists; otherwise it does nothing.
void lightStatusBar()
{
    if (Application *application = Application::shared())
        application->setStatusBarStyle(1);
}

} // namespace

// Parented to the tab bar, so it is destroyed with the bar. `m_tabs` is a guarded pointer, so the
// checks below see null if the bar goes first.
AppTabsDelegate::AppTabsDelegate(TabBarController *tabs)
    : QObject(tabs)
    , m_tabs(tabs)
{ }

void AppTabsDelegate::tabBarControllerDidSelect(TabBarController *tabs, ViewController *screen)
{
    // Runs on every tab change, whichever tab was chosen.
    ShellHooks::shared().gpsScorecardActive();
    // Choosing "More" makes this object that navigation's delegate again, so
    // `navigationControllerWillShow` receives its pushes.
    if (screen && screen == tabs->moreNavigationController())
        tabs->moreNavigationController()->setDelegate(this);
}

void AppTabsDelegate::navigationControllerWillShow(
    NavigationController *navigation, ViewController *screen, bool)
{
    // This clears the right button on every navigation that has this object as its delegate,
    // before the help check.
    if (NavigationItem *top = navigation->navigationBar()->topItem())
        top->setRightBarButtonItem(nullptr);
    // Everything after this runs only for the help screen as it is pushed inside the tab bar's own
    // "More" navigation.
    if (!m_tabs || navigation != m_tabs->moreNavigationController() || !screen || screen != helpScreen())
        return;
    lightStatusBar();
    // The page may close after this delegate is gone; the guarded copy makes the callback do
    // nothing in that case.
    const QPointer<AppTabsDelegate> self(this);
    ModuleScreens::perform(QStringLiteral("HelpWebSheet"), screen,
        { { QStringLiteral("url"), HelpPage::address().toString() } }, [self] {
            if (self)
                self->helpPageFinished();
        });
}

ViewController *AppTabsDelegate::helpScreen() const
{
    // `value` gives nullptr when the bar has fewer than seven tabs. A navigation tab yields its
    // root screen, and any other tab is returned itself.
    ViewController *tab = m_tabs ? m_tabs->viewControllers().value(kHelpTab) : nullptr;
    if (auto *navigation = qobject_cast<NavigationController *>(tab)) {
        const auto stack = navigation->viewControllers();
        return stack.isEmpty() ? nullptr : stack.first();
    }
    return tab;
}

void AppTabsDelegate::helpPageFinished()
{
    lightStatusBar();
    // Pops the help screen without animation, so the "More" list shows again.
    if (m_tabs && m_tabs->moreNavigationController())
        m_tabs->moreNavigationController()->popViewController(false);
}
