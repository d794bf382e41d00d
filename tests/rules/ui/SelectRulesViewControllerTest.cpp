/*
 * Tests the screen that picks the rules edition. The fixture builds it with an Actions set whose
 * callbacks append a tag to m_calls, then loads and shows it. Each test clicks one button and
 * checks three things: the year RulesYearManager stores, its rule2019 flag, and the order of the
 * recorded callbacks. The push callback reads the selected year at the moment it runs, so its tag
 * shows that the year was stored before navigation.
 */
#include "TestSandbox.h"

#include "Localization.h"
#include "RulesYearManager.h"
#include "SelectRulesViewController.h"

#include <QPointer>
#include <QStringList>

class SelectRulesViewControllerTest : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        // Runs before the screen is built, so each test starts from the default year; the last
        // test expects that default, 0, to survive a click that does nothing.
        RulesYearManager::registerDefaults();
        SelectRulesViewController::Actions actions;
        actions.handleLocalizationForRules2023 = [this] { m_calls << "locale"; };
        actions.removeObserver = [this] { m_calls << "removeObserver"; };
        actions.prepareCachedFiles = [this] { m_calls << "prepareCachedFiles"; };
        actions.pushRulesHome = [this](int module) {
            m_calls << QStringLiteral("push %1 edition %2")
                           .arg(module)
                           .arg(RulesYearManager::selectedRulesYear());
        };
        m_screen = std::make_unique<SelectRulesViewController>(actions);
        m_screen->viewDidLoad();
        m_screen->viewWillAppear();
    }

    void TearDown() override
    {
        m_screen.reset();
        TestSandbox::TearDown();
    }

    std::unique_ptr<SelectRulesViewController> m_screen;
    QStringList m_calls;
};

TEST_F(SelectRulesViewControllerTest, TheButtonNamed2019ChoosesThe2023Edition)
{
    EXPECT_EQ(m_screen->rule2019Button()->text(), Localization::text("2436-LabelVersion") + " 2023");
    m_screen->rule2019Button()->click();
    EXPECT_EQ(RulesYearManager::selectedRulesYear(), 2);
    EXPECT_TRUE(RulesYearManager::rule2019IsActive());
    // Only this button's path includes prepareCachedFiles, between removeObserver and the push;
    // the other button's list goes straight to the push.
    EXPECT_EQ(
        m_calls, (QStringList { "locale", "removeObserver", "prepareCachedFiles", "push 0 edition 2" }));
}

TEST_F(SelectRulesViewControllerTest, TheOtherButtonChoosesThe2019EditionAndClearsTheFlag)
{
    // Setting the flag first shows that this button clears it, rather than just leaving it off.
    RulesYearManager::changeRuleActiveState(true);
    m_screen->currentRuleButton()->click();
    EXPECT_EQ(RulesYearManager::selectedRulesYear(), 1);
    EXPECT_FALSE(RulesYearManager::rule2019IsActive());
    EXPECT_EQ(m_calls, (QStringList { "locale", "removeObserver", "push 0 edition 1" }));
}

TEST_F(SelectRulesViewControllerTest, ButtonsOfAViewThatOutlivesItsScreenDoNothing)
{
    QWidget parent;
    SelectRulesViewController::Actions actions;
    actions.pushRulesHome = [this](int) { m_calls << "push"; };
    auto screen = std::make_unique<SelectRulesViewController>(actions, &parent);
    QPointer<QPushButton> button = screen->rule2019Button();
    // Destroying the controller leaves its button alive under parent; the QPointer lets the test
    // check that before clicking.
    screen.reset();
    ASSERT_TRUE(button); // the parent still owns the view
    button->click();
    EXPECT_EQ(RulesYearManager::selectedRulesYear(), 0);
    EXPECT_FALSE(m_calls.contains("push"));
}
