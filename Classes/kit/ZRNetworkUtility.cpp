/*
 * Turns the reachability level read from NetworkState into yes/no answers by comparing it with the
 * level thresholds. It also keeps a process-wide "network needed" flag in an atomic held by a
 * ResettableState, so any thread can set and read it.
 */
#include "ZRNetworkUtility.h"

#include "Console.h"
#include "NetworkState.h"
#include "ResettableState.h"

#include <atomic>
#include <mutex>

namespace {

struct NetworkNeeded
{
    std::atomic<bool> flag { false };

    void reset() { flag = false; }
};

std::atomic<bool> &networkNeeded()
{
    // reset() on the shared state puts the flag back to false.
    static ResettableState<NetworkNeeded> shared;
    return shared.get().flag;
}

} // namespace

qint32 ZRNetworkUtility::networkState()
{
    return NetworkState::level();
}

bool ZRNetworkUtility::isNetworkAvailable()
{
    return networkState() > NetworkState::Unreachable;
}

bool ZRNetworkUtility::isWifiAvailable()
{
    return networkState() > NetworkState::OtherConnection;
}

bool ZRNetworkUtility::isConnectedToNetwork()
{
    // Only Unknown counts as failure; Unreachable still returns true, because the state itself
    // could be read.
    if (networkState() == NetworkState::Unknown) {
        Console::warning(lcKit, QStringLiteral("Error. Could not recover network reachability flags"));
        return false;
    }
    return true;
}

void ZRNetworkUtility::networkIsNeeded(bool needed)
{
    networkNeeded() = needed;
}

bool ZRNetworkUtility::isNetworkNeeded()
{
    return networkNeeded();
}
