#include "NetworkState.h"

#include "SingletonRegistry.h"

#include <QCoreApplication>
#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QThread>

#include <mutex>

namespace {

struct State
{
    std::mutex mutex;
    std::optional<int> forced;
    bool forcedFromEnvironment = false;
    bool loadTried = false;
};

std::optional<int> environmentLevel()
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("PINLORE_NETWORK_LEVEL", &ok);
    if (!ok || value < NetworkState::Unknown || value > NetworkState::WiFi)
        return std::nullopt;
    return value;
}

State &state()
{
    static State instance;
    static std::once_flag once;
    std::call_once(once, [] {
        instance.forced = environmentLevel();
        SingletonRegistry::registerReset([] {
            std::lock_guard lock(instance.mutex);
            instance.forced = environmentLevel();
        });
    });
    return instance;
}

bool onApplicationThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Without a network-information backend (no network manager, a container),
// an interface that is up with an address is taken as a wired link.
int levelFromInterfaces()
{
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (flags.testFlag(QNetworkInterface::IsLoopBack) || !flags.testFlag(QNetworkInterface::IsUp)
            || !flags.testFlag(QNetworkInterface::IsRunning))
            continue;
        if (!interface.addressEntries().isEmpty())
            return NetworkState::WiFi;
    }
    return NetworkState::Unreachable;
}

} // namespace

int NetworkState::level()
{
    {
        std::lock_guard lock(state().mutex);
        if (state().forced)
            return *state().forced;
    }
    return systemLevel();
}

void NetworkState::setForcedLevel(std::optional<int> level)
{
    std::lock_guard lock(state().mutex);
    state().forced = level;
}

void NetworkState::loadSystemProvider()
{
    std::lock_guard lock(state().mutex);
    if (state().loadTried)
        return;
    state().loadTried = true;
    QNetworkInformation::loadDefaultBackend();
}

int NetworkState::systemLevel()
{
    // The backend object belongs to the thread that loads it and is updated
    // by that thread's event loop, so only the application thread loads it.
    if (onApplicationThread())
        loadSystemProvider();
    const QNetworkInformation *info = QNetworkInformation::instance();
    if (!info || info->reachability() == QNetworkInformation::Reachability::Unknown)
        return levelFromInterfaces();
    std::optional<QNetworkInformation::TransportMedium> medium;
    if (info->supports(QNetworkInformation::Feature::TransportMedium))
        medium = info->transportMedium();
    return levelFor(info->reachability(), medium);
}

int NetworkState::levelFor(QNetworkInformation::Reachability reachability,
    std::optional<QNetworkInformation::TransportMedium> medium)
{
    switch (reachability) {
    case QNetworkInformation::Reachability::Online:
        break;
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
        return Unreachable;
    case QNetworkInformation::Reachability::Unknown:
        return Unknown;
    }
    // A system that cannot tell the medium is taken as a desktop's wired link.
    if (!medium)
        return WiFi;
    switch (*medium) {
    case QNetworkInformation::TransportMedium::WiFi:
    case QNetworkInformation::TransportMedium::Ethernet:
        return WiFi;
    default:
        return OtherConnection;
    }
}
