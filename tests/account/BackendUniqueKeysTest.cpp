// The backend keeps the keys of the user's classes unique, and merges the
// doubles earlier versions left before it makes a key: the copy that is
// whole stays, what only a dropped copy held moves over to it, and no round
// is lost. Checked by a script on the test backend's own database, inside
// a transaction that is rolled back.
#include "AccountBackendTest.h"

#include "TestPaths.h"

#include <QProcess>

namespace {

class BackendUniqueKeysTest : public AccountBackendTest
{ };

TEST_F(BackendUniqueKeysTest, DoublesAreMergedIntoTheWholeCopyBeforeTheKeyHolds)
{
    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start("node",
        { TestPaths::sourceDir() + "/tests/account/helpers/unique-keys-merge.js",
            ParseBackend::shared().configPath(), TestPaths::toolsDir() });
    ASSERT_TRUE(check.waitForFinished(120000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
}

} // namespace
