#include "../../shell/AppProgram.h"

#include "AccountBackendTest.h"

#include "AppState.h"
#include "LoopbackServer.h"
#include "ParseSessionStore.h"
#include "PrivateKeyring.h"
#include "PropertyList.h"
#include "Sandbox.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

// The real program started by a logged-in user on a desktop whose keyring
// serves the Secret Service (gnome-keyring on a bus of the test's own),
// unlocked and locked, with the network reachable: the real backend and the
// loopback services answer at once, while the session is read from the
// keyring.
class KeyringStartTest : public AccountBackendTest
{
protected:
    // A home with the user stored in the defaults and the session in the
    // keychain's file (the app moves it into a keyring it can use).
    QString storedUserHome(const QString &home, const QString &address, const ParseUser &user)
    {
        EXPECT_TRUE(QDir().mkpath(home + QStringLiteral("/Library/Preferences")));
        EXPECT_TRUE(PropertyList::writeBinary(home + QStringLiteral("/Library/Preferences/defaults.plist"),
            QVariantMap { { AppState::kUserEmailId, address } }));
        Sandbox::setRoot(home);
        EXPECT_TRUE(ParseSessionStore::save(ParseBackend::shared().applicationId(), user));
        Sandbox::setRoot(root());
        return home;
    }

    QProcessEnvironment environmentFor(const QString &home, const PrivateKeyring &keyring)
    {
        QProcessEnvironment environment = appProgramEnvironment(home, QStringLiteral("de_DE.UTF-8"));
        const ParseBackend &backend = ParseBackend::shared();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), keyring.busAddress());
        environment.insert(QStringLiteral("PINLORE_NETWORK_LEVEL"), QStringLiteral("3"));
        environment.insert(QStringLiteral("PINLORE_REGION_COUNTRY"), QStringLiteral("DE"));
        environment.insert(QStringLiteral("PINLORE_HTTP_CA_FILE"), LoopbackServer::caFile());
        environment.insert(QStringLiteral("PINLORE_REMOTE_CONFIG_BASE_URL"), m_services.baseUrl() + "/config/");
        environment.insert(QStringLiteral("PINLORE_BACKEND_APPLICATION_ID"), backend.applicationId());
        environment.insert(QStringLiteral("PINLORE_BACKEND_CLIENT_KEY"), backend.clientKey());
        environment.insert(QStringLiteral("PINLORE_BACKEND_SERVER_URL"), backend.serverUrl());
        return environment;
    }

    LoopbackServer m_services;
};

// The launch reaches its first paint, asks the backend with the stored
// session (the user's country, which only a session may change), and ends
// on SIGTERM. The bounds only turn a hang into a failure: the launch was
// frozen for good when reading the keyring turned the main thread's events.
TEST_F(KeyringStartTest, LoggedInStartPaintsAndQuitsOnSignalUnderAKeyring)
{
    const QString program = appProgramPath();
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    ASSERT_TRUE(m_services.start());

    for (const bool locked : { false, true }) {
        SCOPED_TRACE(locked ? "locked keyring" : "unlocked keyring");
        const QString world = root() + (locked ? QStringLiteral("/locked") : QStringLiteral("/unlocked"));
        PrivateKeyring keyring(world + QStringLiteral("/keyring"));
        if (!keyring.isRunning())
            GTEST_SKIP() << keyring.error().toStdString();
        if (locked) {
            ASSERT_TRUE(keyring.lock()) << keyring.error().toStdString();
        }

        // A user without a country yet: the launch sets it.
        const QString address = ParseBackend::uniqueAddress(QStringLiteral("keyring-start"));
        const QString password = QStringLiteral("Keyring-Start-1");
        ParseClient client;
        client.configure(liveConfiguration());
        const ParseReply signedUp = offMain([&] {
            return client.signUp(QJsonObject { { QStringLiteral("username"), address },
                { QStringLiteral("email"), address }, { QStringLiteral("password"), password } });
        });
        ASSERT_TRUE(signedUp.ok()) << signedUp.error.message.toStdString();
        ASSERT_TRUE(client.currentUser().has_value());
        ASSERT_TRUE(recordOf(address, password).value(QStringLiteral("sCountryName")).toString().isEmpty());

        // To its first paint.
        const QString paintHome = storedUserHome(world + QStringLiteral("/paint"), address, *client.currentUser());
        QProcess painting;
        painting.setProcessEnvironment(environmentFor(paintHome, keyring));
        painting.start(program, { QStringLiteral("--quit-after-first-paint") });
        ASSERT_TRUE(painting.waitForFinished(60000)) << "no first paint";
        EXPECT_EQ(painting.exitCode(), 0) << painting.readAllStandardError().toStdString();
        EXPECT_TRUE(painting.readAllStandardOutput().startsWith("first-paint ")) << "no first paint";

        // A normal start, until its launch has reached the backend with the
        // session, then a signal.
        const QString home = storedUserHome(world + QStringLiteral("/signal"), address, *client.currentUser());
        QProcess running;
        running.setProcessEnvironment(environmentFor(home, keyring));
        running.start(program, {});
        ASSERT_TRUE(running.waitForStarted(10000));
        QDeadlineTimer deadline(60000);
        bool countrySet = false;
        while (!countrySet && !deadline.hasExpired() && running.state() == QProcess::Running) {
            running.waitForFinished(250);
            countrySet = !recordOf(address, password).value(QStringLiteral("sCountryName")).toString().isEmpty();
        }
        EXPECT_TRUE(countrySet) << "the launch did not reach the backend with the stored session";
        ASSERT_EQ(running.state(), QProcess::Running) << "ended early: " << running.readAllStandardError().toStdString();
        QElapsedTimer quitting;
        quitting.start();
        running.terminate();
        ASSERT_TRUE(running.waitForFinished(20000)) << "SIGTERM ignored";
        RecordProperty(locked ? "locked_quit_ms" : "unlocked_quit_ms", int(quitting.elapsed()));
        const QString console = QString::fromLocal8Bit(running.readAllStandardError());
        EXPECT_EQ(running.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(running.exitCode(), 0) << console.toStdString();
        // A locked keyring is left for the file, with a warning.
        EXPECT_EQ(console.contains(QStringLiteral("the keyring is locked")), locked) << console.toStdString();
    }
}
