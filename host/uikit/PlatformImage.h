#pragma once

#include <cstdint>
#include <vector>

namespace host {

// A picture as the system's image object holds it: rows of 32-bit words
// (0xAARRGGBB, so blue first in memory), its size in pixels, its scale, the
// way the camera held it, and how its alpha byte reads. The kinds are the
// system's; their "first" and "last" name where the alpha sits in the
// system's own layouts, while this stand-in keeps every kind in the one word
// layout and the kind only says what the alpha byte means.
class PlatformImage {
public:
    enum class AlphaKind : uint8_t {
        kNone,
        kPremultipliedLast,
        kPremultipliedFirst,
        kLast,
        kFirst,
        kNoneSkipLast,
        kNoneSkipFirst,
        kOnly,
    };
    // How the picture must be turned to stand upright; the mirrored forms
    // are also flipped.
    enum Orientation : int32_t {
        kUp,
        kDown,
        kLeft,
        kRight,
        kUpMirrored,
        kDownMirrored,
        kLeftMirrored,
        kRightMirrored,
    };

    // The pixels hold width * height words, row after row.
    PlatformImage(int32_t width, int32_t height, AlphaKind alpha, std::vector<uint32_t> pixels, double scale = 1,
                  Orientation orientation = kUp);

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    double scale() const { return m_scale; }
    Orientation orientation() const { return m_orientation; }
    AlphaKind alphaKind() const { return m_alpha; }
    const std::vector<uint32_t>& pixels() const { return m_pixels; }

    // Premultiplied or straight alpha, first or last, or alpha alone.
    bool hasAlpha() const;
    // The pixels premultiplied: straight colour is multiplied by its alpha,
    // an alpha-only picture is black under its alpha, and a picture without
    // alpha is opaque.
    std::vector<uint32_t> premultipliedPixels() const;

private:
    int32_t m_width;
    int32_t m_height;
    AlphaKind m_alpha;
    std::vector<uint32_t> m_pixels;
    double m_scale;
    Orientation m_orientation;
};

} // namespace host
