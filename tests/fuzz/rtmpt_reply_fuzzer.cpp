// The HTTP tunnel's readings of a server's reply over arbitrary bytes: the
// address the server names for itself (followed only within the URL host's
// kind, and then always as an address literal) and the pipelining header of
// the open reply (always at least 1).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "player/net/IPAddress.h"
#include "player/net/rtmp/RtmptTunnel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t lineEnd = input.find('\n');
    const std::string ident = input.substr(0, lineEnd);
    const std::string headers = lineEnd == std::string::npos ? std::string() : input.substr(lineEnd + 1);
    for (const char* urlHost : {"media.example", "127.0.0.1", "192.168.1.4", "[fe80::1]"}) {
        const std::string followed = coreplayer::RtmptTunnel::followedHost(urlHost, ident);
        coreplayer::IPAddress address;
        if (followed != urlHost && !coreplayer::parseAddressLiteral(address, followed.c_str(), false)
            && !coreplayer::parseAddressLiteral(address, followed.c_str(), true))
            std::abort();
    }
    if (coreplayer::RtmptTunnel::maxPipelinedOf(headers) < 1)
        std::abort();
    return 0;
}
