/*
 * Scales whole matrices down to pixels and translations up, in the form the player's matrices use.
 */
#include "player/geom/AffineMatrix.h"

namespace coreplayer {

MATRIX scaledToPixels(const MATRIX& m, int32_t factor, const CorePlayer* player)
{
    MATRIX out = m;
    if (factor <= 1)
        return out;
    // A factor of 20 gives 65536 / 20 = 3276 in fixed form, the fraction cut off.
    MATRIX scale;
    if (MATRIX::playerUsesFloat(player))
        MATRIX::setScaleFloat(scale, 1.0f / static_cast<float>(factor), 1.0f / static_cast<float>(factor));
    else
        MATRIX::setScaleFixed(MATRIX::kOne / factor, MATRIX::kOne / factor, scale);
    MATRIX::concat(out, scale, out);
    return out;
}

void scaleTranslation(MATRIX& m, int32_t times)
{
    // Multiplied in 64 bits, then cut to the low 32.
    m.tx = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(int64_t{m.tx} * times)));
    m.ty = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(int64_t{m.ty} * times)));
}

} // namespace coreplayer
