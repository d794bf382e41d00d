/*
 * Lists the kernel's interfaces with getifaddrs, which reports one entry per address, so entries
 * are merged by name into one Interface each, with their flags and kinds of address collected,
 * then ordered by index.
 */
#include "NetworkInterfaces.h"

#include <algorithm>

#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sys/socket.h>

QList<NetworkInterfaces::Interface> NetworkInterfaces::all()
{
    QList<Interface> found;
    ifaddrs *list = nullptr;
    // A failing getifaddrs gives an empty list, with nothing to free.
    if (::getifaddrs(&list) != 0)
        return found;
    for (const ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_name)
            continue;
        const QString name = QString::fromLocal8Bit(entry->ifa_name);
        auto it = std::find_if(
            found.begin(), found.end(), [&](const Interface &known) { return known.name == name; });
        if (it == found.end()) {
            Interface added;
            added.name = name;
            added.index = ::if_nametoindex(entry->ifa_name);
            found.append(added);
            it = found.end() - 1;
        }
        // Flags are ORed over every entry of the name, so one entry showing a flag is enough.
        it->up = it->up || (entry->ifa_flags & IFF_UP);
        it->running = it->running || (entry->ifa_flags & IFF_RUNNING);
        it->loopback = it->loopback || (entry->ifa_flags & IFF_LOOPBACK);
        if (!entry->ifa_addr)
            continue;
        const int family = entry->ifa_addr->sa_family;
        if (family == AF_INET || family == AF_INET6) {
            it->hasAddress = true;
        } else if (family == AF_PACKET) {
            const auto *link = reinterpret_cast<const sockaddr_ll *>(entry->ifa_addr);
            // The reported length is clamped to the size of sll_addr before copying from it.
            it->hardwareAddress = QByteArray(reinterpret_cast<const char *>(link->sll_addr),
                std::min<int>(link->sll_halen, int(sizeof link->sll_addr)));
        }
    }
    ::freeifaddrs(list);
    // Stable, so interfaces sharing an index (0 when if_nametoindex fails) keep the kernel's
    // order.
    std::stable_sort(
        found.begin(), found.end(), [](const Interface &a, const Interface &b) { return a.index < b.index; });
    return found;
}
