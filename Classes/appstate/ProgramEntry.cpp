/*
 * Fixes the run's interface language and distance unit before the application starts. prepare()
 * rewrites "AppleLanguages" from chooseLanguage(), then reads "unit_preference": 1 or 2 brings the
 * settings record's "unitSetting" in line, 0 derives the unit from the country list. follow()
 * repeats prepare() and reports whether the language list changed. followSystemSettings() ties
 * follow() to every change notice of the system settings, relaunching when the language or the
 * region changed.
 */
#include "ProgramEntry.h"

#include "Bundle.h"
#include "Localization.h"
#include "NotificationCenter.h"
#include "NumberText.h"
#include "PropertyList.h"
#include "SystemSettings.h"
#include "UserDefaults.h"
#include "VariantValue.h"
#include "ZRSettings.h"

#include <QStringList>

namespace {

// The ten languages besides English that the device may choose; English
// is never taken from the device list.
const QStringList &deviceLanguages()
{
    static const QStringList codes { QStringLiteral("de"), QStringLiteral("da"), QStringLiteral("es"),
        QStringLiteral("fr"), QStringLiteral("it"), QStringLiteral("nl"), QStringLiteral("nb"),
        QStringLiteral("sv"), QStringLiteral("fi"), QStringLiteral("vi") };
    return codes;
}

// Only the values 1 and 2 reach here; 2 wants "Yard", 1 wants "Meter". Nothing is written without
// a provider, without a record, or when the record already holds the wanted text. Otherwise the
// record is saved under "settings" and "unitchange" is set true in the defaults, which are then
// synchronized.
void alignUnit(UserDefaults &defaults, qint64 unit, const ProgramEntry::SettingsProvider &settingsProvider)
{
    const QString wanted = unit == ProgramEntry::kUnitYard ? ProgramEntry::kYard : ProgramEntry::kMeter;
    const std::shared_ptr<ZRSettings> settings = settingsProvider ? settingsProvider() : nullptr;
    if (!settings)
        return;
    if (VariantValue::stringValue(settings->objectProperty(ProgramEntry::kUnitSetting)) == wanted)
        return;
    settings->addObjectProperty(ProgramEntry::kUnitSetting, wanted);
    settings->save(QStringLiteral("settings"));
    defaults.setBool(true, ProgramEntry::kUnitChange);
    defaults.synchronize();
}

} // namespace

QString ProgramEntry::chooseLanguage(const UserDefaults &defaults, const DeviceFacts &device)
{
    if (defaults.objectForKey(kLanguagePreference).isValid()) {
        // The stored value is read as text and turned into a number. A number that gives an empty
        // code falls through to the device list.
        const QString code = Localization::languageCode(
            NumberText::integerValue(defaults.stringForKey(kLanguagePreference)));
        if (!code.isEmpty())
            return code;
    }
    if (!device.preferredLanguages.isEmpty()) {
        // Only the part before the first "-" counts: "de-CH" gives "de", which is taken. "en-US"
        // gives "en", which is not in the list, so the bundle default decides.
        const QString language = device.preferredLanguages.first().section(QLatin1Char('-'), 0, 0);
        if (deviceLanguages().contains(language))
            return language;
    }
    return Localization::languageCode(settingsBundleLanguageIndex());
}

qint64 ProgramEntry::settingsBundleLanguageIndex()
{
    return settingsBundleDefault(QStringLiteral("Title"), QStringLiteral("3939-Language"));
}

qint64 ProgramEntry::settingsBundleDefault(const QString &field, const QString &value)
{
    const QString path
        = Bundle::pathForResource(QStringLiteral("Settings.bundle/Root"), QStringLiteral("plist"));
    if (path.isEmpty())
        return 0;
    const QVariantList entries
        = PropertyList::read(path).toMap().value(QStringLiteral("PreferenceSpecifiers")).toList();
    // There is no break, so the last matching entry wins. With two matching entries whose
    // DefaultValue is 4 and then 7, the result is 7. The result stays 0 when no entry matches or
    // the plist has no "PreferenceSpecifiers".
    qint64 index = 0;
    for (const QVariant &entry : entries) {
        const QVariantMap item = entry.toMap();
        if (item.value(field).toString() == value)
            index = VariantValue::integerValue(item.value(QStringLiteral("DefaultValue")));
    }
    return index;
}

qint64 ProgramEntry::unitForCountry(const QString &countryCode)
{
    if (countryCode.isEmpty())
        return kUnitYard;
    const QString path = Bundle::pathForResource(QStringLiteral("countrylist"), QStringLiteral("plist"));
    if (path.isEmpty())
        return kUnitYard;
    const QVariantList entries = PropertyList::read(path).toList();
    // The first entry with the country code decides. A "Unit" other than "Meter", or a missing
    // one, gives yard.
    for (const QVariant &entry : entries) {
        const QVariantMap item = entry.toMap();
        if (item.value(QStringLiteral("CountryCode")).toString() == countryCode)
            return item.value(QStringLiteral("Unit")).toString() == kMeter ? kUnitMeter : kUnitYard;
    }
    return kUnitYard;
}

void ProgramEntry::prepare(
    UserDefaults &defaults, const DeviceFacts &device, const SettingsProvider &settings)
{
    // The key is removed and then set to a one-item list, so no earlier language list survives.
    defaults.removeObjectForKey(kAppleLanguages);
    defaults.setObject(QStringList { chooseLanguage(defaults, device) }, kAppleLanguages);
    defaults.synchronize();

    const qint64 unit = defaults.integerForKey(kUnitPreference);
    // Any value other than 0, 1 or 2 is left as it is, and no unit is derived for it.
    if (unit == kUnitMeter || unit == kUnitYard) {
        alignUnit(defaults, unit, settings);
    } else if (unit == 0) {
        const qint64 derived = unitForCountry(device.countryCode);
        // The current and the previous preference are set to the same derived unit, so both start
        // equal.
        defaults.setInteger(derived, kUnitPreference);
        defaults.setInteger(derived, kPreviousUnitPreference);
        defaults.synchronize();
    }
}

bool ProgramEntry::follow(UserDefaults &defaults, const DeviceFacts &device, const SettingsProvider &settings)
{
    const QVariantList before = defaults.arrayForKey(kAppleLanguages);
    prepare(defaults, device, settings);
    // Only the language list is compared. A unit that prepare() realigns does not make this true.
    return defaults.arrayForKey(kAppleLanguages) != before;
}

void ProgramEntry::followSystemSettings(QObject *owner, std::function<void()> relaunch)
{
    // follow() runs on every notice, whichever keys changed. relaunch runs only when the language
    // list changed or the keys include the region.
    NotificationCenter::defaultCenter().addObserver(
        owner, SystemSettings::kChangedNotification, [relaunch = std::move(relaunch)](const Notification &note) {
            // The region decides at start which modules are built: a new
            // one takes a new start, as a new language does.
            const bool region = note.userInfo.value(QStringLiteral("keys"))
                                    .toStringList()
                                    .contains(SystemSettings::kRegionKey);
            const bool language
                = follow(UserDefaults::standard(), DeviceInfo::current(), &ZRSettings::sharedInstanceOf);
            if ((language || region) && relaunch)
                relaunch();
        });
}
