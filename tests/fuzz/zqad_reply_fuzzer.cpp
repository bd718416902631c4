// Proxy auto-discovery's reading of a datagram from the network: the packet
// parser and the reply's text. A proxy that is answered has a host and a
// port other than 0.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "player/net/rtmp/ZqadPacket.h"
#include "player/net/rtmp/ZqadProxyInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint32_t id = 0;
    if (size >= 8)
        id = uint32_t(data[4]) | uint32_t(data[5]) << 8 | uint32_t(data[6]) << 16 | uint32_t(data[7]) << 24;
    const auto info = coreplayer::parseZqadResponse(data, size, id);
    if (info && (info->host.empty() || info->port == 0))
        std::abort();
    coreplayer::ZqadPacket packet;
    if (packet.parse(data, size) && packet.serialise().size() > size + 1)
        std::abort();
    return 0;
}
