#pragma once

#include <QString>

// The user's distance unit as the settings screen changes it: the settings
// record's "unitSetting" ("Meter" or "Yard") and the user defaults
// "unit_preference" (1 metre, 2 yard) written together, with "unitchange"
// telling whether the last choice changed the unit. Main thread only.
class UnitChoice
{
public:
    enum class Unit { Meter, Yard };

    // The unit in force ("unitSetting"; may be empty or another text).
    static QString unitSetting();
    // The label key of a unit setting; a null text for any other value.
    static QString labelKey(const QString &unitSetting);
    // Applies the choice; YES when the unit changed.
    static bool choose(Unit unit);
};
