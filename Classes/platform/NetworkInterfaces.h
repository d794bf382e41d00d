#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The machine's network interfaces as the kernel lists them (getifaddrs),
// read without Qt Network, which start-up does not map.
// Threads: any thread.
class NetworkInterfaces
{
public:
    struct Interface
    {
        QString name;
        unsigned index = 0;
        bool up = false;
        bool running = false;
        bool loopback = false;
        // It has an IPv4 or IPv6 address.
        bool hasAddress = false;
        // The link-layer address as the kernel reports it (may be empty).
        QByteArray hardwareAddress;
    };

    // In the order of their index.
    static QList<Interface> all();
};
