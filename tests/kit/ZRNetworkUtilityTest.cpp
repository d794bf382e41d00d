/*
 * Drives ZRNetworkUtility through levels forced on NetworkState. The level is reported as given,
 * the network counts as available from 2 up, and Wi-Fi only at 3. The needed flag starts false and
 * follows networkIsNeeded.
 */
#include "ZRNetworkUtility.h"
#include "NetworkState.h"
#include "TestSandbox.h"

class ZRNetworkUtilityTest : public TestSandbox
{
};

TEST_F(ZRNetworkUtilityTest, AvailabilityFollowsTheLevel)
{
    struct Case
    {
        int level;
        bool available;
        bool wifi;
    };
    // Unreadable, airplane mode, mobile data, Wi-Fi.
    const Case cases[] = { { 0, false, false }, { 1, false, false }, { 2, true, false }, { 3, true, true } };
    for (const Case &c : cases) {
        NetworkState::setForcedLevel(c.level);
        EXPECT_EQ(ZRNetworkUtility::networkState(), c.level);
        EXPECT_EQ(ZRNetworkUtility::isNetworkAvailable(), c.available) << c.level;
        EXPECT_EQ(ZRNetworkUtility::isWifiAvailable(), c.wifi) << c.level;
    }
}

// Connected means the state could be read. Level 1 counts even though no network is available
// there; only level 0 prints the reachability error.
TEST_F(ZRNetworkUtilityTest, ConnectedWhenTheStateCanBeRead)
{
    ConsoleCapture console;
    NetworkState::setForcedLevel(1);
    EXPECT_TRUE(ZRNetworkUtility::isConnectedToNetwork());
    EXPECT_TRUE(console.lines().isEmpty());
    NetworkState::setForcedLevel(0);
    EXPECT_FALSE(ZRNetworkUtility::isConnectedToNetwork());
    EXPECT_EQ(console.lines(),
        QStringList { QStringLiteral("Error. Could not recover network reachability flags") });
}

TEST_F(ZRNetworkUtilityTest, NetworkNeededFlag)
{
    EXPECT_FALSE(ZRNetworkUtility::isNetworkNeeded());
    ZRNetworkUtility::networkIsNeeded(true);
    EXPECT_TRUE(ZRNetworkUtility::isNetworkNeeded());
    ZRNetworkUtility::networkIsNeeded(false);
    EXPECT_FALSE(ZRNetworkUtility::isNetworkNeeded());
}
