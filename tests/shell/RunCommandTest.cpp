#include "TestSandbox.h"

#include "AppProgram.h"
#include "DatabaseDAO.h"
#include "LoopbackServer.h"
#include "PropertyList.h"
#include "RulesStore.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

// The real program against the loopback services, as the run command starts
// it: a stored user in a country of the whole suite reaches its tabs with
// the 2023 rule book and its pictures from the server.
class RunCommandTest : public TestSandbox
{
protected:
    static QString findStore(const QString &documents)
    {
        QDirIterator it(
            documents, { "QuarnSuite_0_*_2023.sqlite" }, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }
};

TEST_F(RunCommandTest, StoredUserReachesTheTabsWithTheRuleBookAndPicturesFromTheServer)
{
    const QString program = appProgramPath();
    // The test program's build depends on the app's, so a missing app is a fault.
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << "program not built at " << program.toStdString();
    LoopbackServer server;
    ASSERT_TRUE(server.start());

    const QString home = root() + "/home";
    ASSERT_TRUE(QDir().mkpath(home + "/Library/Preferences"));
    ASSERT_TRUE(PropertyList::writeBinary(
        home + "/Library/Preferences/defaults.plist", QVariantMap { { "UserEmailId", "ann@example.org" } }));

    QProcessEnvironment environment = appProgramEnvironment(home, "de_DE.UTF-8");
    environment.insert("PINLORE_HTTP_CA_FILE", LoopbackServer::caFile());
    environment.insert("PINLORE_REMOTE_CONFIG_BASE_URL", server.baseUrl() + "/config/");
    environment.insert("PINLORE_REALTIME_DATABASE_BASE_URL", server.baseUrl() + "/db/");
    environment.insert("PINLORE_FILE_STORE_BASE_URL", server.baseUrl() + "/storage/");
    environment.insert("PINLORE_TRANSLATIONS_BASE_URL", server.baseUrl() + "/translations/");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Addresses arrive as arguments, as the desktop file passes them.
    process.start(program, { "tarnwickgps://open", "Tarnwickgps://open" });
    ASSERT_TRUE(process.waitForStarted(10000));

    // Both archives fetched and unpacked, and the rule book stored.
    QElapsedTimer elapsed;
    elapsed.start();
    auto ready = [&] {
        const QStringList fetched = server.requestedPaths("/storage/files/rules_assets/");
        return fetched.size() == 2 && !QFileInfo::exists(home + "/Library/Caches/retina_images.zip")
            && !QFileInfo::exists(home + "/Library/Caches/normal_images.zip");
    };
    while (!ready() && elapsed.elapsed() < 30000 && process.state() == QProcess::Running)
        QThread::msleep(100);
    QThread::msleep(300);
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(10000));
    const QString output = QString::fromUtf8(process.readAll());
    ASSERT_TRUE(ready()) << output.toStdString();
    EXPECT_EQ(process.exitCode(), 0);

    EXPECT_TRUE(output.contains("Address not handled: Tarnwickgps://open")) << output.toStdString();
    EXPECT_FALSE(output.contains("Address not handled: tarnwickgps://open"));
    EXPECT_FALSE(server.requestedPaths("/config/config.json").isEmpty());
    EXPECT_FALSE(server.requestedPaths("/db/2023/Locations.json").isEmpty());
    EXPECT_TRUE(QFileInfo::exists(home + "/Library/Caches/Pictures/big_048-4L@3x_PORTRAIT.png"));
    // The tabs were built: the rating prompt is told only then.
    EXPECT_TRUE(output.contains("\"service\":\"ratingPrompt\"")) << output.toStdString();
    const QString store = findStore(home + "/Documents");
    ASSERT_FALSE(store.isEmpty());
    DatabaseDAO dao(RulesStore::open(store));
    const auto locations = dao.allLocations();
    ASSERT_TRUE(locations);
    // The four locations of the sample rule book.
    EXPECT_EQ(locations->size(), 4u);
}
