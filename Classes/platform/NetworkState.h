#pragma once

#include "NetworkInformationBackend.h"

#include <optional>

// How well the network can be reached right now, in the phone's four levels:
// 0 the state could not be read, 1 not reachable, 2 reachable over a
// connection other than Wi-Fi (mobile data and the like), 3 reachable over
// Wi-Fi or a wired link. Asking never blocks for long and never touches the
// network itself.
//
// Threads: any thread. The system's network information belongs to the
// application (main) thread: only that thread reads it, and each read, and
// each change it reports, updates a snapshot. Other threads read only that
// snapshot, or, before the main thread first looked, the network interfaces
// (which need no event loop).
class NetworkState
{
public:
    enum Level { Unknown = 0, Unreachable = 1, OtherConnection = 2, WiFi = 3 };

    // The forced level when one is set, else the system's answer.
    static int level();
    static bool isReachable() { return level() > Unreachable; }

    // Fixes the level (tests, or a machine whose own answer is wrong); an
    // empty value returns to the system's answer. The setting
    // $PINLORE_NETWORK_LEVEL (0-3) forces a level at start the same way.
    static void setForcedLevel(std::optional<int> level);

    // Loads the system's network information when called on the main
    // thread (elsewhere it does nothing); level() does it on first use from
    // there.
    static void loadSystemProvider();
    // Start-up: until loadSystemProvider() is called, level() reads the
    // interfaces (as where no backend exists) and loads nothing, so that the
    // first window paints without the backend's libraries.
    static void deferSystemProvider();

    // The system's answer, ignoring any forced level: read fresh on the main
    // thread, the main thread's snapshot elsewhere.
    static int systemLevel();

    // The level for what the system's network information reports; the
    // medium is empty when the system cannot tell it.
    static int levelFor(NetworkInformationBackend::Reachability reachability,
        std::optional<NetworkInformationBackend::Medium> medium);
};
