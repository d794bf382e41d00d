#include "Keychain.h"
#include "TestSandbox.h"

#include <QFile>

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
