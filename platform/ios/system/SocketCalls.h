#pragma once

// The name resolver and socket creation shared by the stream and datagram
// sockets. SIGPIPE never reaches the process through these sockets: every
// send says MSG_NOSIGNAL, so no process-wide signal setting is touched.

#include <netdb.h>

#include <cstdint>

namespace vyr {

// The resolver's answer for a missing result or a malformed bracketed host;
// other failures are the resolver's own codes.
constexpr int32_t kResolveRefused = 4;

// How names are looked up: the system's resolver (getaddrinfo) unless a
// test put its own in place; null puts the system's back. A lookup's
// list is freed with freeaddrinfo, so a test's lookup answers lists the
// system made.
using AddressLookup = int (*)(const char* name, const char* service, const addrinfo* hints, addrinfo** result);
void installAddressLookup(AddressLookup lookup);

// A host in brackets ("[::1]") is looked up without them. Family 0 asks
// for any family; stream picks TCP, else UDP. The list goes back through
// freeAddressList.
int32_t resolveHost(const char* host, int32_t port, int32_t family, addrinfo** result, bool stream);
void freeAddressList(addrinfo* list);

// Family 0 tries IPv6 first, then IPv4. The descriptor, or -1.
int createSocket(int32_t family, int32_t type, int32_t protocol);

} // namespace vyr
