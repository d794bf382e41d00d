#include "UnitCheck.h"

#include "Bundle.h"
#include "ProgramEntry.h"
#include "PropertyList.h"

namespace {
const QString &kUnitSetting = ProgramEntry::kUnitSetting;
} // namespace

QString UnitCheck::unitForCountry(const QVariantList &countryList, const QString &countryCode)
{
    for (const QVariant &entry : countryList) {
        const QVariantMap item = entry.toMap();
        if (item.value(QStringLiteral("CountryCode")).toString() == countryCode)
            return item.value(QStringLiteral("Unit")).toString();
    }
    return QString();
}

QVariantList UnitCheck::packagedCountryList()
{
    const QString path = Bundle::pathForResource(QStringLiteral("countrylist"), QStringLiteral("plist"));
    return path.isEmpty() ? QVariantList() : PropertyList::read(path).toList();
}

bool UnitCheck::setUnitSetting(
    const ZRDataItem::Ptr &settings, const QVariantList &countryList, const QString &countryCode)
{
    if (!settings || !settings->stringProperty(kUnitSetting).isEmpty())
        return false;
    const QString unit = countryCode.isEmpty() ? QString() : unitForCountry(countryList, countryCode);
    if (!unit.isEmpty())
        settings->addObjectProperty(kUnitSetting, unit);
    return true;
}

QString UnitCheck::unitNameKey(const ZRDataItem::Ptr &settings)
{
    return settings && settings->stringProperty(kUnitSetting) == ProgramEntry::kMeter
        ? QStringLiteral("97-ScorecardMeter")
        : QStringLiteral("3158-ScorecardYards");
}
