/*
 * Keeps the user's distance unit in two stores at once: the shared settings record holds the unit
 * text, and the user defaults hold the numeric preference plus a flag telling whether the last
 * choice changed anything. Reads go only to the settings record; `choose` writes both, saving the
 * settings record only when the text differs.
 */
#include "UnitChoice.h"

#include "ProgramEntry.h"
#include "UserDefaults.h"
#include "ZRSettings.h"

QString UnitChoice::unitSetting()
{
    return ZRSettings::sharedInstanceOf()->stringProperty(ProgramEntry::kUnitSetting);
}

QString UnitChoice::labelKey(const QString &unitSetting)
{
    // The comparisons are exact, so an empty setting, or text with other case or spacing, falls
    // through to the null result.
    if (unitSetting == ProgramEntry::kMeter)
        return QStringLiteral("97-ScorecardMeter");
    if (unitSetting == ProgramEntry::kYard)
        return QStringLiteral("3158-ScorecardYards");
    return QString();
}

bool UnitChoice::choose(Unit unit)
{
    const QString wanted = unit == Unit::Meter ? ProgramEntry::kMeter : ProgramEntry::kYard;
    // Example: the setting is "Meter" and Meter is chosen, so `changes` is false. The settings
    // record is neither touched nor saved, but "unitchange" is still written as false and
    // "unit_preference" as metre.
    const bool changes = unitSetting() != wanted;
    UserDefaults &defaults = UserDefaults::standard();
    if (changes) {
        const std::shared_ptr<ZRSettings> settings = ZRSettings::sharedInstanceOf();
        settings->addStringProperty(ProgramEntry::kUnitSetting, wanted);
        settings->save(QStringLiteral("settings"));
    }
    defaults.setBool(changes, ProgramEntry::kUnitChange);
    defaults.setInteger(unit == Unit::Meter ? ProgramEntry::kUnitMeter : ProgramEntry::kUnitYard,
        ProgramEntry::kUnitPreference);
    defaults.synchronize();
    return changes;
}
