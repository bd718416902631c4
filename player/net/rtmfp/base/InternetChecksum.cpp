#include "player/net/rtmfp/base/InternetChecksum.h"

namespace coreplayer::rtmfp {

uint16_t internetChecksum(const uint8_t* bytes, uint32_t count)
{
    // A 64-bit sum cannot overflow for any length a uint32_t counts; it folds
    // to the same ones'-complement value a 32-bit sum folded as it went
    // would give.
    uint64_t sum = 0;
    uint32_t at = 0;
    for (; at + 1 < count; at += 2)
        sum += uint32_t(bytes[at]) << 8 | bytes[at + 1];
    if (count & 1)
        sum += bytes[count - 1];
    while (sum >> 16)
        sum = (sum >> 16) + (sum & 0xFFFF);
    return uint16_t(~sum);
}

} // namespace coreplayer::rtmfp
