/*
 * Combines premultiplied source pixels with a destination in place, for one pixel or a span. Both
 * entry points route the mode alike: a shader blend with an interpreter goes to runShaderBlend,
 * modes 3 to 14 go channel by channel through blendSeparable, and everything else becomes
 * source-over. The separable path computes colour and alpha by separate formulas and clamps each
 * result. Two loops at the end convert between packed ARGB words and wide pixels.
 */
#include "player/render/raster/BlendModes.h"

#include <algorithm>

#include "player/render/raster/PixelRows.h"
#include "player/render/raster/shader/ShaderBlend.h"

namespace coreplayer {

namespace {

// v / 255 rounded, for products of two 0..255 values.
int32_t r(int32_t v)
{
    // The argument must not be negative, since it is taken as unsigned. Multiples of 255 divide
    // exactly: 65025 + 254 + 1 = 65280, and 65280 >> 8 = 255.
    const uint32_t u = uint32_t(v);
    return int32_t((u + (u >> 8) + 1) >> 8);
}

// The same for values that may be negative.
int32_t q(int32_t v)
{
    return (v + ((v + 255) >> 8) + 256) >> 8;
}

int32_t overAlpha(int32_t sA, int32_t dA)
{
    // The shortcut agrees with the sum, because at dA 255 r returns exactly 255 - sA.
    return dA == 255 ? 255 : sA + r(dA * (255 - sA));
}

// The overlay and hardlight formula once the test has chosen its branch.
int32_t lightChannel(bool upper, int32_t s, int32_t d, int32_t sA, int32_t dA)
{
    // Both branches stay the same when s swaps with d and sA with dA, so overlay and hardlight can
    // share them and differ only in their test.
    if (upper)
        return d + s - q((sA - s) * dA + d * (2 * s - sA));
    return r(d * (255 - sA) + (2 * d - dA + 255) * s);
}

int32_t blendChannel(int32_t mode, int32_t s, int32_t d, int32_t sA, int32_t dA)
{
    switch (mode) {
    case kBlendMultiply:
        return r(d * (255 - sA) + (d - dA + 255) * s);
    case kBlendScreen:
        return r(255 * s - d * (s - 255));
    case kBlendLighten:
        return std::max(s + r(d * (255 - sA)), d + r(s * (255 - dA)));
    case kBlendDarken:
        return std::min(s + r(d * (255 - sA)), d + r(s * (255 - dA)));
    case kBlendDifference:
        return r(255 * (s + d) - 2 * std::min(s * dA, d * sA));
    case kBlendAdd:
        return std::min(d + s, 255);
    case kBlendSubtract:
        return std::max(d - s, 0);
    // Takes only the source's alpha, not its colour: at sA 255 the channel becomes 255 - d, at 0
    // it stays d.
    case kBlendInvert:
        return r(255 * sA + 255 * d - 2 * sA * d);
    case kBlendAlpha:
        return r(sA * d);
    case kBlendErase:
        return r((255 - sA) * d);
    case kBlendOverlay:
        // Overlay chooses by the destination against half its alpha; hardlight, the default,
        // chooses by the source against half its own.
        return lightChannel(d > dA >> 1, s, d, sA, dA);
    default:
        return lightChannel(s > sA >> 1, s, d, sA, dA);
    }
}

int32_t blendAlpha(int32_t mode, int32_t sA, int32_t dA)
{
    switch (mode) {
    case kBlendAdd:
    case kBlendSubtract:
        return std::min(dA + sA, 255);
    case kBlendAlpha:
        return r(sA * dA);
    case kBlendErase:
        return r((255 - sA) * dA);
    default:
        return overAlpha(sA, dA);
    }
}

bool isSeparableMode(int32_t mode)
{
    return mode >= kBlendMultiply && mode <= kBlendHardlight;
}

// Channels leave the formulas within 0..255 for premultiplied inputs; others
// are kept in range rather than wrapped.
uint16_t channelOf(int32_t v)
{
    return uint16_t(std::clamp(v, 0, 255));
}

void blendSeparable(const WidePixel& source, WidePixel& destination, int32_t mode)
{
    const int32_t sA = source.alpha & 0xff;
    const int32_t dA = destination.alpha & 0xff;
    const auto channel = [&](uint16_t s, uint16_t d) { return channelOf(blendChannel(mode, s & 0xff, d & 0xff, sA, dA)); };
    destination = WidePixel{channel(source.blue, destination.blue), channel(source.green, destination.green),
                            channel(source.red, destination.red), channelOf(blendAlpha(mode, sA, dA))};
}

} // namespace

// Without a shader program a shader blend is normal, as in the span form:
// a made-up pixel would not be premultiplied.
void blendPixelWithMode(const WidePixel& source, WidePixel& destination, int32_t mode, ShaderInterpreter* shader)
{
    if (mode == kBlendShader && shader)
        runShaderBlend(*shader, &source, &destination, 1, true);
    else if (isSeparableMode(mode))
        blendSeparable(source, destination, mode);
    else
        blendOverConstant(source, &destination, 1);
}

void blendSpanWithMode(const WidePixel* source, WidePixel* destination, int32_t count, int32_t mode,
                       bool constantSource, ShaderInterpreter* shader)
{
    if (mode == kBlendShader && shader) {
        runShaderBlend(*shader, source, destination, count, constantSource);
        return;
    }
    // Source-over has its own row loops, so normal, layer and unknown modes never reach the
    // per-channel switch.
    if (!isSeparableMode(mode)) {
        if (constantSource)
            blendOverConstant(*source, destination, count);
        else
            blendOverRow(source, destination, count);
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        blendSeparable(constantSource ? *source : source[i], destination[i], mode);
}

void blendOverConstant(const WidePixel& pixel, WidePixel* run, int32_t count)
{
    // This runs from 1 to 256, so an all-zero source leaves the run as it is and an opaque one
    // replaces it. No source channel may exceed its alpha, or a sum could pass 255 and be cut by
    // the mask. Alpha and channel 128 over 255: 255 * 128 >> 8 = 127, plus 128 gives 255.
    const uint32_t keep = 256 - (pixel.alpha & 0xff);
    // Two channels share a word 16 bits apart, so one multiplication scales both; the mask then
    // drops the fraction bits that the upper one shifts into the gap.
    const uint32_t low = uint32_t(pixel.green) << 16 | pixel.blue;
    const uint32_t high = uint32_t(pixel.alpha) << 16 | pixel.red;
    for (int32_t i = 0; i < count; ++i) {
        WidePixel& p = run[i];
        const uint32_t outLow = (low + (((uint32_t(p.green) << 16 | p.blue) * keep) >> 8)) & 0x00ff00ff;
        const uint32_t outHigh = (high + (((uint32_t(p.alpha) << 16 | p.red) * keep) >> 8)) & 0x00ff00ff;
        p = WidePixel{uint16_t(outLow), uint16_t(outLow >> 16), uint16_t(outHigh), uint16_t(outHigh >> 16)};
    }
}

void widePixelsFromArgb(WidePixel* out, const uint32_t* argb, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = WidePixel::fromWord(argb[i]);
}

void argbFromWidePixels(uint32_t* out, const WidePixel* pixels, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const WidePixel& p = pixels[i];
        out[i] = uint32_t(p.alpha & 0xff) << 24 | uint32_t(p.red & 0xff) << 16 | uint32_t(p.green & 0xff) << 8
                 | (p.blue & 0xff);
    }
}

} // namespace coreplayer
