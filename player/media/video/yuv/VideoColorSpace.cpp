/*
 * Derives the four chroma factors of a colour space from its luma weights, for buildTable to turn
 * into lookup terms.
 */
#include "player/media/video/yuv/VideoColorSpace.h"

#include "player/media/video/yuv/YuvColorTable.h"

namespace coreplayer {

namespace {

constexpr double kVideoChromaScale = 255.0 / 224.0;

} // namespace

VideoColorSpace::Coefficients VideoColorSpace::coefficients(int32_t colorSpace, bool videoRange)
{
    const LumaWeights k = lumaWeightsOf(colorSpace);
    const double scale = videoRange ? kVideoChromaScale : 1.0;
    // Luma is the weighted sum of the three channels, so solving it for green divides by green's
    // weight: full-range BT.601 gives 0.714 and 0.344.
    const double green = 1 - k.kr - k.kb;
    Coefficients out{};
    out[kCrToRed] = (2 - 2 * k.kr) * scale;
    out[kCbToBlue] = (2 - 2 * k.kb) * scale;
    out[kCrToGreen] = k.kr * (2 - 2 * k.kr) * scale / green;
    out[kCbToGreen] = k.kb * (2 - 2 * k.kb) * scale / green;
    return out;
}

} // namespace coreplayer
