#include "player/render/bitmap/HardenedField.h"

#include "vm/gc/HardeningCookie.h"
#include "vm/platform/PlatformOutput.h"
#include "vm/platform/RandomSource.h"

namespace coreplayer {

namespace {

// A guessable high half would make every pair forgeable: no fallback value.
uint64_t readCookie64()
{
    uint32_t high = 0;
    if (!razuvez::readRandomBytes(&high, sizeof high)) {
        TVgc::logMessage("error: no random source for the hardening cookie\n");
        __builtin_trap();
    }
    return uint64_t(high) << 32 | TVgc::hardeningCookie();
}

} // namespace

uint64_t hardeningCookie64()
{
    static const uint64_t cookie = readCookie64();
    return cookie;
}

void abortOnCorruptField()
{
    __builtin_trap();
}

} // namespace coreplayer
