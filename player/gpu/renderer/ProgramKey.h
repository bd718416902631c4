#pragma once

// What a draw needs of its GLSL program, in eight bytes that the program
// cache compares and hashes as two little-endian words.

#include <cstdint>

namespace coreplayer {

struct ProgramKey {
    enum Family : uint16_t {
        kSolid = 1,
        kBitmap = 2,
        kGradient = 3,
        kTextureRect = 256,
        kColouredGlyph = 512,
    };
    enum Feature : uint16_t {
        kColourTransform = 0x0001,
        kScale9 = 0x0002,
        kProjective = 0x0004,
        kRepeat = 0x0008,
        kSwapRedBlue = 0x0010,
        kScale9Mapping = 0x0020,
        kVideoLuma = 0x0040,
        kVideoLumaAlpha = 0x0080,
        kVideoFullRange = 0x0100,
        kPerVertexUvt = 0x1000,
        kAlphaOnlyTransform = 0x2000,
    };
    enum Stroke : uint8_t {
        kFill = 0,
        kHairline = 1,
        kWideHairline = 2,
        kExtruded = 3,
        kMiterJoins = 4,
        kRoundJoins = 5,
        kSquareCaps = 6,
    };
    enum Gradient : uint8_t { kLinear = 0, kRadial = 1, kFocal = 2 };
    // The offset form of the textured rectangle.
    static constexpr uint16_t kOffsetVariant = 1;

    uint16_t variant = 0;
    uint16_t family = 0;
    uint16_t features = 0;
    uint8_t blendMode = 0;
    // Stroke kind in the high four bits, gradient kind in the low four.
    uint8_t strokeAndGradient = 0;

    static ProgramKey fill(uint16_t family, uint16_t features, uint8_t blendMode, uint8_t strokeKind,
                           uint8_t gradientKind = kLinear)
    {
        return {0, family, features, blendMode, uint8_t(strokeKind << 4 | gradientKind)};
    }
    static ProgramKey textureRect(uint16_t variant, uint16_t features, uint8_t blendMode)
    {
        return {variant, kTextureRect, features, blendMode, 0};
    }
    static ProgramKey colouredGlyph(uint8_t blendMode) { return {0, kColouredGlyph, 0, blendMode, 0}; }

    uint32_t word0() const { return uint32_t(variant) | uint32_t(family) << 16; }
    uint32_t word1() const { return uint32_t(features) | uint32_t(blendMode) << 16 | uint32_t(strokeAndGradient) << 24; }
    int32_t strokeKind() const { return strokeAndGradient >> 4; }
    int32_t gradientKind() const { return strokeAndGradient & 0x0f; }
    bool has(uint16_t feature) const { return (features & feature) != 0; }

    bool operator==(const ProgramKey&) const = default;
};

} // namespace coreplayer
