#include "DeviceInformation.h"

#include "Localization.h"

#include "AccountText.h"
#include "Bundle.h"
#include "Clock.h"
#include "DeviceInfo.h"
#include "PositionSource.h"
#include "UIDevice.h"
#include "UserDefaults.h"

#include <QSysInfo>
#include <QTimeZone>

QString DeviceInformation::deviceInformationHTML(const QString &identifier)
{
    return html(currentFacts(identifier));
}

DeviceInformation::Facts DeviceInformation::currentFacts(const QString &identifier)
{
    const DeviceFacts device = DeviceInfo::current();
    Facts facts;
    facts.deviceName = QSysInfo::machineHostName();
    facts.systemVersion = device.systemVersion;
    facts.model = UIDevice::currentDevice().platformString();
    facts.identifier = identifier;
    facts.appVersion = Bundle::bundleVersion();
    facts.date = Clock::now();
    facts.regionName = device.countryName;
    facts.firstLanguage = appLanguage(device.preferredLanguages);
    // Whether the machine has any positioning service at all; the app's own
    // permission does not enter.
    facts.locationServicesEnabled = !PositionSource::availableSources().isEmpty();
    return facts;
}

QString DeviceInformation::appLanguage(const QStringList &devicePreferred)
{
    // On the phone the app's language list ("AppleLanguages", set at every
    // start) is what the app is told its preferred languages are. Here the
    // machine's locale may name none (C.UTF-8), while the app runs in the
    // language of the preferences all the same.
    const QVariantList appLanguages = UserDefaults::standard().arrayForKey(Localization::kAppleLanguagesKey);
    const QString chosen = appLanguages.isEmpty() ? QString() : appLanguages.first().toString().trimmed();
    if (!chosen.isEmpty())
        return chosen;
    const QString device = devicePreferred.value(0).trimmed();
    return device.isEmpty() ? Localization::shared().language() : device;
}

QString DeviceInformation::html(const Facts &facts)
{
    const QString region = facts.regionName.isEmpty() ? QStringLiteral("Not Available") : facts.regionName;
    const std::pair<const char *, QString> lines[] = {
        { "3547-TextDeviceName", facts.deviceName },
        { "3548-TextSystemVersion", facts.systemVersion },
        { "3549-TextiPhoneModel", facts.model },
        { "3550-TextUDID", facts.identifier },
        { "3551-TextAppVersion", facts.appVersion },
        { "3552-TextDateandtime", dateText(facts.date) },
        { "3553-TextRegionCountry", region },
        { "3554-TextLanguageSettings", facts.firstLanguage },
        // The system's own words, in the app's language.
        { "3555-TextGPSStatus",
            Localization::text(
                facts.locationServicesEnabled ? QStringLiteral("On") : QStringLiteral("Off")) },
    };
    // Values are escaped: a device name is the user's own text, not markup.
    QString block;
    bool first = true;
    for (const auto &[key, value] : lines) {
        block += (first ? QStringLiteral("<br><br><b>%1:</b> %2") : QStringLiteral("<br><b>%1:</b> %2"))
                     .arg(AccountText::text(QString::fromLatin1(key)), value.toHtmlEscaped());
        first = false;
    }
    return block;
}

QString DeviceInformation::dateText(const QDateTime &date)
{
    if (!date.isValid())
        return QString(QLatin1String(""));
    return date.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        + QStringLiteral(" +0000");
}
