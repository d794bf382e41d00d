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
#include <QRegularExpression>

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

    // The program's environment as the run command gives it: the services
    // of the loopback server, a German locale.
    static QProcessEnvironment servicesEnvironment(const QString &home, const LoopbackServer &server)
    {
        QProcessEnvironment environment = appProgramEnvironment(home, "de_DE.UTF-8");
        environment.insert("PINLORE_HTTP_CA_FILE", LoopbackServer::caFile());
        environment.insert("PINLORE_REMOTE_CONFIG_BASE_URL", server.baseUrl() + "/config/");
        environment.insert("PINLORE_REALTIME_DATABASE_BASE_URL", server.baseUrl() + "/db/");
        environment.insert("PINLORE_FILE_STORE_BASE_URL", server.baseUrl() + "/storage/");
        environment.insert("PINLORE_TRANSLATIONS_BASE_URL", server.baseUrl() + "/translations/");
        return environment;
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

    QProcessEnvironment environment = servicesEnvironment(home, server);
    // The service calls are detail, shown with their category switched on.
    environment.insert("QT_LOGGING_RULES", "pinlore.services.debug=true");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Addresses arrive as arguments, as the desktop file passes them.
    process.start(program, { "tarnwickgps://open", "Tarnwickgps://open" });
    ASSERT_TRUE(process.waitForStarted(10000));

    // Both archives fetched and unpacked, their pictures in place, and the
    // tabs built (the rating prompt is told only then). The packaged
    // archives were unpacked at the start already: an archive from the
    // server counts once its date is recorded, which happens only after
    // all its pictures arrived (and before it is deleted).
    QElapsedTimer elapsed;
    elapsed.start();
    QByteArray said;
    auto unpackedFromServer = [&](const QString &archive) {
        const QVariantMap dates = PropertyList::read(home + "/Library/Preferences/defaults.plist")
                                      .toMap()
                                      .value("kFilesDate")
                                      .toMap();
        return dates.value(archive).typeId() == QMetaType::QDateTime
            && QFileInfo::exists(home + "/Library/Caches/Pictures/." + archive.chopped(4) + ".complete")
            && !QFileInfo::exists(home + "/Library/Caches/" + archive);
    };
    auto ready = [&] {
        const QStringList fetched = server.requestedPaths("/storage/files/rules_assets/");
        return fetched.size() == 2 && unpackedFromServer("retina_images.zip")
            && unpackedFromServer("normal_images.zip")
            && QFileInfo::exists(home + "/Library/Caches/Pictures/big_048-4L@3x_PORTRAIT.png")
            && said.contains("\"service\":\"ratingPrompt\"") && !findStore(home + "/Documents").isEmpty();
    };
    while (!ready() && elapsed.elapsed() < 60000 && process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        said += process.readAll();
    }
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(10000));
    said += process.readAll();
    const QString output = QString::fromUtf8(said);
    ASSERT_TRUE(ready()) << output.toStdString();
    EXPECT_EQ(process.exitCode(), 0);

    EXPECT_TRUE(output.contains("pinlore: warning: Address not handled: Tarnwickgps://open"))
        << output.toStdString();
    EXPECT_FALSE(output.contains("Address not handled: tarnwickgps://open"));
    EXPECT_FALSE(server.requestedPaths("/config/config.json").isEmpty());
    EXPECT_FALSE(server.requestedPaths("/db/2023/Locations.json").isEmpty());
    const QString store = findStore(home + "/Documents");
    ASSERT_FALSE(store.isEmpty());
    DatabaseDAO dao(RulesStore::open(store));
    const auto locations = dao.allLocations();
    ASSERT_TRUE(locations);
    // The four locations of the sample rule book.
    EXPECT_EQ(locations->size(), 4u);
}

// A new user's first session: the launch against the services, the welcome
// screen. The console then shows warnings and errors only, and nothing of
// the detail (service calls, analytics, file checks) unless switched on.
TEST_F(RunCommandTest, FirstSessionPrintsOnlyWarningsAndErrors)
{
    const QString program = appProgramPath();
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "program not built at " << program.toStdString();
    LoopbackServer server;
    ASSERT_TRUE(server.start());
    for (const bool detail : { false, true }) {
        SCOPED_TRACE(detail ? "detail switched on" : "default");
        const QString home = root() + (detail ? "/detail" : "/default");
        QProcessEnvironment environment = servicesEnvironment(home, server);
        if (detail)
            environment.insert("QT_LOGGING_RULES", "pinlore.*.debug=true");
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        const qsizetype configAsked = server.requestedPaths("/config/config.json").size();
        const qsizetype translationsAsked = server.requestedPaths("/translations/").size();
        process.start(program, {});
        ASSERT_TRUE(process.waitForStarted(10000));
        // The launch asks for the configuration, shows the welcome screen
        // and, active in its window, checks for new translations (which a
        // new user has no project for: it says so): the whole first session
        // up to the user's first step.
        QElapsedTimer elapsed;
        elapsed.start();
        QByteArray said;
        auto welcomed = [&] {
            return server.requestedPaths("/config/config.json").size() > configAsked
                && (server.requestedPaths("/translations/").size() > translationsAsked
                    || said.contains("Lokalise update error: translation service not set up"));
        };
        while (!welcomed() && elapsed.elapsed() < 45000 && process.state() == QProcess::Running) {
            process.waitForReadyRead(100);
            said += process.readAll();
        }
        EXPECT_TRUE(welcomed()) << said.toStdString();
        process.terminate();
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitCode(), 0);
        said += process.readAll();
        const QStringList lines = QString::fromUtf8(said).split('\n', Qt::SkipEmptyParts);
        static const QRegularExpression warningOrError("^([\\w.-]+: )?(warning|error|fatal): \\S");
        int details = 0;
        for (const QString &line : lines) {
            if (line.contains(": debug: "))
                ++details;
            else
                EXPECT_TRUE(warningOrError.match(line).hasMatch()) << line.toStdString();
        }
        // The detail is there for whoever switches it on.
        EXPECT_EQ(details > 0, detail) << lines.join('\n').toStdString();
    }
}
