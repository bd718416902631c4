#pragma once

#include <cstdint>

namespace TVgc {

// Reads the cookie from the system's random source; the process stops when
// that source cannot deliver. Called once, by hardeningCookie.
uint32_t readHardeningCookie();

// The process-wide random value that hardened fields combine with the copy of
// a length or size they keep, so that memory overwritten by an attacker or a
// stray write cannot forge a matching pair. Read on first use rather than at
// static initialisation, so that lists built by other initialisers see the
// same value as everything after them.
inline uint32_t hardeningCookie()
{
    static const uint32_t cookie = readHardeningCookie();
    return cookie;
}

} // namespace TVgc
