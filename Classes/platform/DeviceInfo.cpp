#include "DeviceInfo.h"

#include "Console.h"
#include "NetworkInterfaces.h"
#include "ResettableState.h"

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>

#include <mutex>
#include <optional>

#include <sys/utsname.h>

namespace {

struct State
{
    std::mutex mutex;
    std::optional<DeviceFacts> injected;

    void reset()
    {
        std::lock_guard lock(mutex);
        injected.reset();
    }
};

State &state()
{
    static ResettableState<State> shared;
    return shared.get();
}

// The user's region: the locale the environment sets ("de_CH.UTF-8"), not
// the list of languages, which may name another country first. A locale
// without a territory part ("de", "C") names no country.
QLocale regionLocale()
{
    for (const char *name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const QString value = qEnvironmentVariable(name);
        if (value.isEmpty())
            continue;
        const QString base = value.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
        return base.contains(QLatin1Char('_')) ? QLocale(base) : QLocale::c();
    }
    return QLocale::c();
}

// A country chosen in the settings; the locale's territory otherwise. A
// value that names no country is reported and left aside.
QLocale::Territory chosenTerritory()
{
    const QString chosen = AppConfig::shared().value(kRegionCountry).trimmed().toUpper();
    if (chosen.isEmpty())
        return QLocale::AnyTerritory;
    const QLocale::Territory territory = QLocale::codeToTerritory(chosen);
    if (territory == QLocale::AnyTerritory || chosen.size() != 2)
        Console::warning(lcPlatform,
            QStringLiteral("Setting %1 is not a two-letter country code, the locale decides: %2")
                .arg(kRegionCountry.environmentName(), chosen));
    return chosen.size() == 2 ? territory : QLocale::AnyTerritory;
}

QStringList systemLanguages(const QLocale &locale)
{
    QStringList languages;
    for (QString tag : locale.uiLanguages()) {
        tag.replace(QLatin1Char('_'), QLatin1Char('-'));
        // The POSIX locale names no language a user chose.
        if (tag.isEmpty() || tag == QLatin1String("C") || tag == QLatin1String("POSIX"))
            continue;
        if (!languages.contains(tag))
            languages.append(tag);
    }
    return languages;
}

QString machineName()
{
    struct utsname name;
    if (uname(&name) != 0)
        return {};
    return QString::fromLatin1(name.machine);
}

int primaryScreenHeight()
{
    // Before the application object exists there is no screen to ask.
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return 0;
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 0;
    return qRound(screen->size().height() * screen->devicePixelRatio());
}

// Six bytes, not all zero (the loopback and tunnels report zeros or nothing).
QByteArray addressOf(const NetworkInterfaces::Interface &interface)
{
    const QByteArray &bytes = interface.hardwareAddress;
    if (bytes.size() != 6 || bytes == QByteArray(6, '\0'))
        return {};
    return bytes;
}

} // namespace

DeviceFacts DeviceInfo::current()
{
    {
        std::lock_guard lock(state().mutex);
        if (state().injected)
            return *state().injected;
    }
    return system();
}

void DeviceInfo::setCurrent(const DeviceFacts &facts)
{
    std::lock_guard lock(state().mutex);
    state().injected = facts;
}

QString DeviceInfo::localeCountryCode()
{
    const QLocale region = regionLocale();
    if (region.language() == QLocale::C || region.territory() == QLocale::AnyTerritory)
        return {};
    return QLocale::territoryToCode(region.territory()).toUpper();
}

DeviceFacts DeviceInfo::system()
{
    DeviceFacts facts;
    facts.preferredLanguages = systemLanguages(QLocale::system());
    // The "C" locale has no country.
    const QLocale region = regionLocale();
    const QLocale::Territory chosen = chosenTerritory();
    if (chosen != QLocale::AnyTerritory) {
        facts.countryCode = QLocale::territoryToCode(chosen).toUpper();
        facts.countryName = QLocale(QLocale::AnyLanguage, chosen).nativeTerritoryName();
    } else if (region.language() != QLocale::C && region.territory() != QLocale::AnyTerritory) {
        facts.countryCode = QLocale::territoryToCode(region.territory()).toUpper();
        facts.countryName = region.nativeTerritoryName();
    }
    facts.nativeScreenHeight = primaryScreenHeight();
    // A desktop machine is not a phone; its system version stands at 13 so that
    // the current look of the app applies.
    facts.idiom = DeviceFacts::Idiom::Other;
    facts.systemVersion = QStringLiteral("13.0");
    facts.machine = machineName();
    facts.macInterface = qEnvironmentVariable("PINLORE_DEVICE_INTERFACE");
    return facts;
}

QByteArray DeviceInfo::hardwareAddress(const DeviceFacts &facts)
{
    if (!facts.macAddress.isEmpty())
        return facts.macAddress.size() == 6 ? facts.macAddress : QByteArray();

    const QList<NetworkInterfaces::Interface> interfaces = NetworkInterfaces::all();
    if (!facts.macInterface.isEmpty()) {
        for (const NetworkInterfaces::Interface &interface : interfaces) {
            if (interface.name == facts.macInterface)
                return addressOf(interface);
        }
        return {};
    }
    for (const NetworkInterfaces::Interface &interface : interfaces) {
        if (interface.loopback)
            continue;
        const QByteArray bytes = addressOf(interface);
        if (!bytes.isEmpty())
            return bytes;
    }
    return {};
}
