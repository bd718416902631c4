/*
 * Wraps name lookup, list release and socket creation for the socket classes. The lookup function
 * sits in an atomic because it can be replaced while I/O threads read it.
 */
#include "platform/ios/system/SocketCalls.h"

#include <sys/socket.h>

#include <atomic>
#include <cstring>
#include <string>

namespace vyr {

namespace {

// Read by every connection's I/O thread.
std::atomic<AddressLookup> g_lookup{&::getaddrinfo};

} // namespace

void installAddressLookup(AddressLookup lookup) { g_lookup.store(lookup ? lookup : &::getaddrinfo); }

int32_t resolveHost(const char* host, int32_t port, int32_t family, addrinfo** result, bool stream)
{
    if (!result || !host)
        return kResolveRefused;
    *result = nullptr;
    std::string name = host;
    if (!name.empty() && name.front() == '[') {
        // A lone "[" or a missing closing bracket is refused; "[::1]" has five characters, of
        // which the middle three, "::1", are kept.
        if (name.size() < 2 || name.back() != ']')
            return kResolveRefused;
        name = name.substr(1, name.size() - 2);
    }
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = stream ? SOCK_STREAM : SOCK_DGRAM;
    hints.ai_protocol = stream ? IPPROTO_TCP : IPPROTO_UDP;
    // The lookup takes the port as a text service, so 443 goes in as "443".
    const std::string service = std::to_string(port);
    return g_lookup.load()(name.c_str(), service.c_str(), &hints, result);
}

void freeAddressList(addrinfo* list)
{
    if (list)
        freeaddrinfo(list);
}

int createSocket(int32_t family, int32_t type, int32_t protocol)
{
    // With the family left open, IPv4 is tried only if no IPv6 socket could be made; each inner
    // call names its family, so the recursion ends there.
    if (family == 0) {
        const int fd = createSocket(AF_INET6, type, protocol);
        return fd != -1 ? fd : createSocket(AF_INET, type, protocol);
    }
    return socket(family, type | SOCK_CLOEXEC, protocol);
}

} // namespace vyr
