#pragma once

// The device's own addresses, as the peer-to-peer layer publishes them:
// one record per address of the interface list in the family asked for
// (0 for IPv4 and IPv6), each with the port the given socket is bound to.

#include <cstdint>
#include <vector>

#include "platform/ios/system/PlatformSocketAddress.h"

struct ifaddrs;

namespace vyr {

class PlatformUdpSocket;

// False when no address was found (or the interface list could not be read).
bool localAddresses(const PlatformUdpSocket* socket, int32_t family, std::vector<PlatformSocketAddress>& addresses);
// The same over a given interface list.
bool localAddressesOf(const ifaddrs* list, int32_t family, uint16_t port, std::vector<PlatformSocketAddress>& addresses);

} // namespace vyr
