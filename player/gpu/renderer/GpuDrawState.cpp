/*
 * Works out the blend mode of a draw from its enclosing layers, and applies colour transforms to
 * single colours.
 */
#include "player/gpu/renderer/GpuDrawState.h"

#include <algorithm>

namespace coreplayer {

int32_t effectiveBlend(const GpuBlendModes* stack, int32_t defaultMode)
{
    if (!stack || stack->count == 0)
        return defaultMode;
    const int32_t count = std::min<int32_t>(stack->count, GpuBlendModes::kMaxEntries);
    if (count == 1)
        return stack->modes[0];
    const uint16_t lastTag = stack->tags[count - 1];
    int32_t start = count - 1;
    // Walks back to the start of the innermost run. Tags 0, 5, 5 give start 1, then 2 as the tag
    // is not 0, so only the last mode counts; with tags 0, 5 nothing is left and the default is
    // returned.
    while (start > 0 && stack->tags[start - 1] == lastTag)
        --start;
    if (lastTag != 0)
        ++start;
    if (defaultMode >= kBlendLayer || start >= count)
        return defaultMode;
    int32_t mode = defaultMode;
    for (int32_t k = start; k < count && mode < kBlendLayer; ++k)
        mode = std::max<int32_t>(mode, stack->modes[k]);
    return mode;
}

bool isAlphaOnlyTransform(const ColorTransform& t)
{
    // The unsigned cast turns a negative alpha multiplier into a large value, so one test bounds
    // it to 0 to 256.
    return uint16_t(t.alpha.multiplier) <= 256 && t.red.multiplier == 256 && t.green.multiplier == 256 &&
           t.blue.multiplier == 256 && t.alpha.offset == 0 && t.red.offset == 0 && t.green.offset == 0 &&
           t.blue.offset == 0;
}

namespace {

uint32_t transformChannel(uint32_t value, const ColorTransform::Pair& pair)
{
    // Multipliers count 256 as 1: 200 with multiplier 128 and offset 10 gives 110. Results outside
    // 0 to 255 are clamped, so they cannot spill into a neighbouring channel.
    const int32_t result = ((int32_t(value) * pair.multiplier) >> 8) + pair.offset;
    return uint32_t(std::clamp(result, 0, 255));
}

} // namespace

uint32_t transformArgb(uint32_t argb, const ColorTransform& t)
{
    return transformChannel(argb >> 24, t.alpha) << 24 | transformChannel((argb >> 16) & 0xff, t.red) << 16 |
           transformChannel((argb >> 8) & 0xff, t.green) << 8 | transformChannel(argb & 0xff, t.blue);
}

} // namespace coreplayer
