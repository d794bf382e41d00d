/*
 * Checks how UIDevice derives names and identifiers from the injected DeviceInfo facts and from a
 * temporary package set up by PackageFixture. It covers MD5 hex digests of text, identifiers from
 * the hardware address with and without the bundle identifier, and a random identifier kept in the
 * keychain. It also covers model names from the machine string, and screen types and font sizes
 * from native screen height and idiom. Tests change facts through DeviceInfo::setCurrent before
 * asking UIDevice, since every answer here depends on them.
 */
#include "UIDevice.h"
#include "DeviceInfo.h"
#include "Keychain.h"
#include "PackageFixture.h"
#include "SingletonRegistry.h"
#include "StringMD5.h"

#include <QDir>
#include <QRegularExpression>

class UIDeviceTest : public PackageFixture
{
protected:
    // Replaces only height and idiom in the current facts, so the other injected values stay as
    // they were.
    void setDevice(int height, DeviceFacts::Idiom idiom)
    {
        DeviceFacts facts = DeviceInfo::current();
        facts.nativeScreenHeight = height;
        facts.idiom = idiom;
        DeviceInfo::setCurrent(facts);
    }
};

TEST_F(UIDeviceTest, StringFromMD5)
{
    EXPECT_TRUE(StringMD5::stringFromMD5(QString()).isNull());
    // Both the null and the empty input give a null string, not the digest of zero bytes.
    EXPECT_TRUE(StringMD5::stringFromMD5(QStringLiteral("")).isNull());
    EXPECT_EQ(
        StringMD5::stringFromMD5(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    // UTF-8 bytes, and nothing after a zero character.
    EXPECT_EQ(StringMD5::stringFromMD5(QString::fromUtf8("\xc3\xbc")),
        QStringLiteral("c03410a5204b21cd8229ff754688d743"));
    EXPECT_EQ(StringMD5::stringFromMD5(QStringLiteral("a") + QChar(0) + QStringLiteral("b")),
        QStringLiteral("0cc175b9c0f1b6a831c399e269772661"));
}

TEST_F(UIDeviceTest, IdentifiersFromTheHardwareAddress)
{
    usePackage({ { QStringLiteral("CFBundleIdentifier"), QStringLiteral("test.pinlore") } });
    UIDevice &device = UIDevice::currentDevice();
    // The injected test device has the address 02:00:5E:10:A0:B1.
    EXPECT_EQ(device.iAMacaddress(), QStringLiteral("02:00:5E:10:A0:B1"));
    // MD5 of "02:00:5E:10:A0:B1" and of "02:00:5E:10:A0:B1test.pinlore".
    EXPECT_EQ(
        device.uniqueGlobalDeviceIdentifierMacAddress(), QStringLiteral("0eef5453f2c2cf0a858d5465d76a0e09"));
    EXPECT_EQ(device.uniqueDeviceIdentifierMacAddress(), QStringLiteral("20d1d483a82f577887a82753d363271b"));

    // Without an address there is no identifier, not the digest of nothing.
    DeviceFacts facts = DeviceInfo::current();
    facts.macAddress.clear();
    // With no stored address and an interface name that cannot be resolved, the lookup fails and
    // logs the if_nametoindex error checked below.
    facts.macInterface = QStringLiteral("no-such-if0");
    DeviceInfo::setCurrent(facts);
    ConsoleCapture console;
    EXPECT_TRUE(device.iAMacaddress().isNull());
    EXPECT_TRUE(device.uniqueGlobalDeviceIdentifierMacAddress().isNull());
    EXPECT_TRUE(device.uniqueDeviceIdentifierMacAddress().isNull());
    EXPECT_TRUE(console.contains(QStringLiteral("Error: if_nametoindex error")));
}

TEST_F(UIDeviceTest, KeychainIdentifier)
{
    usePackage({ { QStringLiteral("CFBundleIdentifier"), QStringLiteral("test.pinlore") } });
    UIDevice &device = UIDevice::currentDevice();
    QString error;
    // Before any identifier is stored, UUID finds nothing in the keychain, returns a null string
    // and fills error.
    EXPECT_TRUE(device.UUID(&error).isNull());
    EXPECT_FALSE(error.isEmpty());

    // The first call creates a 32-digit lowercase hex identifier and stores it under the bundle
    // identifier with the account uuid. Later calls and UUID return that stored value.
    const QString created = device.uniqueDeviceIdentifier();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(created).hasMatch())
        << created.toStdString();
    EXPECT_EQ(Keychain::password(QStringLiteral("test.pinlore"), QStringLiteral("uuid")), created);
    EXPECT_EQ(device.UUID(), created);
    EXPECT_EQ(device.uniqueDeviceIdentifier(), created);
    // createUUID makes a fresh value each time, so it differs from the stored one.
    EXPECT_NE(device.createUUID(), created);

    // A store that cannot be written gives none.
    ASSERT_TRUE(QFile::remove(Keychain::path()));
    // A folder in place of the keychain file makes the store unwritable.
    ASSERT_TRUE(QDir().mkpath(Keychain::path()));
    error.clear();
    EXPECT_TRUE(device.createUUID(&error).isNull());
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(UIDeviceTest, MachineAndModelNames)
{
    struct Case
    {
        const char *machine;
        const char *platform;
        const char *model;
    };
    const Case cases[] = {
        { "iPhone1,1", "iPhone1,1", "iPhone 1G" },
        { "iPhone5,2", "iPhone5,2", "iPhone 5" },
        { "iPhone10,4", "iPhone10,4", "iPhone 8" },
        { "iPhone10,5", "iPhone10,5", "iPhone 8P" },
        { "iPhone10,6", "iPhone10,6", "iPhone X" },
        { "iPod3,1", "iPod3,1", "iPod touch 3G" },
        { "iPad3,3", "iPad3,3", "iPad 3" },
        { "x86_64", "x86_64", "x86_64" },
        { "", "Unknown", "Unknown" },
    };
    for (const Case &c : cases) {
        // Reset singletons so the next currentDevice reads the new machine fact instead of a
        // cached one.
        SingletonRegistry::resetAll();
        DeviceFacts facts;
        facts.machine = QString::fromLatin1(c.machine);
        DeviceInfo::setCurrent(facts);
        EXPECT_EQ(UIDevice::currentDevice().platform(), QString::fromLatin1(c.platform)) << c.machine;
        EXPECT_EQ(UIDevice::currentDevice().platformString(), QString::fromLatin1(c.model)) << c.machine;
    }

    // Read once and kept for the run.
    DeviceFacts facts;
    facts.machine = QStringLiteral("iPad1,1");
    DeviceInfo::setCurrent(facts);
    // No reset here: the device still answers Unknown from the last case, whose machine was empty,
    // because the machine string is read only once.
    EXPECT_EQ(UIDevice::currentDevice().platform(), QStringLiteral("Unknown"));
}

TEST_F(UIDeviceTest, ScreenTypesAndFontSizes)
{
    using Idiom = DeviceFacts::Idiom;
    struct Case
    {
        int height;
        Idiom idiom;
        int type;
    };
    const Case cases[] = {
        { 1136, Idiom::Phone, 1 },
        { 1334, Idiom::Phone, 2 },
        { 1920, Idiom::Phone, 3 },
        { 2208, Idiom::Phone, 3 },
        { 2436, Idiom::Phone, 4 },
        { 2688, Idiom::Phone, 5 },
        { 1792, Idiom::Phone, 6 },
        { 2532, Idiom::Phone, 0 },
        { 0, Idiom::Phone, 0 },
        { 2436, Idiom::Other, 0 },
    };
    for (const Case &c : cases) {
        setDevice(c.height, c.idiom);
        SCOPED_TRACE(c.height);
        // Heights outside the listed ones, such as 2532 or 0, and any non-phone idiom give type 0.
        EXPECT_EQ(UIDevice::getCurrentScreenType(), c.type);
        EXPECT_EQ(UIDevice::isIPhoneXFamily(), c.type >= 4);
        EXPECT_EQ(UIDevice::getFontSizeForCurrentScreenType(), c.type == 4 ? 21 : 17);
        // The increased size is 22 for types 3 and up and stays 20 otherwise; the font size is 21
        // only for type 4.
        EXPECT_DOUBLE_EQ(UIDevice::getIncreasedFontSizeFromSize(20, 10), c.type >= 3 ? 22 : 20);
    }
}
