#include "TestSandbox.h"

#include "AppLaunch.h"
#include "AppRulesShell.h"
#include "AppState.h"
#include "FirebaseManager.h"
#include "ViewController.h"

class AppRulesShellTest : public TestSandbox
{
protected:
    void TearDown() override
    {
        RulesShell::install(nullptr);
        TestSandbox::TearDown();
    }
};

TEST_F(AppRulesShellTest, RulesScreensSeeTheApplicationState)
{
    AppRulesShell::install();
    RulesShell &shell = RulesShell::current();
    shell.setGameType(1);
    EXPECT_EQ(AppState::shared().gameType, 1);
    AppState::shared().gameType = 2;
    EXPECT_EQ(shell.gameType(), 2);
    AppState::shared().isLaunchInProgress = true;
    EXPECT_TRUE(shell.isLaunchInProgress());
    AppState::shared().isLaunchInProgress = false;
    shell.setSupportedOrientationMask(30);
    EXPECT_EQ(AppState::shared().supportedOrientationMask, 30u);
    EXPECT_EQ(shell.modulesReadyNotification(), AppLaunch::kModulesReadyNotification);
    EXPECT_EQ(shell.updateContentNotification(), FirebaseManager::kUpdateContentNotification);
    std::unique_ptr<ViewController> settings(shell.makeSettingsScreen());
    EXPECT_NE(settings, nullptr);
}
