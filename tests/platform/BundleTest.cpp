/*
 * Tests Bundle's package values and resource lookups, first against the shipped resource folder
 * and then against small packages written into the sandbox. makePackage writes an Info.plist from
 * the given map, an empty settings root and an empty country list, then points Sandbox's resource
 * folder at the new package. TearDown puts back the folder captured when the fixture was built, so
 * the shipped package is current again for later tests.
 */
#include "TestSandbox.h"

#include "Bundle.h"
#include "PropertyList.h"
#include "Sandbox.h"

#include <QDir>

class BundleTest : public TestSandbox
{
protected:
    void TearDown() override
    {
        Sandbox::setResources(m_shipped);
        TestSandbox::TearDown();
    }

    // A package of our own, so that the values are known.
    QString makePackage(const QVariantMap &info, const QString &name = QStringLiteral("Package"))
    {
        const QString folder = root() + QLatin1Char('/') + name;
        EXPECT_TRUE(QDir().mkpath(folder + "/Settings.bundle"));
        EXPECT_TRUE(PropertyList::writeBinary(folder + "/Info.plist", info));
        EXPECT_TRUE(PropertyList::writeBinary(folder + "/Settings.bundle/Root.plist", QVariantMap {}));
        EXPECT_TRUE(PropertyList::writeBinary(folder + "/countrylist.plist", QVariantList {}));
        Sandbox::setResources(folder);
        return folder;
    }

    // Captured when the fixture is constructed, before any makePackage call has moved the resource
    // folder.
    const QString m_shipped = Sandbox::resources();
};

TEST_F(BundleTest, ShippedPackageInfo)
{
    EXPECT_FALSE(Bundle::bundleIdentifier().isEmpty());
    EXPECT_FALSE(Bundle::bundleVersion().isEmpty());
    // No store id is shipped: a made-up one would link a page that does
    // not exist (an installation sets its own).
    EXPECT_TRUE(Bundle::appstoreApplicationID().isEmpty());
    // The diagnostic log is off in the shipped package.
    EXPECT_FALSE(Bundle::loggingEnabled());
    EXPECT_FALSE(Bundle::pathForResource("countrylist", "plist").isEmpty());
    EXPECT_FALSE(Bundle::pathForResource("Settings.bundle/Root", "plist").isEmpty());
}

TEST_F(BundleTest, InfoValuesFollowTheResourceFolder)
{
    // ZRLogging set to true turns the diagnostic log on, while the store id stays empty because
    // this Info.plist has none.
    makePackage(
        { { "CFBundleIdentifier", "test.bundle" }, { "CFBundleVersion", "77" }, { "ZRLogging", true } });
    EXPECT_EQ(Bundle::bundleIdentifier(), "test.bundle");
    EXPECT_EQ(Bundle::bundleVersion(), "77");
    EXPECT_TRUE(Bundle::loggingEnabled());
    EXPECT_TRUE(Bundle::appstoreApplicationID().isEmpty());
    EXPECT_FALSE(Bundle::infoValue("Missing").isValid());

    // The second package replaces the first as the resource folder, and its Info.plist has no
    // ZRLogging key, so logging reads as off.
    makePackage({ { "CFBundleIdentifier", "other" } }, "Other");
    EXPECT_EQ(Bundle::bundleIdentifier(), "other");
    EXPECT_FALSE(Bundle::loggingEnabled());
}

TEST_F(BundleTest, ResourcePaths)
{
    const QString folder = makePackage({});
    EXPECT_EQ(Bundle::pathForResource("countrylist", "plist"), folder + "/countrylist.plist");
    // The extension may be passed separately or left inside the name; both give the same path.
    EXPECT_EQ(Bundle::pathForResource("countrylist.plist"), folder + "/countrylist.plist");
    EXPECT_EQ(Bundle::pathForResource("Settings", "bundle"), folder + "/Settings.bundle");
    EXPECT_EQ(
        Bundle::pathForResource("Settings.bundle/Root", "plist"), folder + "/Settings.bundle/Root.plist");
    // An unknown name gives a null string rather than just an empty one, so callers can test for
    // "not found" with isNull.
    EXPECT_TRUE(Bundle::pathForResource("nothing", "plist").isNull());
    EXPECT_TRUE(Bundle::pathForResource("", "plist").isNull());
    // Nothing outside the package, even when the file exists.
    EXPECT_TRUE(Bundle::pathForResource("../Package/Info", "plist").isNull());
    EXPECT_TRUE(Bundle::pathForResource(folder + "/Info", "plist").isNull());
}
