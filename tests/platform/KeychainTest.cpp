#include "AtomicFile.h"
#include "Keychain.h"
#include "PrivateBus.h"
#include "TestSandbox.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <sys/stat.h>

class KeychainTest : public TestSandbox
{
};

TEST_F(KeychainTest, StoresReplacesAndRemovesByServiceAndAccount)
{
    EXPECT_TRUE(Keychain::password(QStringLiteral("app"), QStringLiteral("uuid")).isNull());

    ASSERT_TRUE(Keychain::setPassword(QStringLiteral("app"), QStringLiteral("uuid"), QStringLiteral("one")));
    ASSERT_TRUE(
        Keychain::setPassword(QStringLiteral("other"), QStringLiteral("uuid"), QStringLiteral("two")));
    EXPECT_EQ(Keychain::password(QStringLiteral("app"), QStringLiteral("uuid")), QStringLiteral("one"));
    EXPECT_EQ(Keychain::password(QStringLiteral("other"), QStringLiteral("uuid")), QStringLiteral("two"));
    EXPECT_TRUE(Keychain::password(QStringLiteral("app"), QStringLiteral("mail")).isNull());

    ASSERT_TRUE(
        Keychain::setPassword(QStringLiteral("app"), QStringLiteral("uuid"), QStringLiteral("three")));
    EXPECT_EQ(Keychain::password(QStringLiteral("app"), QStringLiteral("uuid")), QStringLiteral("three"));

    EXPECT_TRUE(Keychain::removePassword(QStringLiteral("app"), QStringLiteral("uuid")));
    EXPECT_TRUE(Keychain::password(QStringLiteral("app"), QStringLiteral("uuid")).isNull());
    EXPECT_EQ(Keychain::password(QStringLiteral("other"), QStringLiteral("uuid")), QStringLiteral("two"));
    EXPECT_TRUE(Keychain::removePassword(QStringLiteral("app"), QStringLiteral("uuid")));
}

TEST_F(KeychainTest, FileIsOwnerOnly)
{
    ASSERT_TRUE(
        Keychain::setPassword(QStringLiteral("app"), QStringLiteral("uuid"), QStringLiteral("secret")));
    struct stat info;
    ASSERT_EQ(stat(QFile::encodeName(Keychain::path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(KeychainTest, DamagedFileReadsAsEmptyAndIsRewritten)
{
    QFile file(Keychain::path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{not json");
    file.close();

    ConsoleCapture console;
    EXPECT_TRUE(Keychain::password(QStringLiteral("app"), QStringLiteral("uuid")).isNull());
    ASSERT_TRUE(Keychain::setPassword(QStringLiteral("app"), QStringLiteral("uuid"), QStringLiteral("x")));
    EXPECT_EQ(Keychain::password(QStringLiteral("app"), QStringLiteral("uuid")), QStringLiteral("x"));

    // The damaged store was kept beside before the write replaced it.
    QFile kept(Keychain::path() + QStringLiteral(".damaged"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{not json"));
    EXPECT_TRUE(console.contains(QStringLiteral("Damaged file ") + Keychain::path()));
}

namespace {

// Runs this test program again with only `test`, its session bus at
// `address` (the test program drops the desktop's own at start).
QString runInside(const char *test, const QString &address, const QString &mode, int *exitCode)
{
    QProcess inside;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PINLORE_TEST_KEYRING_BUS"), address);
    environment.insert(QStringLiteral("PINLORE_TEST_KEYRING_MODE"), mode);
    inside.setProcessEnvironment(environment);
    inside.setProcessChannelMode(QProcess::MergedChannels);
    inside.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=KeychainTest.") + QLatin1String(test) });
    inside.waitForFinished(120000);
    *exitCode = inside.exitStatus() == QProcess::NormalExit ? inside.exitCode() : -1;
    return QString::fromLocal8Bit(inside.readAll());
}

bool waitForService(QDBusConnection bus, const QString &service)
{
    if (bus.interface()->isServiceRegistered(service).value())
        return true;
    QDBusServiceWatcher watcher(service, bus, QDBusServiceWatcher::WatchForRegistration);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    // Registered between the first look and the watcher.
    if (bus.interface()->isServiceRegistered(service).value())
        return true;
    loop.exec();
    return bus.interface()->isServiceRegistered(service).value();
}

} // namespace

// With a keyring on the session bus the secret lives there, and an item of
// the file from before moves into it once; with none, the file is the store.
TEST_F(KeychainTest, KeyringHoldsSecretsElseTheFileDoes)
{
    const QString service = QStringLiteral("ParseSession");
    const QString account = QStringLiteral("app-id");
    const QByteArray address = qgetenv("PINLORE_TEST_KEYRING_BUS");
    if (!address.isEmpty()) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        const bool keyring = qgetenv("PINLORE_TEST_KEYRING_MODE") == "keyring";
        // A token from before, in the file.
        ASSERT_TRUE(AtomicFile::write(Keychain::path(), R"({"ParseSession":{"app-id":"token-1"}})"));
        EXPECT_EQ(Keychain::password(service, account), QStringLiteral("token-1"));
        EXPECT_EQ(QFile::exists(Keychain::path()), !keyring) << "the file keeps the token only without a keyring";
        EXPECT_EQ(Keychain::password(service, account), QStringLiteral("token-1"));

        ASSERT_TRUE(Keychain::setPassword(service, account, QStringLiteral("token-2")));
        EXPECT_EQ(QFile::exists(Keychain::path()), !keyring);
        EXPECT_EQ(Keychain::password(service, account), QStringLiteral("token-2"));
        ASSERT_TRUE(Keychain::removePassword(service, account));
        EXPECT_TRUE(Keychain::password(service, account).isNull());
        return;
    }

    if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
        GTEST_SKIP() << "gnome-keyring-daemon is missing (scripts/setup.sh installs it)";
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << bus.error().toStdString();

    int exitCode = 0;
    QString output = runInside("KeyringHoldsSecretsElseTheFileDoes", bus.address(), QStringLiteral("none"), &exitCode);
    EXPECT_EQ(exitCode, 0) << "without a keyring:\n" << output.toStdString();

    // A keyring of the test's own on that bus, its files in the sandbox,
    // created and unlocked with a test password.
    QProcess keyring;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.insert(QStringLiteral("HOME"), root());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root() + QStringLiteral("/share"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root());
    keyring.setProcessEnvironment(environment);
    keyring.start(QStringLiteral("gnome-keyring-daemon"),
        { QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets") });
    ASSERT_TRUE(keyring.waitForStarted()) << keyring.errorString().toStdString();
    keyring.write("test-password");
    keyring.closeWriteChannel();
    const bool running = waitForService(bus.connect(QStringLiteral("keychain-test")), QStringLiteral("org.freedesktop.secrets"));
    if (running) {
        output = runInside("KeyringHoldsSecretsElseTheFileDoes", bus.address(), QStringLiteral("keyring"), &exitCode);
        EXPECT_EQ(exitCode, 0) << "with a keyring:\n" << output.toStdString();
    }
    keyring.terminate();
    keyring.waitForFinished(5000);
    if (!running)
        GTEST_SKIP() << "gnome-keyring-daemon did not come up on the test's bus: "
                     << keyring.readAllStandardError().toStdString();
}
