#pragma once

#include "NetworkInformationBackend.h"

#include <QObject>

// The system's network information through Qt Network.
// Threads: the main thread only (it reports through the main loop).
class NetInfoPlugin : public QObject, public NetworkInformationBackend
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PinloreNetworkInformationBackend_iid)
    Q_INTERFACES(NetworkInformationBackend)

public:
    bool loadDefault() override;
    Reachability reachability() const override;
    std::optional<Medium> transportMedium() const override;
    void setChangeHandler(std::function<void()> onChange) override;

private:
    std::function<void()> m_onChange;
};
