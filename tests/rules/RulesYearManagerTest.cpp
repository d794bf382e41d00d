/*
 * Checks how RulesYearManager names rule pictures and how it keeps the rules-year choices. The
 * name tests call static helpers and need no fixture. The TestSandbox tests read and write
 * settings: registerDefaults must run before the defaults show, and SingletonRegistry::resetAll
 * acts as a restart, so stored values are read again.
 */
#include "TestSandbox.h"

#include "RulesYearManager.h"
#include "SingletonRegistry.h"
#include "UserDefaults.h"

class RulesYearManagerTest : public TestSandbox
{
};

TEST(RulesYearManagerNames, RetinaNameRule)
{
    struct Case
    {
        const char *name;
        const char *retina;
    };
    // A name longer than four characters loses its last four. Then "@3x." and the text after the
    // last dot follow, or nothing after the dot when there is none: "icon.jpeg" keeps "icon.",
    // then adds "@3x" and "jpeg".
    const Case cases[] = {
        { "big_048-4L.png", "big_048-4L@3x.png" },
        { "a.png", "a@3x.png" },
        { "icon.jpeg", "icon.@3x.jpeg" }, // four characters go, whatever the extension
        { "pic.p", "p@3x.p" },
        { "abcde", "a@3x." },
        { "ab.c", "ab.c@3x.c" }, // four characters or fewer keep them all
        { "abcd", "abcd@3x." },
        { "", "@3x." },
        { "Ü_ä.png", "Ü_ä@3x.png" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(RulesYearManager::retinaImageName(QString::fromUtf8(c.name)), QString::fromUtf8(c.retina))
            << c.name;
}

TEST(RulesYearManagerNames, TipsKeepTheirNames)
{
    // Of the three second arguments tried, only 3 keeps the plain name; 0 and 5 get the "@3x"
    // name.
    EXPECT_EQ(RulesYearManager::actualImageName("small_01.png", 0), "small_01@3x.png");
    EXPECT_EQ(RulesYearManager::actualImageName("small_01.png", 5), "small_01@3x.png");
    EXPECT_EQ(RulesYearManager::actualImageName("small_01.png", 3), "small_01.png");
}

TEST_F(RulesYearManagerTest, FreshInstallHas2023AvailableAndNoSelection)
{
    EXPECT_FALSE(RulesYearManager::rule2023IsActive()); // nothing registered yet
    RulesYearManager::registerDefaults();
    EXPECT_TRUE(RulesYearManager::rule2023IsActive());
    EXPECT_FALSE(RulesYearManager::rule2019IsActive());
    EXPECT_EQ(RulesYearManager::selectedRulesYear(), 0);
}

TEST_F(RulesYearManagerTest, ChoicesAreStoredAndSurviveARestart)
{
    RulesYearManager::registerDefaults();
    RulesYearManager::setSelectedRulesYear(RulesYearManager::kEdition2019);
    RulesYearManager::changeRuleActiveState(true);
    RulesYearManager::change2023RuleActiveState(false);

    SingletonRegistry::resetAll(); // a new run reads the file again
    RulesYearManager::registerDefaults();
    EXPECT_EQ(RulesYearManager::selectedRulesYear(), 1);
    EXPECT_TRUE(RulesYearManager::rule2019IsActive());
    EXPECT_FALSE(RulesYearManager::rule2023IsActive()); // a stored NO beats the default
}
