#pragma once

#include <QString>

// The rule book's editions (1 = 2019, 2 = 2023): which are available and
// which is selected, kept in the user defaults; and the "@3x" picture-name
// rule of the rule book.
class RulesYearManager
{
public:
    static inline const QString kRule2023Key = QStringLiteral("isRule2023");
    static inline const QString kRule2019Key = QStringLiteral("isRule2019");
    static inline const QString kSelectedRuleKey = QStringLiteral("selectedRuleKey");

    static constexpr int kEdition2019 = 1;
    static constexpr int kEdition2023 = 2;

    // Registers "isRule2023" = YES; the program entry calls this at start.
    static void registerDefaults();

    static bool rule2023IsActive();
    static void change2023RuleActiveState(bool active);
    static bool rule2019IsActive();
    static void changeRuleActiveState(bool active);
    // 1 = 2019, 2 = 2023, 0 while none was ever selected.
    static int selectedRulesYear();
    static void setSelectedRulesYear(int year);

    // Names of 5 or more characters lose their last 4 (a dot and a
    // three-letter extension); then "@3x." and the extension follow.
    static QString retinaImageName(const QString &fileName);
    // The name unchanged for the tips (module 3), the "@3x" name otherwise.
    static QString actualImageName(const QString &fileName, int module);
};
