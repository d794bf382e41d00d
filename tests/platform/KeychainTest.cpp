#include "AtomicFile.h"
#include "Keychain.h"
#include "NotificationCenter.h"
#include "PrivateBus.h"
#include "PrivateKeyring.h"
#include "TestSandbox.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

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

} // namespace

// With a keyring on the session bus the secret lives there, and an item of
// the file from before moves into it once; with none, the file is the store.
// A locked keyring is left for the file with a warning, without a prompt;
// an item the file got meanwhile is newer than the keyring's and wins.
TEST_F(KeychainTest, KeyringHoldsSecretsElseTheFileDoes)
{
    const QString service = QStringLiteral("ParseSession");
    const QString account = QStringLiteral("app-id");
    const QByteArray address = qgetenv("PINLORE_TEST_KEYRING_BUS");
    if (!address.isEmpty()) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        const QByteArray mode = qgetenv("PINLORE_TEST_KEYRING_MODE");
        ConsoleCapture console;
        if (mode == "newer-in-file") {
            // The keyring holds a token; a later one went to the file while
            // the keyring could not be used.
            ASSERT_TRUE(Keychain::setPassword(service, account, QStringLiteral("token-old")));
            ASSERT_FALSE(QFile::exists(Keychain::path()));
            ASSERT_TRUE(AtomicFile::write(Keychain::path(), R"({"ParseSession":{"app-id":"token-new"}})"));
            EXPECT_EQ(Keychain::password(service, account), QStringLiteral("token-new"));
            EXPECT_FALSE(QFile::exists(Keychain::path())) << "the newer token moved into the keyring";
            EXPECT_EQ(Keychain::password(service, account), QStringLiteral("token-new"));
            ASSERT_TRUE(Keychain::removePassword(service, account));
            return;
        }
        const bool keyring = mode == "keyring";
        int lockedNews = 0;
        int observer = 0;
        NotificationCenter::defaultCenter().addObserver(
            &observer, Keychain::kLockedNotification, [&lockedNews](const Notification &) { ++lockedNews; });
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
        if (mode == "locked") {
            // Said once, with the reason; no prompt was waited for.
            EXPECT_EQ(console.lines().filter(QStringLiteral("the keyring is locked")).size(), 1)
                << console.lines().join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(console.lines().filter(QStringLiteral("did not answer")).isEmpty());
        }
        // The app hears of a locked keyring once, so that it can tell the
        // user; of nothing else.
        EXPECT_EQ(lockedNews, mode == "locked" ? 1 : 0);
        EXPECT_EQ(Keychain::foundLocked(), mode == "locked");
        NotificationCenter::defaultCenter().removeObserver(&observer);
        return;
    }

    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << bus.error().toStdString();
    int exitCode = 0;
    QString output = runInside("KeyringHoldsSecretsElseTheFileDoes", bus.address(), QStringLiteral("none"), &exitCode);
    EXPECT_EQ(exitCode, 0) << "without a keyring:\n" << output.toStdString();

    // A keyring of the test's own, its files in the sandbox.
    PrivateKeyring keyring(root());
    if (!keyring.isRunning())
        GTEST_SKIP() << keyring.error().toStdString();
    for (const char *mode : { "keyring", "newer-in-file", "locked" }) {
        if (QLatin1String(mode) == QLatin1String("locked")) {
            ASSERT_TRUE(keyring.lock()) << keyring.error().toStdString();
        }
        output = runInside("KeyringHoldsSecretsElseTheFileDoes", keyring.busAddress(), QLatin1String(mode), &exitCode);
        EXPECT_EQ(exitCode, 0) << mode << ":\n" << output.toStdString();
    }
}
