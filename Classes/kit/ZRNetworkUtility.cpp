#include "ZRNetworkUtility.h"

#include "Console.h"
#include "NetworkState.h"
#include "SingletonRegistry.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<bool> &networkNeeded()
{
    static std::atomic<bool> flag { false };
    static std::once_flag once;
    std::call_once(once, [] { SingletonRegistry::registerReset([] { flag = false; }); });
    return flag;
}

} // namespace

qint32 ZRNetworkUtility::networkState()
{
    return NetworkState::level();
}

bool ZRNetworkUtility::isNetworkAvailable()
{
    return networkState() > 1;
}

bool ZRNetworkUtility::isWifiAvailable()
{
    return networkState() > 2;
}

bool ZRNetworkUtility::isConnectedToNetwork()
{
    if (networkState() == NetworkState::Unknown) {
        Console::log(QStringLiteral("Error. Could not recover network reachability flags"));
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
