/*
 * Turns the system's interface list into socket addresses: localAddresses fetches the list and
 * picks the port, localAddressesOf filters and fills the records, and the list is freed once they
 * are built.
 */
#include "platform/ios/system/LocalAddresses.h"

#include <ifaddrs.h>
#include <netinet/in.h>

#include "platform/ios/system/PlatformUdpSocket.h"

namespace vyr {

namespace {

bool wanted(const sockaddr* address, int32_t family)
{
    // An interface may carry no address, and the list also holds families other than IPv4 and
    // IPv6, so this test must come before the family is compared.
    if (!address || (address->sa_family != AF_INET && address->sa_family != AF_INET6))
        return false;
    return family == 0 || address->sa_family == family;
}

int32_t lengthOf(const sockaddr* address)
{
    return address->sa_family == AF_INET6 ? int32_t(sizeof(sockaddr_in6)) : int32_t(sizeof(sockaddr_in));
}

} // namespace

bool localAddressesOf(const ifaddrs* list, int32_t family, uint16_t port, std::vector<PlatformSocketAddress>& addresses)
{
    addresses.clear();
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!wanted(entry->ifa_addr, family))
            continue;
        PlatformSocketAddress address;
        address.setRaw(entry->ifa_addr, lengthOf(entry->ifa_addr));
        addresses.push_back(address.withPort(port));
    }
    return !addresses.empty();
}

bool localAddresses(const PlatformUdpSocket* socket, int32_t family, std::vector<PlatformSocketAddress>& addresses)
{
    addresses.clear();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    // With no socket, or one that is not open, the records carry port 0.
    const uint16_t port = socket && socket->isOpen() ? uint16_t(socket->localPort()) : 0;
    const bool found = localAddressesOf(list, family, port, addresses);
    freeifaddrs(list);
    return found;
}

} // namespace vyr
