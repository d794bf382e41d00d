#include "NetworkState.h"

#include "ResettableState.h"

#include <QCoreApplication>
#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QThread>

#include <atomic>
#include <mutex>

namespace {

struct State
{
    std::mutex mutex;
    std::optional<int> forced;
    bool loadTried = false;
    bool deferred = false;
    // The system's level as the application thread saw it last; -1 before
    // it first looked. Worker threads read only this.
    std::atomic<int> snapshot { -1 };

    void reset();
};

std::optional<int> environmentLevel()
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("PINLORE_NETWORK_LEVEL", &ok);
    if (!ok || value < NetworkState::Unknown || value > NetworkState::WiFi)
        return std::nullopt;
    return value;
}

void State::reset()
{
    std::lock_guard lock(mutex);
    forced = environmentLevel();
    snapshot = -1;
}

State &state()
{
    static ResettableState<State> shared;
    static std::once_flag once;
    std::call_once(once, [] { shared.get().reset(); });
    return shared.get();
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
    if (!onApplicationThread())
        return;
    {
        std::lock_guard lock(state().mutex);
        state().deferred = false;
        if (state().loadTried)
            return;
        state().loadTried = true;
    }
    if (!QNetworkInformation::loadDefaultBackend())
        return;
    // The backend lives on this thread and reports changes through its event
    // loop; each change refreshes the snapshot the workers read.
    QNetworkInformation *info = QNetworkInformation::instance();
    QObject::connect(info, &QNetworkInformation::reachabilityChanged, info, [] { systemLevel(); });
    QObject::connect(info, &QNetworkInformation::transportMediumChanged, info, [] { systemLevel(); });
}

void NetworkState::deferSystemProvider()
{
    std::lock_guard lock(state().mutex);
    state().deferred = true;
}

int NetworkState::systemLevel()
{
    if (!onApplicationThread()) {
        const int snapshot = state().snapshot.load();
        return snapshot >= 0 ? snapshot : levelFromInterfaces();
    }
    bool deferred = false;
    {
        std::lock_guard lock(state().mutex);
        deferred = state().deferred;
    }
    if (deferred) {
        const int level = levelFromInterfaces();
        state().snapshot = level;
        return level;
    }
    loadSystemProvider();
    const QNetworkInformation *info = QNetworkInformation::instance();
    int level = Unknown;
    if (!info || info->reachability() == QNetworkInformation::Reachability::Unknown) {
        level = levelFromInterfaces();
    } else {
        std::optional<QNetworkInformation::TransportMedium> medium;
        if (info->supports(QNetworkInformation::Feature::TransportMedium))
            medium = info->transportMedium();
        level = levelFor(info->reachability(), medium);
    }
    state().snapshot = level;
    return level;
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
