#include "TestSandbox.h"

#include "AppProgram.h"
#include "LoopbackServer.h"
#include "PropertyList.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMap>
#include <QProcess>
#include <QTimer>

#include <algorithm>

#include <sys/stat.h>

// The real program, started headless in its own sandbox, then asked to quit
// the way a session ends it (SIGTERM).
class ProgramTest : public TestSandbox
{
};

TEST_F(ProgramTest, StartsHeadlessAndQuitsCleanly)
{
    const QString program = appProgramPath();
    // The test program's build depends on the app's, so a missing app is a fault.
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << "program not built at " << program.toStdString();

    const QString home = root() + "/home";
    QProcessEnvironment environment = appProgramEnvironment(home, "sv_SE.UTF-8");
    // Woken by the folder changing (or the program ending); the bound only
    // turns a hang into a failure.
    const QString dataFolder = home + "/Documents/data";
    const QString settingsFile = dataFolder + "/settings.data";
    ASSERT_TRUE(QDir().mkpath(dataFolder));
    QFileSystemWatcher watcher({ dataFolder });
    QEventLoop loop;
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, [&] {
        if (QFileInfo::exists(settingsFile))
            loop.quit();
    });
    QProcess process;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    process.setProcessEnvironment(environment);
    process.start(program, {});
    ASSERT_TRUE(process.waitForStarted(10000));
    if (!QFileInfo::exists(settingsFile))
        loop.exec();
    ASSERT_TRUE(QFileInfo::exists(settingsFile)) << process.readAllStandardError().toStdString();

    process.terminate();
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);

    const QVariantMap defaults = PropertyList::read(home + "/Library/Preferences/defaults.plist").toMap();
    EXPECT_EQ(defaults.value("AppleLanguages"), QVariant(QVariantList { "sv" }));
    EXPECT_EQ(defaults.value("unit_preference"), QVariant(qint64(1)));
    EXPECT_EQ(defaults.value("previous_unit_preference"), QVariant(qint64(1)));
    EXPECT_TRUE(QFileInfo(home + "/Documents/archive").isDir());
    const QVariantMap archive = PropertyList::read(settingsFile).toMap();
    EXPECT_EQ(archive.value("$archiver"), "NSKeyedArchiver");
    EXPECT_TRUE(archive.value("$top").toMap().contains("211067"));
}

namespace {

// The lines of --quit-after-first-paint by their first word ("first-paint",
// "first-screen"), each as its fields.
QMap<QString, QMap<QString, QString>> paintLines(const QString &output)
{
    QMap<QString, QMap<QString, QString>> lines;
    for (const QString &line : output.split('\n', Qt::SkipEmptyParts)) {
        QStringList words = line.split(' ', Qt::SkipEmptyParts);
        const QString what = words.takeFirst();
        for (const QString &word : words)
            lines[what].insert(word.section('=', 0, 0), word.section('=', 1));
    }
    return lines;
}

} // namespace

// The first window, and the first screen that is not the launch picture,
// paint without the web engine, multimedia or positioning libraries (nor
// the Quick and QML they bring), nor Qt Network, Print Support, PDF or
// OpenGL, nor SQLite, mapped into the process: they come when a screen
// needs them. Also for a returning golfer, whose launch opens the rule
// stores and asks the services: in a rules-only region the rules home
// paints before its store is opened.
TEST_F(ProgramTest, FirstPaintMapsNoOptionalLibrary)
{
    const QString program = appProgramPath();
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    const struct
    {
        const char *lang;
        bool storedUser;
        const char *screen;
    } cases[] = {
        { "de_DE.UTF-8", false, "HomeVC" },
        { "C.UTF-8", false, "HomeVC" },
        { "de_DE.UTF-8", true, "StartViewController" },
        { "en_US.UTF-8", true, "GameTypeViewController" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.lang) + (c.storedUser ? ", stored user" : ", fresh home"));
        const QString home = root() + "/first-paint-" + c.lang + (c.storedUser ? "-user" : "");
        if (c.storedUser) {
            // A home a first start made, with the user written since.
            ASSERT_TRUE(QDir().mkpath(home + "/Library/Preferences"));
            ASSERT_TRUE(PropertyList::writeBinary(home + "/Library/Preferences/defaults.plist",
                QVariantMap { { "UserEmailId", "ann@example.org" } }));
        }
        QProcess process;
        QProcessEnvironment environment = appProgramEnvironment(home, c.lang);
        environment.insert("PINLORE_NETWORK_LEVEL", "1");
        process.setProcessEnvironment(environment);
        process.start(program, { "--quit-after-first-paint" });
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        const auto lines = paintLines(output);
        ASSERT_TRUE(lines.contains("first-paint") && lines.contains("first-screen")) << output.toStdString();
        EXPECT_TRUE(lines["first-paint"].value("monotonic_ns").toLongLong() > 0) << output.toStdString();
        EXPECT_EQ(lines["first-paint"].value("mapped"), "none") << output.toStdString();
        EXPECT_EQ(lines["first-screen"].value("mapped"), "none") << output.toStdString();
        EXPECT_EQ(lines["first-screen"].value("screen"), c.screen) << output.toStdString();
    }
}

// The network stack (libcurl and its TLS libraries) is loaded with the first
// request, after the first paint: a stored user's launch asks the services
// at once, yet the window paints without it, and the request still reaches
// the loopback services afterwards.
TEST_F(ProgramTest, FirstPaintMapsNoNetworkStackAndTheLaunchsRequestFollows)
{
    const QString program = appProgramPath();
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    LoopbackServer server;
    ASSERT_TRUE(server.start());
    // A home with a stored user, one per run: a run that got the remote
    // configuration keeps it and would not ask again.
    auto environmentFor = [&](const QString &home) {
        EXPECT_TRUE(QDir().mkpath(home + "/Library/Preferences"));
        EXPECT_TRUE(PropertyList::writeBinary(home + "/Library/Preferences/defaults.plist",
            QVariantMap { { "UserEmailId", "ann@example.org" } }));
        QProcessEnvironment environment = appProgramEnvironment(home, "de_DE.UTF-8");
        environment.insert("PINLORE_NETWORK_LEVEL", "3");
        environment.insert("PINLORE_HTTP_CA_FILE", LoopbackServer::caFile());
        environment.insert("PINLORE_REMOTE_CONFIG_BASE_URL", server.baseUrl() + "/config/");
        return environment;
    };

    QProcess first;
    first.setProcessEnvironment(environmentFor(root() + "/first-paint"));
    first.start(program, { "--quit-after-first-paint" });
    ASSERT_TRUE(first.waitForFinished(30000));
    const QString output = QString::fromUtf8(first.readAllStandardOutput());
    EXPECT_EQ(paintLines(output)["first-paint"].value("mapped"), "none") << output.toStdString();

    server.reset();
    QProcess process;
    process.setProcessEnvironment(environmentFor(root() + "/whole-start"));
    process.start(program, {});
    ASSERT_TRUE(process.waitForStarted(10000));
    QElapsedTimer elapsed;
    elapsed.start();
    // The bound only turns a hang into a failure.
    while (server.requestedPaths("/config/").isEmpty() && elapsed.elapsed() < 30000
        && process.state() == QProcess::Running)
        process.waitForFinished(100);
    EXPECT_EQ(server.requestedPaths("/config/"), QStringList { "/config/config.json" });
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

// Named pipes planted in the home where the app reads its files: the app
// starts, paints and names each file it skipped, and quits on SIGTERM.
TEST_F(ProgramTest, StartsWithPipesPlantedInTheHomeAndNamesThem)
{
    const QString program = appProgramPath();
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    const QString home = root() + "/planted";
    ASSERT_TRUE(QDir().mkpath(home + "/Library/Preferences"));
    ASSERT_TRUE(QDir().mkpath(home + "/Documents/data"));
    // A stored user, so that the launch goes on to the start screen.
    ASSERT_TRUE(PropertyList::writeBinary(
        home + "/Library/Preferences/defaults.plist", QVariantMap { { "UserEmailId", "ann@example.org" } }));
    const QStringList pipes { home + "/Library/pinlore.conf", home + "/Library/keychain.json",
        home + "/Documents/data/gameArchive.data", home + "/Documents/data/$game$.data" };
    // The favourite players are read first by the synchronisation or the
    // players' screen (the account tests plant a pipe there): here the pipe
    // only has to leave the launch alone.
    const QString players = home + "/Documents/data/favoredPeoples.data";
    for (const QString &pipe : pipes + QStringList { players })
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0) << pipe.toStdString();
    QProcessEnvironment environment = appProgramEnvironment(home, "de_DE.UTF-8");
    environment.insert("PINLORE_NETWORK_LEVEL", "1");
    environment.insert("PINLORE_REGION_COUNTRY", "DE");

    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, {});
    ASSERT_TRUE(process.waitForStarted(10000));
    // Woken by each line on the console; the bound only turns a hang into a
    // failure.
    QString console;
    const auto allNamed = [&] {
        return std::all_of(
            pipes.begin(), pipes.end(), [&](const QString &pipe) { return console.contains(pipe); });
    };
    QElapsedTimer elapsed;
    elapsed.start();
    while (!allNamed() && elapsed.elapsed() < 60000 && process.state() == QProcess::Running) {
        process.waitForReadyRead(1000);
        console += QString::fromUtf8(process.readAllStandardError());
    }
    for (const QString &pipe : pipes)
        EXPECT_TRUE(console.contains("Not read: " + pipe + " is a named pipe")) << pipe.toStdString();
    ASSERT_EQ(process.state(), QProcess::Running) << console.toStdString();
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << console.toStdString();
}
