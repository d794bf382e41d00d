#pragma once

#include <QtGlobal>

// Whether the network can be reached right now, and whether over Wi-Fi.
// Levels: NetworkState::Level (0 the state cannot be read, 1 not reachable,
// 2 reachable over another connection, 3 reachable over Wi-Fi or a wired
// link). Any thread (see NetworkState).
class ZRNetworkUtility
{
public:
    static qint32 networkState();
    static bool isNetworkAvailable();
    static bool isWifiAvailable();
    // YES when the state could be read at all; prints an error otherwise.
    static bool isConnectedToNetwork();

    static void networkIsNeeded(bool needed);
    static bool isNetworkNeeded();
};
