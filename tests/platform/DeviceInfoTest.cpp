/*
 * Tests DeviceInfo's facts about the machine. Facts injected with setCurrent stay current until
 * SingletonRegistry::resetAll, and system facts follow uname, the locale environment and a region
 * variable. hardwareAddress gives either a six-byte interface address or nothing. Locale and
 * region cases set the environment through ScopedEnvironment and read DeviceInfo::system afresh
 * for each case. The address test reads /sys/class/net directly, so its expectations don't come
 * from the code under test.
 */
#include "DeviceInfo.h"
#include "SingletonRegistry.h"
#include "TestSandbox.h"

#include <QDir>
#include <QFile>

#include <sys/utsname.h>

class DeviceInfoTest : public TestSandbox
{
};

TEST_F(DeviceInfoTest, InjectedFactsAreCurrentUntilReset)
{
    DeviceFacts facts;
    facts.preferredLanguages = { QStringLiteral("de-CH"), QStringLiteral("fr-CH") };
    facts.countryCode = QStringLiteral("CH");
    facts.nativeScreenHeight = 1334;
    facts.machine = QStringLiteral("iPhone5,2");
    DeviceInfo::setCurrent(facts);

    const DeviceFacts current = DeviceInfo::current();
    EXPECT_EQ(current.preferredLanguages, facts.preferredLanguages);
    EXPECT_EQ(current.countryCode, QStringLiteral("CH"));
    EXPECT_EQ(current.nativeScreenHeight, 1334);
    EXPECT_EQ(current.machine, QStringLiteral("iPhone5,2"));

    // After a reset the machine's own facts are back.
    SingletonRegistry::resetAll();
    struct utsname name;
    ASSERT_EQ(uname(&name), 0);
    // After the reset, the machine name matches uname's machine field again, so the injected
    // "iPhone5,2" is gone.
    EXPECT_EQ(DeviceInfo::current().machine, QString::fromLatin1(name.machine));
}

TEST_F(DeviceInfoTest, SystemFactsAreWellFormed)
{
    const DeviceFacts facts = DeviceInfo::system();
    // Codes are upper case, and a name is present exactly when a code is.
    EXPECT_EQ(facts.countryCode, facts.countryCode.toUpper());
    EXPECT_EQ(facts.countryCode.isEmpty(), facts.countryName.isEmpty());
    for (const QString &tag : facts.preferredLanguages) {
        // Tags use '-' rather than the POSIX '_' separator, and the bare "C" locale never appears
        // as a language.
        EXPECT_FALSE(tag.contains(QLatin1Char('_'))) << tag.toStdString();
        EXPECT_NE(tag, QStringLiteral("C"));
    }
    // A desktop is no phone, and stands at system version 13.
    EXPECT_EQ(facts.systemVersion, QStringLiteral("13.0"));
    EXPECT_EQ(facts.idiom, DeviceFacts::Idiom::Other);
    struct utsname name;
    ASSERT_EQ(uname(&name), 0);
    EXPECT_EQ(facts.machine, QString::fromLatin1(name.machine));
}

TEST_F(DeviceInfoTest, HardwareAddressOfFixedOrNamedInterface)
{
    DeviceFacts facts;
    facts.macAddress = QByteArray::fromHex("a1b2c3d4e5f6");
    EXPECT_EQ(DeviceInfo::hardwareAddress(facts), QByteArray::fromHex("a1b2c3d4e5f6"));

    facts.macAddress = QByteArray::fromHex("a1b2c3");
    // A fixed address is used only at six bytes; three bytes give an empty result rather than a
    // short address.
    EXPECT_TRUE(DeviceInfo::hardwareAddress(facts).isEmpty());

    // The loopback's all-zero address and an unknown interface give none.
    facts.macAddress.clear();
    facts.macInterface = QStringLiteral("lo");
    EXPECT_TRUE(DeviceInfo::hardwareAddress(facts).isEmpty());
    facts.macInterface = QStringLiteral("no-such-if0");
    EXPECT_TRUE(DeviceInfo::hardwareAddress(facts).isEmpty());

    // The kernel's own list of interfaces and addresses, read apart from
    // the code under test: a named interface gives its address, and without
    // a name the answer is the address of one of the usable interfaces, or
    // none when there is no such interface.
    facts.macInterface.clear();
    const QByteArray chosen = DeviceInfo::hardwareAddress(facts);
    QList<QByteArray> usable;
    const QDir sysfs(QStringLiteral("/sys/class/net"));
    // Skipped where sysfs is absent, since the expected addresses can't be read independently
    // here.
    if (!sysfs.exists())
        GTEST_SKIP() << "no /sys/class/net to compare with";
    for (const QString &name : sysfs.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(sysfs.filePath(name + QStringLiteral("/address")));
        if (name == QStringLiteral("lo") || !file.open(QIODevice::ReadOnly))
            continue;
        // sysfs gives text such as "a1:b2:c3:d4:e5:f6"; dropping the colons and decoding the hex
        // yields the six bytes that hardwareAddress should return.
        const QByteArray address = QByteArray::fromHex(file.readAll().trimmed().replace(':', ""));
        // An address that isn't six bytes long, or whose bytes are all zero, marks an interface as
        // unusable, matching the loopback case above.
        if (address.size() != 6 || address == QByteArray(6, '\0'))
            continue;
        usable.append(address);
        DeviceFacts named;
        named.macInterface = name;
        EXPECT_EQ(DeviceInfo::hardwareAddress(named), address) << name.toStdString();
    }
    // With no usable interface the unnamed lookup must give nothing; otherwise any usable
    // interface's address is accepted, since which one gets picked is left open.
    if (usable.isEmpty())
        EXPECT_TRUE(chosen.isEmpty());
    else
        EXPECT_TRUE(usable.contains(chosen)) << chosen.toHex().toStdString();
}

TEST_F(DeviceInfoTest, CountryFromTheLocaleEnvironment)
{
    struct Case
    {
        const char *locale;
        const char *code;
        const char *name;
    };
    // A country comes only from the territory part of the locale name, with the name in that
    // locale's language, e.g. "Schweiz" for de_CH. "C", "C.UTF-8", "POSIX" and a bare language
    // like "de" give neither a code nor a name.
    const Case cases[] = {
        { "de_CH.UTF-8", "CH", "Schweiz" },
        { "sv_SE.UTF-8@euro", "SE", "Sverige" },
        { "en_GB", "GB", "United Kingdom" },
        { "C", "", "" },
        { "C.UTF-8", "", "" },
        { "POSIX", "", "" },
        { "de", "", "" },
    };
    for (const Case &c : cases) {
        // Set for this pass only, and restored when the loop body ends.
        const ScopedEnvironment locale("LC_ALL", c.locale);
        const DeviceFacts facts = DeviceInfo::system();
        EXPECT_EQ(facts.countryCode, QString::fromLatin1(c.code)) << c.locale;
        EXPECT_EQ(facts.countryName, QString::fromUtf8(c.name)) << c.locale;
    }
}

// The region setting stands in for the phone's region: it wins over the
// locale, and a value that names no country leaves the locale to decide.
TEST_F(DeviceInfoTest, RegionSettingWinsOverTheLocaleTerritory)
{
    struct Case
    {
        const char *locale;
        const char *setting;
        const char *country;
    };
    // Traced cases: " ch " is trimmed and upper-cased to CH, and "de" becomes DE. "Germany", "XX"
    // and the three-letter "DEU" name no country, so de_AT still gives AT and C.UTF-8 gives
    // nothing.
    const Case cases[] = {
        { "C.UTF-8", "", "" },
        { "POSIX", "", "" },
        { "C.UTF-8", "de", "DE" },
        { "C.UTF-8", " ch ", "CH" },
        { "en_US.UTF-8", "SE", "SE" },
        { "de_AT.UTF-8", "", "AT" },
        { "de_AT.UTF-8", "Germany", "AT" },
        { "de_AT.UTF-8", "XX", "AT" },
        { "C.UTF-8", "DEU", "" },
    };
    // Cleared for the whole test, since either variable could outrank LANG and hide the locale
    // each case sets.
    ScopedEnvironment clearAll("LC_ALL", nullptr);
    ScopedEnvironment clearMessages("LC_MESSAGES", nullptr);
    for (const Case &c : cases) {
        ScopedEnvironment lang("LANG", c.locale);
        ScopedEnvironment region("PINLORE_REGION_COUNTRY", c.setting);
        const DeviceFacts facts = DeviceInfo::system();
        EXPECT_EQ(facts.countryCode, QString::fromLatin1(c.country)) << c.locale << " / " << c.setting;
        // The name must follow the code in every case, including those where the setting rather
        // than the locale decides.
        EXPECT_EQ(facts.countryName.isEmpty(), facts.countryCode.isEmpty()) << c.setting;
    }
}
