#include "vm/gc/HardeningCookie.h"

#include <cstdlib>

#include "vm/platform/PlatformOutput.h"
#include "vm/platform/RandomSource.h"

namespace TVgc {

// A guessable cookie would make every hardened field forgeable, so there is
// no fallback value.
uint32_t readHardeningCookie()
{
    uint32_t cookie = 0;
    if (!razuvez::readRandomBytes(&cookie, sizeof cookie)) {
        logMessage("error: no random source for the hardening cookie\n");
        std::abort();
    }
    return cookie;
}

} // namespace TVgc
