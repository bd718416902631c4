#include "player/net/rtmfp/base/DefaultRandomSource.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

#include "vm/platform/PlatformOutput.h"

namespace coreplayer::rtmfp {

bool DefaultRandomSource::fill(uint8_t* buffer, uint32_t length)
{
    if (!buffer && length)
        return false;
    // Large requests may come back in parts, and a signal may cut one short.
    uint32_t done = 0;
    while (done < length) {
        const ssize_t got = ::getrandom(buffer + done, length - done, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            TVgc::logMessage("error: no random source for the peer-to-peer library\n");
            std::abort();
        }
        done += uint32_t(got);
    }
    return true;
}

} // namespace coreplayer::rtmfp
