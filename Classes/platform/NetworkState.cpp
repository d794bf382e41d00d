#include "NetworkState.h"

#include "NetworkInterfaces.h"
#include "PlatformPlugin.h"
#include "ResettableState.h"

#include <QCoreApplication>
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

// The plugin once it loaded a backend; nullptr before, or without one.
NetworkInformationBackend *&loadedBackend()
{
    static NetworkInformationBackend *backend = nullptr;
    return backend;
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
    for (const NetworkInterfaces::Interface &interface : NetworkInterfaces::all()) {
        if (interface.loopback || !interface.up || !interface.running)
            continue;
        if (interface.hasAddress)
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
    auto *backend = PlatformPlugin::load<NetworkInformationBackend>(QStringLiteral("pinlore_netinfo"));
    if (!backend || !backend->loadDefault())
        return;
    // The backend lives on this thread and reports changes through its event
    // loop; each change refreshes the snapshot the workers read.
    backend->setChangeHandler([] { systemLevel(); });
    loadedBackend() = backend;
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
    const NetworkInformationBackend *backend = loadedBackend();
    using Reachability = NetworkInformationBackend::Reachability;
    int level = Unknown;
    if (!backend || backend->reachability() == Reachability::Unknown)
        level = levelFromInterfaces();
    else
        level = levelFor(backend->reachability(), backend->transportMedium());
    state().snapshot = level;
    return level;
}

int NetworkState::levelFor(NetworkInformationBackend::Reachability reachability,
    std::optional<NetworkInformationBackend::Medium> medium)
{
    switch (reachability) {
    case NetworkInformationBackend::Reachability::Online:
        break;
    case NetworkInformationBackend::Reachability::Disconnected:
    case NetworkInformationBackend::Reachability::Local:
    case NetworkInformationBackend::Reachability::Site:
        return Unreachable;
    case NetworkInformationBackend::Reachability::Unknown:
        return Unknown;
    }
    // A system that cannot tell the medium is taken as a desktop's wired link.
    if (!medium)
        return WiFi;
    switch (*medium) {
    case NetworkInformationBackend::Medium::WiFi:
    case NetworkInformationBackend::Medium::Ethernet:
        return WiFi;
    default:
        return OtherConnection;
    }
}
