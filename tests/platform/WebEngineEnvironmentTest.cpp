#include "WebEngineEnvironment.h"

#include <gtest/gtest.h>

// The app's process model joins the flags given from outside: none is
// lost, none doubled, and Chromium's one list of features turned off gets
// the app's feature too.
TEST(WebEngineEnvironmentTest, TheProcessModelJoinsTheFlagsGivenFromOutside)
{
    const QByteArray model = "--process-per-site --site-per-process";
    const struct
    {
        QByteArray given;
        QByteArray expected;
    } cases[] = {
        { "", model + " --disable-features=SpareRendererForSitePerProcess" },
        { "--no-sandbox", "--no-sandbox " + model + " --disable-features=SpareRendererForSitePerProcess" },
        { "--site-per-process  --disable-features=WebUSB",
            "--site-per-process --disable-features=WebUSB,SpareRendererForSitePerProcess "
            "--process-per-site" },
        { "--disable-features=SpareRendererForSitePerProcess --process-per-site",
            "--disable-features=SpareRendererForSitePerProcess --process-per-site --site-per-process" },
        { "--disable-features=", "--disable-features=SpareRendererForSitePerProcess " + model },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(WebEngineEnvironment::withProcessModel(c.given), c.expected) << c.given.constData();
        // Given twice, nothing changes the second time.
        EXPECT_EQ(WebEngineEnvironment::withProcessModel(c.expected), c.expected) << c.given.constData();
    }
}
