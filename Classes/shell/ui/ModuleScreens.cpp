/*
 * Keeps one registry, for the whole process, of screen factories and actions keyed by interface
 * name. The register calls fill it, create builds a screen, and perform runs an action. create
 * falls back to a placeholder screen. perform falls back to built-in defaults for "SCStart.start"
 * and "HelpWebSheet", and otherwise just calls finished. Registering a name again replaces its
 * earlier entry.
 */
#include "ModuleScreens.h"

#include "JQWebBrowserViewController.h"

#include "BarButtonItem.h"
#include "Localization.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "PlaceholderViewController.h"
#include "SCRoundDC.h"
#include "Window.h"

#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

namespace {

struct Registry
{
    QHash<QString, ModuleScreens::Factory> screens;
    QHash<QString, ModuleScreens::Action> actions;
};

// Built on first use; every public call reads or writes this one instance.
Registry &registry()
{
    // Never destroyed: the factories hold what their modules gave them.
    static Registry &value = *new Registry;
    return value;
}

// The least the scorecard tab does when opened from the start screen: the
// course choice when no round is active.
void startScorecard(ViewController *screen, const QVariantMap &, std::function<void()> finished)
{
    // A null screen, or one outside a navigation stack, pushes nothing, but finished still runs.
    NavigationController *navigation = screen ? screen->navigationController() : nullptr;
    // The course choice comes from create, so without an "SCPlace" factory a placeholder is
    // pushed.
    if (navigation && !SCRoundDC::sharedInstanceOf().hasActiveRound())
        navigation->pushViewController(
            ModuleScreens::create(QStringLiteral("SCPlace"), { { QStringLiteral("callingModule"), 1 } }),
            false);
    // Runs right after the push, not when the course choice closes.
    if (finished)
        finished();
}

// The least help page: its address and a close button.
// The help page: the in-app browser over the window's root; closing it is
// the page's "finished".
class HelpBrowser : public JQWebBrowserViewController
{
public:
    explicit HelpBrowser(std::function<void()> finished)
        : m_finished(std::move(finished))
    {
    }

protected:
    // Disappearing because it presented another screen over itself does not count as closing.
    // std::exchange empties m_finished, so the callback runs at most once even if the page
    // disappears again.
    void viewDidDisappear(bool animated) override
    {
        JQWebBrowserViewController::viewDidDisappear(animated);
        if (presentedViewController())
            return;
        if (auto finished = std::exchange(m_finished, {}))
            finished();
    }

private:
    std::function<void()> m_finished;
};

// The screen argument is unused. Without a key window or root, finished runs at once so the caller
// is not left waiting.
void showHelpPage(ViewController *, const QVariantMap &options, std::function<void()> finished)
{
    Window *window = Window::keyWindow();
    ViewController *root = window ? window->rootViewController() : nullptr;
    if (!root) {
        if (finished)
            finished();
        return;
    }
    auto *page = new HelpBrowser(std::move(finished));
    page->setObjectName(QStringLiteral("HelpWebSheet"));
    // A missing "url" option gives an empty address.
    page->setUrl(options.value(QStringLiteral("url")).toString());
    auto *navigation = new NavigationController(page);
    if (!root->presentViewController(navigation, true))
        delete navigation;
}

} // namespace

void ModuleScreens::registerScreen(const QString &name, Factory factory)
{
    registry().screens.insert(name, std::move(factory));
}

void ModuleScreens::registerAction(const QString &name, Action action)
{
    registry().actions.insert(name, std::move(action));
}

bool ModuleScreens::hasScreen(const QString &name)
{
    return registry().screens.contains(name);
}

bool ModuleScreens::hasAction(const QString &name)
{
    return registry().actions.contains(name);
}

// An unknown name yields an empty Factory. Either that or a factory returning nullptr ends in a
// placeholder, so create("ShareView") with no factory gives a PlaceholderViewController for
// "ShareView".
ViewController *ModuleScreens::create(const QString &name, const QVariantMap &options)
{
    const Factory factory = registry().screens.value(name);
    ViewController *screen = factory ? factory(options) : nullptr;
    if (!screen)
        screen = new PlaceholderViewController(name);
    return screen;
}

void ModuleScreens::perform(
    const QString &name, ViewController *screen, const QVariantMap &options, std::function<void()> finished)
{
    // A registered action wins over the built-in defaults, which apply only to their two names.
    Action action = registry().actions.value(name);
    if (!action && name == QLatin1String("SCStart.start"))
        action = startScorecard;
    if (!action && name == QLatin1String("HelpWebSheet"))
        action = showHelpPage;
    if (action)
        action(screen, options, std::move(finished));
    else if (finished)
        finished();
}

// Assigning a fresh Registry drops every factory and action. The two built-in action defaults
// still work afterwards, since they live in perform.
void ModuleScreens::reset()
{
    registry() = Registry();
}
