/*
 * Tests AppConfig's lookup of a ConfigKey: the environment variable name built from the key, and
 * the order in which an override, the environment, the config file and the key's default decide
 * the value.
 */
#include "TestSandbox.h"

#include "AppConfig.h"
#include "Sandbox.h"

#include <QFile>

namespace {

// Each key gives a section, a name and a default; the hyphen in "time-out" checks that it becomes
// an underscore in the variable name.
const ConfigKey kPlain { "test", "base_url", "https://example.invalid/" };
const ConfigKey kNumber { "test", "time-out", "10" };

class AppConfigTest : public TestSandbox
{
protected:
    void TearDown() override
    {
        // Set in one test, the variable would leak into later tests in this process.
        qunsetenv("PINLORE_TEST_BASE_URL");
        TestSandbox::TearDown();
    }

    void writeConf(const QByteArray &text)
    {
        QFile file(AppConfig::filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        // The file is read again after being written, so the values below come from the new text.
        AppConfig::shared().reload();
    }
};

} // namespace

TEST_F(AppConfigTest, EnvironmentNameIsUpperCaseWithUnderscores)
{
    EXPECT_EQ(kPlain.environmentName(), QStringLiteral("PINLORE_TEST_BASE_URL"));
    EXPECT_EQ(kNumber.environmentName(), QStringLiteral("PINLORE_TEST_TIME_OUT"));
}

TEST_F(AppConfigTest, OverrideBeatsEnvironmentBeatsFileBeatsDefault)
{
    AppConfig &config = AppConfig::shared();
    EXPECT_EQ(config.value(kPlain), QStringLiteral("https://example.invalid/"));
    EXPECT_EQ(config.intValue(kNumber), 10);

    writeConf("[test]\nbase_url=https://from-file.invalid/\ntime-out=25\n");
    EXPECT_EQ(config.value(kPlain), QStringLiteral("https://from-file.invalid/"));
    EXPECT_EQ(config.intValue(kNumber), 25);

    qputenv("PINLORE_TEST_BASE_URL", "https://from-env.invalid/");
    EXPECT_EQ(config.value(kPlain), QStringLiteral("https://from-env.invalid/"));

    config.setOverride(kPlain, QStringLiteral("https://override.invalid/"));
    EXPECT_EQ(config.value(kPlain), QStringLiteral("https://override.invalid/"));
    // The environment variable is still set, so clearing the overrides falls back to it and not to
    // the file.
    config.clearOverrides();
    EXPECT_EQ(config.value(kPlain), QStringLiteral("https://from-env.invalid/"));
}
