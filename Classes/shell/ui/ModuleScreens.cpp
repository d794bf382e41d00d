#include "ModuleScreens.h"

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

Registry &registry()
{
    static Registry value;
    return value;
}

// The least the scorecard tab does when opened from the start screen: the
// course choice when no round is active.
void startScorecard(ViewController *screen, const QVariantMap &, std::function<void()> finished)
{
    NavigationController *navigation = screen ? screen->navigationController() : nullptr;
    if (navigation && !SCRoundDC::sharedInstanceOf().hasActiveRound())
        navigation->pushViewController(
            ModuleScreens::create(QStringLiteral("SCPlace"), { { QStringLiteral("callingModule"), 1 } }),
            false);
    if (finished)
        finished();
}

// The least help page: its address and a close button.
void showHelpPage(ViewController *, const QVariantMap &options, std::function<void()> finished)
{
    Window *window = Window::keyWindow();
    ViewController *root = window ? window->rootViewController() : nullptr;
    if (!root) {
        if (finished)
            finished();
        return;
    }
    auto *page = new ViewController;
    QWidget *view = page->view();
    view->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(view);
    auto *address = new QLabel(options.value(QStringLiteral("url")).toString(), view);
    address->setObjectName(QStringLiteral("helpAddress"));
    address->setTextFormat(Qt::PlainText);
    address->setWordWrap(true);
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(address, 1, Qt::AlignCenter);
    auto *navigation = new NavigationController(page);
    auto *close = new BarButtonItem(Localization::text(QStringLiteral("275-OK")), {}, page);
    QObject::connect(close, &BarButtonItem::triggered, navigation,
        [navigation, finished] { navigation->dismissViewController(true, finished); });
    page->navigationItem()->setRightBarButtonItem(close);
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

void ModuleScreens::reset()
{
    registry() = Registry();
}
