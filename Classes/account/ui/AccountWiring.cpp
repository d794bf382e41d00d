/*
 * Installs the account module into the shell: it registers the backend and account services with
 * ShellServices, makes one DelegateAccountShell the current AccountShell, and wraps two
 * ShellScreens factories. The welcome factory builds a HomeVC whose delegate is that shell, so a
 * finished log-in reaches the running AppDelegate through doneWithUserId. The tabs factory calls
 * whatever tabs factory was set before install and puts an account settings screen at
 * kSettingsTab. Any tabs factory assigned after install replaces this wrapper.
 */
#include "AccountWiring.h"

#include "AboViewController.h"
#include "AccountShell.h"
#include "AppDelegate.h"
#include "AppLaunch.h"
#include "HomeVC.h"
#include "Image.h"
#include "NavigationController.h"
#include "ParseAccountLink.h"
#include "ParseBackendClient.h"
#include "ShellScreens.h"
#include "ShellServices.h"
#include "SynchronizeManager.h"
#include "TabBarItem.h"

namespace {

// The shell's side of the account screens, through the running delegate.
class DelegateAccountShell : public AccountShell, public UserInfoDelegate
{
public:
    // Looks the delegate up on each call instead of keeping it, so nothing happens while no
    // AppDelegate is running.
    void doneWithUserId(const QString &userId) override
    {
        if (AppDelegate *delegate = AppDelegate::sharedInstance())
            delegate->doneWithUserId(userId);
    }
    void cancelSync() override { SynchronizeManager::sharedManager().cancelSync(); }
    // The shell object is also the UserInfoDelegate that the welcome screen reports to.
    UserInfoDelegate *userInfoDelegate() override { return this; }
    void updateUserCountryAndLanguage() override
    {
        if (AppDelegate *delegate = AppDelegate::sharedInstance())
            delegate->launch().updateUserCountryAndLanguage();
    }
};

// Builds the settings tab as an AboViewController marked as opened from the tab bar, with module
// index -1. It takes its title and its icon (the key plus "Icon") from the same text key and sits
// in its own navigation stack.
ViewController *makeSettingsTab()
{
    const QString key = QStringLiteral("3506-SettingModule");
    auto *settings = new AboViewController;
    settings->setObjectName(QStringLiteral("AboView"));
    settings->setTitle(AccountViewController::text(key));
    settings->tabBarItem()->setImage(Image::named(key + QStringLiteral("Icon")));
    settings->setNModuleIndex(-1);
    settings->setIsFromTabbar(true);
    return new NavigationController(settings);
}

} // namespace

void AccountWiring::install(ShellScreens &screens)
{
    ShellServices &services = ShellServices::shared();
    services.setBackend(std::make_shared<ParseBackendClient>());
    services.setAccount(std::make_shared<ParseAccountLink>());

    // Shared by AccountShell::setCurrent and the welcome factory's capture, so it lives while
    // either holds it; HomeVC keeps only the raw pointer.
    auto shell = std::make_shared<DelegateAccountShell>();
    AccountShell::setCurrent(shell);

    screens.welcomeScreen = [shell] {
        auto *home = new HomeVC;
        home->setObjectName(QStringLiteral("HomeView"));
        home->setDelegate(shell.get());
        return home;
    };

    // The earlier factory is copied out first, because the wrapper below overwrites screens.tabs.
    const auto tabs = screens.tabs;
    screens.tabs = [tabs] {
        // With no earlier factory the list is empty, and with five entries or fewer nothing is
        // replaced.
        QList<ViewController *> list = tabs ? tabs() : QList<ViewController *>();
        if (list.size() > kSettingsTab) {
            // The screen that was at that position is deleted before its slot gets the account
            // settings stack.
            delete list[kSettingsTab];
            list[kSettingsTab] = makeSettingsTab();
        }
        return list;
    };
}
