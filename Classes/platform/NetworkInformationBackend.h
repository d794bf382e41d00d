#pragma once

#include <QObject>

#include <functional>
#include <optional>

// The system's network information (Qt Network's backends: NetworkManager
// over D-Bus, GLib) in the "pinlore_netinfo" plugin, loaded once the first
// window has painted (NetworkState): the program does not link Qt Network.
// Threads: the main thread only (the backend reports through its loop).
class NetworkInformationBackend
{
public:
    enum class Reachability { Unknown, Disconnected, Local, Site, Online };
    enum class Medium { Unknown, Ethernet, Cellular, WiFi, Bluetooth };

    virtual ~NetworkInformationBackend() = default;
    // Loads the system's default backend; false when there is none.
    virtual bool loadDefault() = 0;
    virtual Reachability reachability() const = 0;
    // Empty when the backend cannot tell the medium.
    virtual std::optional<Medium> transportMedium() const = 0;
    // Called on the main thread whenever reachability or medium change.
    virtual void setChangeHandler(std::function<void()> onChange) = 0;
};

#define PinloreNetworkInformationBackend_iid "org.pinlore.NetworkInformationBackend/1"
Q_DECLARE_INTERFACE(NetworkInformationBackend, PinloreNetworkInformationBackend_iid)
