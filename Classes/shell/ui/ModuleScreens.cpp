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
#include <QLayout>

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

// Until the help browser lands, its page is a placeholder like the other
// missing screens: the help tab's title on a white page, the help address
// under it, and a close button.
void showHelpPage(ViewController *screen, const QVariantMap &options, std::function<void()> finished)
{
    Window *window = Window::keyWindow();
    ViewController *root = window ? window->rootViewController() : nullptr;
    if (!root) {
        if (finished)
            finished();
        return;
    }
    auto *page = new PlaceholderViewController(QStringLiteral("HelpWebSheet"));
    page->setTitle(screen ? screen->title() : QString());
    auto *address = new QLabel(options.value(QStringLiteral("url")).toString(), page->view());
    address->setObjectName(QStringLiteral("helpAddress"));
    address->setTextFormat(Qt::PlainText);
    address->setWordWrap(true);
    address->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    address->setStyleSheet(QStringLiteral("color: rgb(110,110,115);"));
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    page->view()->layout()->addWidget(address);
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
