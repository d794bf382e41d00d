#pragma once

#include <QString>

// The rule book's editions (1 = 2019, 2 = 2023): which are available and
// which is selected, kept in the user defaults; and the "@3x" picture-name
// rule of the rule book.
// Threads: any thread; it keeps its state in the user defaults, which guard
// themselves.
class RulesYearManager
{
public:
    static inline const QString kRule2023Key = QStringLiteral("isRule2023");
    // Despite its name, "isRule2019" is YES after the 2023 edition was chosen
    // on the edition screen and NO after the 2019 one was: the screen's
    // "2019" button (labelled with the newer edition) stores it so. The
    // stored meaning is kept for existing installations; code says it
    // through rememberNewerEditionChosen().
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
    // What the edition screen records in "isRule2019": YES when the 2023
    // edition was chosen, NO when the 2019 one was.
    static void rememberNewerEditionChosen(bool chosen) { changeRuleActiveState(chosen); }
    // 1 = 2019, 2 = 2023, 0 while none was ever selected.
    static int selectedRulesYear();
    static void setSelectedRulesYear(int year);
    // The selection made whenever the rules home is built at launch (as the
    // rules tab or as the rules-only root): 2019 when "isRule2019" is set,
    // then 2023 when "isRule2023" is set, so the available 2023 edition wins.
    static void selectEditionAtLaunch();

    // Names of 5 or more characters lose their last 4 (a dot and a
    // three-letter extension); then "@3x." and the extension follow.
    static QString retinaImageName(const QString &fileName);
    // The name unchanged for the tips (module 3), the "@3x" name otherwise.
    static QString actualImageName(const QString &fileName, int module);
};
