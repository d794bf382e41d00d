/*
 * Reads device facts through DeviceInfo and turns them into identifiers, names and screen classes.
 * The hardware address feeds two MD5 digests. A random identifier is kept in the keychain under
 * the bundle identifier. The machine name is cached behind its own mutex. On phones, the screen
 * type is derived from the native screen height and drives the font-size helpers.
 */
#include "UIDevice.h"

#include "Bundle.h"
#include "Console.h"
#include "DeviceInfo.h"
#include "Keychain.h"
#include "ResettableState.h"
#include "StringMD5.h"

#include <QHash>
#include <QUuid>

#include <mutex>

namespace {

// Holds the machine name once it has been read. reset() empties it under the same mutex, so the
// next platform() call reads the facts again.
struct PlatformCache
{
    std::mutex mutex;
    QString machine;

    void reset()
    {
        std::lock_guard lock(mutex);
        machine.clear();
    }
};

PlatformCache &platformCache()
{
    static ResettableState<PlatformCache> shared;
    return shared.get();
}

// Keychain account under which UUID() and createUUID() keep the identifier.
const QString uuidAccount = QStringLiteral("uuid");

} // namespace

UIDevice &UIDevice::currentDevice()
{
    static UIDevice device;
    return device;
}

QString UIDevice::iAMacaddress() const
{
    const QByteArray address = DeviceInfo::hardwareAddress(DeviceInfo::current());
    // Anything but exactly six bytes counts as no address. The warning names the interface, or
    // "any" when none is set, and the result is null.
    if (address.size() != 6) {
        const QString interface = DeviceInfo::current().macInterface;
        Console::warning(lcKit,
            QStringLiteral("Error: if_nametoindex error (interface %1)")
                .arg(interface.isEmpty() ? QStringLiteral("any") : interface));
        return {};
    }
    // Example: the bytes 0a 1b 2c 3d 4e 5f give "0A:1B:2C:3D:4E:5F".
    return QString::fromLatin1(address.toHex(':').toUpper());
}

QString UIDevice::uniqueGlobalDeviceIdentifierMacAddress() const
{
    // With no address the text is empty, and the digest of an empty text is null.
    return StringMD5::stringFromMD5(iAMacaddress());
}

QString UIDevice::uniqueDeviceIdentifierMacAddress() const
{
    const QString address = iAMacaddress();
    if (address.isEmpty())
        return {};
    // The bundle identifier is appended before hashing, so apps with different bundle identifiers
    // get different digests on the same device.
    return StringMD5::stringFromMD5(address + Bundle::bundleIdentifier());
}

QString UIDevice::uniqueDeviceIdentifier() const
{
    // Looking and creating are one step, so that two threads asking at once
    // cannot store two different identifiers.
    static std::mutex creating;
    std::lock_guard lock(creating);
    const QString stored = UUID();
    // When the store fails this returns null, so a later call tries to create an identifier again.
    return stored.isEmpty() ? createUUID() : stored;
}

QString UIDevice::UUID(QString *error) const
{
    const QString stored = Keychain::password(Bundle::bundleIdentifier(), uuidAccount);
    if (stored.isNull() && error)
        *error = QStringLiteral("The item could not be found in the keychain.");
    return stored;
}

QString UIDevice::createUUID(QString *error) const
{
    // Id128 gives the 32 hexadecimal digits without braces or hyphens.
    const QString uuid = QUuid::createUuid().toString(QUuid::Id128).toLower();
    if (!Keychain::setPassword(Bundle::bundleIdentifier(), uuidAccount, uuid)) {
        if (error)
            *error = QStringLiteral("The item could not be stored in the keychain.");
        return {};
    }
    return uuid;
}

QString UIDevice::platform() const
{
    PlatformCache &cache = platformCache();
    std::lock_guard lock(cache.mutex);
    if (cache.machine.isEmpty()) {
        // The system gives at most 128 bytes of ASCII.
        QString machine = DeviceInfo::current().machine.left(128);
        // An empty name caches "Unknown", so the facts are read only once until the cache is
        // reset.
        cache.machine = machine.isEmpty() ? QStringLiteral("Unknown") : machine;
    }
    return cache.machine;
}

QString UIDevice::platformString() const
{
    static const QHash<QString, QString> models = {
        { QStringLiteral("iPhone1,1"), QStringLiteral("iPhone 1G") },
        { QStringLiteral("iPhone1,2"), QStringLiteral("iPhone 3G") },
        { QStringLiteral("iPhone2,1"), QStringLiteral("iPhone 3GS") },
        { QStringLiteral("iPhone3,1"), QStringLiteral("iPhone 4") },
        { QStringLiteral("iPhone4,1"), QStringLiteral("iPhone 4S") },
        { QStringLiteral("iPhone5,2"), QStringLiteral("iPhone 5") },
        { QStringLiteral("iPhone10,1"), QStringLiteral("iPhone 8") },
        { QStringLiteral("iPhone10,4"), QStringLiteral("iPhone 8") },
        { QStringLiteral("iPhone10,2"), QStringLiteral("iPhone 8P") },
        { QStringLiteral("iPhone10,5"), QStringLiteral("iPhone 8P") },
        { QStringLiteral("iPhone10,3"), QStringLiteral("iPhone X") },
        { QStringLiteral("iPhone10,6"), QStringLiteral("iPhone X") },
        { QStringLiteral("iPod1,1"), QStringLiteral("iPod touch 1G") },
        { QStringLiteral("iPod2,1"), QStringLiteral("iPod touch 2G") },
        { QStringLiteral("iPod3,1"), QStringLiteral("iPod touch 3G") },
        { QStringLiteral("iPad1,1"), QStringLiteral("iPad 1G") },
        { QStringLiteral("iPad2,1"), QStringLiteral("iPad 2") },
        { QStringLiteral("iPad3,3"), QStringLiteral("iPad 3") },
    };
    const QString machine = platform();
    // Machine names not in the table come back unchanged.
    return models.value(machine, machine);
}

int UIDevice::getCurrentScreenType()
{
    const DeviceFacts facts = DeviceInfo::current();
    // Every idiom other than phone is type 0, as is any phone height not listed below.
    if (facts.idiom != DeviceFacts::Idiom::Phone)
        return 0;
    switch (facts.nativeScreenHeight) {
    case 1136:
        return 1;
    case 1334:
        return 2;
    case 1920:
    case 2208:
        return 3;
    case 2436:
        return 4;
    case 2688:
        return 5;
    case 1792:
        return 6;
    default:
        return 0;
    }
}

bool UIDevice::isIPhoneXFamily()
{
    const int type = getCurrentScreenType();
    return type >= 4 && type <= 6;
}

double UIDevice::getFontSizeForCurrentScreenType()
{
    // The size is 21 only for type 4 and 17 for every other type.
    return getCurrentScreenType() == 4 ? 21 : 17;
}

double UIDevice::getIncreasedFontSizeFromSize(double size, double percent)
{
    const int type = getCurrentScreenType();
    // Example: size 17 and percent 10 give 17 + 1.7 = 18.7 on types 3 to 6; every other type keeps
    // 17.
    if (type >= 3 && type <= 6)
        return size + size * percent / 100;
    return size;
}
