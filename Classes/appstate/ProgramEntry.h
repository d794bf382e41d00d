#pragma once

#include "Localization.h"

#include "DeviceInfo.h"

#include <QString>

#include <functional>
#include <memory>

class QObject;
class UserDefaults;
class ZRSettings;

// What runs before the application object exists: it fixes the interface
// language of the whole run ("AppleLanguages") and the user's distance unit,
// from the user defaults, the package's settings bundle and country list,
// and the device's languages and locale country.
// Threads: main thread, before the application object exists; it keeps no
// state of its own.
class ProgramEntry
{
public:
    using SettingsProvider = std::function<std::shared_ptr<ZRSettings>()>;

    // Keys of the user defaults written or read here.
    static inline const QString &kAppleLanguages = Localization::kAppleLanguagesKey;
    static inline const QString kLanguagePreference = QStringLiteral("language_preference");
    static inline const QString kUnitPreference = QStringLiteral("unit_preference");
    static inline const QString kPreviousUnitPreference = QStringLiteral("previous_unit_preference");
    static inline const QString kUnitChange = QStringLiteral("unitchange");
    // The settings record's unit and its values.
    static inline const QString kUnitSetting = QStringLiteral("unitSetting");
    static inline const QString kMeter = QStringLiteral("Meter");
    static inline const QString kYard = QStringLiteral("Yard");

    static constexpr qint64 kUnitMeter = 1;
    static constexpr qint64 kUnitYard = 2;

    // Removes "AppleLanguages", stores the chosen language as its only entry,
    // then brings the unit in line. The settings record is asked for only
    // when "unit_preference" is 1 or 2.
    static void prepare(UserDefaults &defaults, const DeviceFacts &device, const SettingsProvider &settings);

    // After the app's page of the system settings changed: the same steps
    // again, so that the unit follows at once. True when the language
    // changed, which takes a new start of the app.
    static bool follow(UserDefaults &defaults, const DeviceFacts &device, const SettingsProvider &settings);
    // For as long as the owner lives, follows every change of the system
    // settings page on the standard defaults and the shared settings record;
    // relaunch runs when the language changed.
    static void followSystemSettings(QObject *owner, std::function<void()> relaunch);

    // The language code: a valid stored "language_preference" (1-11), else
    // the device's first language when it is one of the ten besides
    // English, else the settings bundle's default. A preference outside
    // 1-11 counts as missing, so it never yields an empty language.
    static QString chooseLanguage(const UserDefaults &defaults, const DeviceFacts &device);

    // The settings bundle's default language index (the last entry titled
    // "3939-Language" wins); 0 when there is none.
    static qint64 settingsBundleLanguageIndex();
    // The "DefaultValue" of the last settings bundle entry whose field has
    // the value; 0 when there is none.
    static qint64 settingsBundleDefault(const QString &field, const QString &value);

    // 1 (metre) when the country list gives "Meter" for the country's
    // first entry, else 2 (yard): also for an unknown or empty country.
    static qint64 unitForCountry(const QString &countryCode);
};
