/*
 * Bridges Qt's QNetworkInformation to NetworkInformationBackend. loadDefault loads Qt's default
 * backend and routes both its reachability and transport-medium change signals to one stored
 * handler. The two query methods read the Qt singleton on each call and map its enums one to one,
 * falling back to Unknown otherwise. Until a backend loads, the queries report Unknown and no
 * medium.
 */
#include "NetInfoPlugin.h"

#include <QNetworkInformation>

bool NetInfoPlugin::loadDefault()
{
    if (!QNetworkInformation::loadDefaultBackend())
        return false;
    QNetworkInformation *info = QNetworkInformation::instance();
    // Reads m_onChange only when a signal fires, so a handler set after loading still takes
    // effect; an empty one is skipped.
    const auto changed = [this] {
        if (m_onChange)
            m_onChange();
    };
    connect(info, &QNetworkInformation::reachabilityChanged, this, changed);
    connect(info, &QNetworkInformation::transportMediumChanged, this, changed);
    return true;
}

NetworkInformationBackend::Reachability NetInfoPlugin::reachability() const
{
    const QNetworkInformation *info = QNetworkInformation::instance();
    if (!info)
        return Reachability::Unknown;
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
        return Reachability::Disconnected;
    case QNetworkInformation::Reachability::Local:
        return Reachability::Local;
    case QNetworkInformation::Reachability::Site:
        return Reachability::Site;
    case QNetworkInformation::Reachability::Online:
        return Reachability::Online;
    case QNetworkInformation::Reachability::Unknown:
        break;
    }
    return Reachability::Unknown;
}

std::optional<NetworkInformationBackend::Medium> NetInfoPlugin::transportMedium() const
{
    const QNetworkInformation *info = QNetworkInformation::instance();
    // No instance or no medium support gives nullopt, unlike Medium::Unknown, which means a
    // supported but unidentified medium.
    if (!info || !info->supports(QNetworkInformation::Feature::TransportMedium))
        return std::nullopt;
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return Medium::Ethernet;
    case QNetworkInformation::TransportMedium::Cellular:
        return Medium::Cellular;
    case QNetworkInformation::TransportMedium::WiFi:
        return Medium::WiFi;
    case QNetworkInformation::TransportMedium::Bluetooth:
        return Medium::Bluetooth;
    case QNetworkInformation::TransportMedium::Unknown:
        break;
    }
    return Medium::Unknown;
}

void NetInfoPlugin::setChangeHandler(std::function<void()> onChange)
{
    m_onChange = std::move(onChange);
}
