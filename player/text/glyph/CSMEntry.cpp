/*
 * Computes one glyph's cutoffs: a row is copied, interpolated by size when two rows bracket it,
 * then shifted by the clamped thickness and sharpness.
 */
#include "player/text/glyph/CSMEntry.h"

#include <algorithm>
#include <cmath>

namespace coreplayer {

const CSMEntry CSMEntry::kFallback{16.0f, CSMEntry::kDark, 0.5f, -0.56f, 1.0f, 0, 0};

namespace {

// Script setters store what they are given: a NaN must not poison every
// cutoff of the glyph, so it modulates nothing.
float clampedModulation(float value, float limit)
{
    if (std::isnan(value))
        return 0;
    // Thickness therefore saturates at 200 and sharpness at 400, in either direction.
    return std::clamp(value / 10000.0f, -limit, limit);
}

} // namespace

CSMEntry CSMEntry::interpolate(float thickness, float sharpness, const CSMEntry* lower, const CSMEntry* upper,
                               float size)
{
    const CSMEntry* base = lower ? lower : upper ? upper : &kFallback;
    CSMEntry entry = *base;
    if (lower && upper) {
        // Needs lower->fontSize <= size < upper->fontSize, as bracket() delivers; equal sizes
        // would divide by zero.
        const float t = (size - lower->fontSize) / (upper->fontSize - lower->fontSize);
        entry.insideCutoff = lower->insideCutoff + (upper->insideCutoff - lower->insideCutoff) * t;
        entry.outsideCutoff = lower->outsideCutoff + (upper->outsideCutoff - lower->outsideCutoff) * t;
    }
    const float sharp = clampedModulation(sharpness, 0.04f);
    const float thick = clampedModulation(thickness, 0.02f);
    // Sharpness moves the two cutoffs towards each other, thickness moves both the same way: 200
    // at size 20 lowers each by 0.4.
    entry.effectiveInside = entry.insideCutoff + (-0.5f * sharp - thick) * size;
    entry.effectiveOutside = entry.outsideCutoff + (0.5f * sharp - thick) * size;
    return entry;
}

} // namespace coreplayer
