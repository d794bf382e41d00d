/*
 * Holds the shared app state and its helpers. The interface language index is read from the user
 * defaults or seeded there from the device language. Tee colours and men's tee keys are mapped
 * through fixed tables, and the country gate is a fixed set of codes. Favourite courses become
 * favourite clubs through the favoured-places file, the server and the club favourites controller.
 * The shared instance is created on the first call to shared().
 */
#include "AppState.h"
#include "Bundle.h"
#include "Console.h"
#include "DeviceInfo.h"
#include "DirectoryKeys.h"
#include "Localization.h"
#include "MainQueue.h"
#include "ProgramEntry.h"
#include "SCClubFavoritesDC.h"
#include "SCRoundDC.h"
#include "ServerRequest.h"
#include "SharedInstance.h"
#include "UIDevice.h"
#include "UserDefaults.h"
#include "ZRDataItem.h"

#include <QHash>
#include <QSet>

namespace {

// Returns the device's most preferred language tag as listed, or a null string when the list is
// empty; a null string matches no table entry below.
QString firstDeviceLanguage()
{
    const QStringList languages = DeviceInfo::current().preferredLanguages;
    return languages.isEmpty() ? QString() : languages.first();
}

} // namespace

AppState &AppState::shared()
{
    static SharedInstance<AppState> instance;
    return instance.get([] { return std::make_unique<AppState>(); });
}

QString AppState::getUUID()
{
    const QString id = UserDefaults::standard().stringForKey(kUserEmailId);
    return id.isNull() ? QStringLiteral("") : id;
}

QString AppState::getOldUUID()
{
    const QString id = UserDefaults::standard().stringForKey(kUserOldEmailId);
    return id.isNull() ? QStringLiteral("") : id;
}

bool AppState::checkPropertyForHERREN(const QString &key)
{
    static const QSet<QString> keys { QStringLiteral("HINTERE_ABSCHLAEGE_HERREN"),
        QStringLiteral("HINTERE_STANDARDABSCHLAEGE_HERREN"), QStringLiteral("MITTLERE_ABSCHLAEGE_HERREN"),
        QStringLiteral("PROFESSIONAL_ABSCHLAEGE_HERREN"), QStringLiteral("VORDERE_ABSCHLAEGE_HERREN"),
        QStringLiteral("VORDERE_STANDARDABSCHLAEGE_HERREN") };
    return keys.contains(key);
}

QString AppState::getColorTitleForIndex(int index)
{
    static const QHash<QString, QString> keys { { QStringLiteral("Yellow"),
                                                    QStringLiteral("3534-ColorTextYellow") },
        { QStringLiteral("Black"), QStringLiteral("3535-ColorTextBlack") },
        { QStringLiteral("White"), QStringLiteral("3536-ColorTextWhite") },
        { QStringLiteral("Blue"), QStringLiteral("3537-ColorTextBlue") },
        { QStringLiteral("Red"), QStringLiteral("3538-ColorTextRed") },
        { QStringLiteral("Orange"), QStringLiteral("3539-ColorTextOrange") },
        { QStringLiteral("Gold"), QStringLiteral("3540-ColorTextGold") },
        { QStringLiteral("Green"), QStringLiteral("3541-ColorTextGreen") },
        { QStringLiteral("Rose"), QStringLiteral("3542-ColorTextRose") } };
    // The colours come from the round data controller in its order, so index 0 is its first
    // available deduction colour. An index outside that list, a colour missing from the table
    // above, or a null translation each give "". For example, with colours ["Yellow", "Pink"],
    // index 1 finds no key and returns "".
    const QStringList colours = SCRoundDC::sharedInstanceOf().availableDeductionColors();
    if (index < 0 || index >= colours.size())
        return QStringLiteral("");
    const QString key = keys.value(colours.at(index));
    if (key.isEmpty())
        return QStringLiteral("");
    const QString text = Localization::text(key);
    return text.isNull() ? QStringLiteral("") : text;
}

void AppState::registerLanguage()
{
    UserDefaults &defaults = UserDefaults::standard();
    // Runs only when there is no language preference yet, so a choice stored earlier is never
    // overwritten here.
    if (!defaults.objectForKey(ProgramEntry::kLanguagePreference).isValid()) {
        static const QHash<QString, qint64> indexes { { QStringLiteral("de"), 3 },
            { QStringLiteral("da"), 2 }, { QStringLiteral("es"), 4 }, { QStringLiteral("fr"), 5 },
            { QStringLiteral("it"), 6 }, { QStringLiteral("nl"), 7 }, { QStringLiteral("nb"), 8 },
            { QStringLiteral("sv"), 9 }, { QStringLiteral("fi"), 10 }, { QStringLiteral("vi"), 11 } };
        // Only the primary subtag counts: "de-CH" becomes "de" and maps to 3, while "en-GB"
        // becomes "en", which is not in the table.
        const QString code = firstDeviceLanguage().section(QLatin1Char('-'), 0, 0);
        if (indexes.contains(code)) {
            // A match is written as a real value as well as registered, so after the synchronize
            // below a later launch finds it and skips this block.
            defaults.setInteger(indexes.value(code), ProgramEntry::kLanguagePreference);
            defaults.registerDefaults({ { ProgramEntry::kLanguagePreference, indexes.value(code) } });
        } else {
            // Registered, not stored: the settings screen shows its own default.
            defaults.registerDefaults({ { ProgramEntry::kLanguagePreference,
                ProgramEntry::settingsBundleDefault(
                    QStringLiteral("Key"), ProgramEntry::kLanguagePreference) } });
        }
        defaults.synchronize();
    }
    // This is read back after the branch, so the index is the stored value, the registered one, or
    // whatever the settings bundle default converts to.
    applicationLanguage = int(defaults.integerForKey(ProgramEntry::kLanguagePreference));
}

void AppState::loadSettings()
{
    UserDefaults &defaults = UserDefaults::standard();
    // An existing preference wins and nothing is written; only a missing one is derived from the
    // device language and saved.
    if (defaults.objectForKey(ProgramEntry::kLanguagePreference).isValid()) {
        applicationLanguage = int(defaults.integerForKey(ProgramEntry::kLanguagePreference));
        return;
    }
    // The whole language tag is compared here, region included, so "de-DE"
    // gives English; "dk" is listed as the phone's old code for Danish.
    static const std::pair<const char *, int> indexes[]
        = { { "de", 3 }, { "fr", 5 }, { "es", 4 }, { "it", 6 }, { "nl", 7 }, { "sv", 9 }, { "dk", 2 },
              { "nb", 8 }, { "da", 2 }, { "fi", 10 }, { "vi", 11 } };
    const QString language = firstDeviceLanguage();
    // 1 is the fallback kept when no entry equals the whole tag; a bare "fr" gives 5, and the loop
    // stops at the first match.
    applicationLanguage = 1;
    for (const auto &[code, index] : indexes) {
        if (language == QLatin1String(code)) {
            applicationLanguage = index;
            break;
        }
    }
    // Saving writes the derived index, so the next call takes the early return above.
    saveSettings();
}

void AppState::saveSettings()
{
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setInteger(applicationLanguage, ProgramEntry::kLanguagePreference);
    // A failed synchronize is only logged with the settings file path; applicationLanguage keeps
    // its new value in memory either way.
    if (!defaults.synchronize())
        Console::warning(lcShell, QStringLiteral("Settings not saved: %1").arg(defaults.path()));
}

void AppState::setApplicationVersion()
{
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setObject(Bundle::bundleVersion(), kVersionNumber);
    defaults.synchronize();
    defaults.setObject(UIDevice::currentDevice().uniqueGlobalDeviceIdentifierMacAddress(), kGlobalIdentifier);
    defaults.synchronize();
}

bool AppState::isSuiteAvailableInCountry()
{
    return isSuiteAvailableInCountry(DeviceInfo::current().countryCode);
}

bool AppState::isSuiteAvailableInCountry(const QString &countryCode)
{
    // The set is built once by the immediately invoked lambda from the space-separated codes. The
    // comparison is exact, so a lowercase "de" or an empty country code is not found.
    static const QSet<QString> countries = [] {
        const char *codes = "AE AL AM AO AT AZ BE BF BG BH BJ BW BY CD CH CV CY CZ DE DK DZ EE EG ES FI FR "
                            "GH GM GR GW HR HU IE IL IS IT JO KE KW KZ LB LI LR LT LU LV MA MD MG MK ML MR "
                            "MT MU MW MZ NA NE NG NL NO NZ OM PL PT QA RO RU SA SC SE SI SK SL SN ST SZ TD "
                            "TM TN TR TZ UA UG UZ VN YE ZA ZW";
        QSet<QString> set;
        for (const QString &code : QString::fromLatin1(codes).split(QLatin1Char(' ')))
            set.insert(code);
        return set;
    }();
    return countries.contains(countryCode);
}

bool AppState::checkClubExists(qint64 clubId)
{
    // The favoured-clubs file is loaded anew on each call; if it cannot be loaded the result is
    // false, and null children are skipped.
    const ZRDataItem::Ptr clubs = ZRDataItem::load(DirectoryKeys::kFavoredClubs, DirectoryKeys::kDataFolder);
    if (!clubs)
        return false;
    for (const ZRDataItem::Ptr &club : clubs->children()) {
        if (club && club->integerProperty(DirectoryKeys::kId) == clubId)
            return true;
    }
    return false;
}

void AppState::storeGolfClubsFromPlaces()
{
    const ZRDataItem::Ptr places = ZRDataItem::load(DirectoryKeys::kFavoredPlaces, DirectoryKeys::kDataFolder);
    if (!places)
        return;
    // The scorecard module asks, as the course choice does.
    constexpr int kScorecardModule = 1;
    for (const ZRDataItem::Ptr &place : places->children()) {
        // A null place gets a club id of 0, which the check below passes over along with any
        // negative id.
        const qint64 clubId = place ? place->integerProperty(DirectoryKeys::kClubId) : 0;
        // Courses of one club share it: the file tells whether an earlier
        // turn of this loop added it already.
        if (clubId <= 0 || checkClubExists(clubId))
            continue;
        const ZRDataItem::Ptr reply
            = ServerRequest::sharedInstanceOf().getListOfClubsByID(QString::number(clubId), kScorecardModule);
        // Only the first child of the reply is used, and it must carry the requested id; an empty
        // reply or a different club is skipped without a retry.
        const ZRDataItem::Ptr club = reply ? reply->childrenAtIndex(0) : nullptr;
        if (!club || club->integerProperty(DirectoryKeys::kId) != clubId)
            continue;
        // The worker blocks until the main thread has run the add, so the next turn of the loop
        // starts only after it.
        MainQueue::sync([club] { SCClubFavoritesDC::sharedInstanceOf().addRecord(club); });
    }
}
