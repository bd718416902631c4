/*
 * Each call shifts the state right, XORs in the mask when a 1 falls out, and scrambles state * 71
 * into the result.
 */
#include "player/core/util/TRandomFast.h"

#include "player/core/util/NumberHelpers.h"
#include "player/core/util/PlatformTimer.h"

namespace coreplayer {

int32_t TRandomFast::next()
{
    // Zero means unseeded. A non-zero state never steps to zero, since a lone 1 turns into the
    // mask.
    if (state == 0) {
        state = uint32_t(platformGetTimerMs());
        mask = 0x48000000;
        limit = 0x7fffffff;
    }
    const bool carry = state & 1;
    state >>= 1;
    if (carry)
        state ^= mask;
    return integerNoise(int32_t(state * 71)) & 0x7fffffff;
}

} // namespace coreplayer
