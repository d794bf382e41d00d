#pragma once

#include "AppConfig.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the app asks of the device and its locale. On a phone these come from
// the system; here they are read from the machine by default and can be
// replaced as a whole, so that tests never depend on where they run.
struct DeviceFacts
{
    enum class Idiom { Phone, Other };

    // The user's languages, most preferred first, as BCP-47 tags ("de-CH").
    QStringList preferredLanguages;
    // The current locale's country, upper case ("CH"); empty for the "C" locale.
    QString countryCode;
    // That country's name as the current locale writes it; empty without a country.
    QString countryName;
    // The main screen's height in physical pixels; 0 when there is no screen.
    int nativeScreenHeight = 0;
    Idiom idiom = Idiom::Other;
    // The operating system version as text; read as a decimal number by callers.
    QString systemVersion = QStringLiteral("13.0");
    // The hardware machine name ("x86_64").
    QString machine;
    // The network interface whose hardware address is the device's address;
    // empty means the first non-loopback interface that has one.
    QString macInterface;
    // A fixed hardware address (six bytes) in place of the interface's own;
    // empty means read it from the interface.
    QByteArray macAddress;
    // A camera the app can take a photo with. The desktop app takes none
    // (photos come from picture files), so the machine's facts say no.
    bool hasCamera = false;
};

// The user's region, as a phone's system settings hold it: a two-letter
// country code ("DE") that wins over the locale's territory. Empty means the
// locale decides.
inline const ConfigKey kRegionCountry { "region", "country", "" };

// Threads: any thread; the injected facts are kept under a lock and
// system() reads only the environment, the locale and the interfaces.
class DeviceInfo
{
public:
    // The active facts: those given to setCurrent, else the machine's own.
    static DeviceFacts current();
    static void setCurrent(const DeviceFacts &facts);

    // The machine's own facts: the region setting or else the system locale,
    // the primary screen when a
    // GUI application exists, uname's machine name, and the interface named
    // by $PINLORE_DEVICE_INTERFACE (empty when unset).
    static DeviceFacts system();
    // The country of the environment's locale alone, without the region
    // setting ("US" under en_US.UTF-8); empty for a locale without one.
    static QString localeCountryCode();

    // The six-byte hardware address of the facts' interface (or of the first
    // non-loopback interface with one); empty when there is none.
    static QByteArray hardwareAddress(const DeviceFacts &facts);
};
