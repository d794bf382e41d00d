/*
 * Checks how NetworkState settles on a level from 0 to 3. A forced level overrides everything
 * until it is cleared with nullopt. A reset reads PINLORE_NETWORK_LEVEL and falls back to the
 * system's answer when the value is out of range or not a number, and levelFor turns the system's
 * reachability and medium into a level. Worker threads see the same level as the main thread, and
 * the system backend stays unmapped until loadSystemProvider is called.
 */
#include "NetworkState.h"
#include "SingletonRegistry.h"
#include "TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>

#include <thread>

class NetworkStateTest : public TestSandbox
{
};

TEST_F(NetworkStateTest, ForcedLevelWinsUntilCleared)
{
    for (int level = 0; level <= 3; ++level) {
        NetworkState::setForcedLevel(level);
        EXPECT_EQ(NetworkState::level(), level);
        // Only levels 2 and 3 count as reachable; 0 and 1 do not.
        EXPECT_EQ(NetworkState::isReachable(), level > 1) << level;
    }
    NetworkState::setForcedLevel(std::nullopt);
    // With the force cleared the answer comes from the real system, so only its range can be
    // checked.
    const int system = NetworkState::level();
    EXPECT_GE(system, 0);
    EXPECT_LE(system, 3);
}

TEST_F(NetworkStateTest, LevelsFromSystemNetworkInformation)
{
    using R = NetworkInformationBackend::Reachability;
    using M = NetworkInformationBackend::Medium;
    struct Case
    {
        R reachability;
        std::optional<M> medium;
        int level;
    };
    // Unknown gives 0 and anything short of Online gives 1; once Online, WiFi, Ethernet or no
    // medium give 3, while Cellular, Bluetooth and an unknown medium give 2.
    const Case cases[] = {
        { R::Unknown, std::nullopt, 0 },
        { R::Disconnected, M::WiFi, 1 },
        { R::Local, M::Ethernet, 1 },
        { R::Site, std::nullopt, 1 },
        { R::Online, M::WiFi, 3 },
        { R::Online, M::Ethernet, 3 },
        { R::Online, M::Cellular, 2 },
        { R::Online, M::Bluetooth, 2 },
        { R::Online, M::Unknown, 2 },
        { R::Online, std::nullopt, 3 },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(NetworkState::levelFor(c.reachability, c.medium), c.level)
            << int(c.reachability) << " " << (c.medium ? int(*c.medium) : -1);
    }
}

TEST_F(NetworkStateTest, ResetTakesTheLevelFromTheEnvironmentOrTheSystem)
{
    struct Case
    {
        const char *environment;
        std::optional<int> level; // none: the system's answer
    };
    // "4" is past the top level and "wifi" is no number, so both fall back to the system like an
    // unset variable.
    const Case cases[] = { { "2", 2 }, { "0", 0 }, { "4", std::nullopt }, { "wifi", std::nullopt },
        { nullptr, std::nullopt } };
    for (const Case &c : cases) {
        const ScopedEnvironment environment("PINLORE_NETWORK_LEVEL", c.environment);
        // Forcing 1 before each reset shows the reset replaces a forced level rather than keeping
        // it.
        NetworkState::setForcedLevel(1);
        SingletonRegistry::resetAll();
        EXPECT_EQ(NetworkState::level(), c.level ? *c.level : NetworkState::systemLevel())
            << (c.environment ? c.environment : "unset");
    }
}

TEST_F(NetworkStateTest, WorkerThreadsReadTheMainThreadsSnapshot)
{
    const ScopedEnvironment environment("PINLORE_NETWORK_LEVEL", nullptr);
    NetworkState::setForcedLevel(std::nullopt);
    const int seenByMain = NetworkState::level();
    int seenByWorker = -1;
    // join orders the worker's write to seenByWorker before the main thread reads it.
    std::thread worker([&] { seenByWorker = NetworkState::level(); });
    worker.join();
    EXPECT_EQ(seenByWorker, seenByMain);
    // A forced level reaches workers as well.
    NetworkState::setForcedLevel(NetworkState::OtherConnection);
    std::thread forced([&] { seenByWorker = NetworkState::level(); });
    forced.join();
    EXPECT_EQ(seenByWorker, int(NetworkState::OtherConnection));
}

// At start-up the backend (a D-Bus connection, GLib) waits for the first
// paint: meanwhile the level comes from the interfaces and no backend
// library is mapped.
TEST_F(NetworkStateTest, ADeferredProviderLoadsOnlyWhenAskedTo)
{
    // Searches this process's memory map, which lists every mapped file, for a path fragment.
    auto mapped = [](const char *name) {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
    };
    auto backendMapped = [&] { return mapped("/networkinformation/"); };
    if (backendMapped())
        GTEST_SKIP() << "an earlier test of this process loaded the backend";
    NetworkState::setForcedLevel(std::nullopt);
    NetworkState::deferSystemProvider();
    const int level = NetworkState::level();
    // Without the backend the level can only be one of these two values.
    EXPECT_TRUE(level == NetworkState::Unreachable || level == NetworkState::WiFi) << level;
    EXPECT_FALSE(backendMapped());
    // Qt Network comes with the plugin only.
    EXPECT_FALSE(mapped("libQt6Network"));

    NetworkState::loadSystemProvider();
    NetworkState::level();
    const QDir backends(
        QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/networkinformation"));
    // The backend may be missing when the plugin folder holds no files, so its mapping is only
    // required if some plugin file exists.
    EXPECT_TRUE(backendMapped() || backends.entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(mapped("libQt6Network"));
}
