/*
 * Keeps a picture's pixels as they were given and makes a premultiplied copy on request. The alpha
 * kind alone decides how each word is converted; the stored pixels stay unchanged.
 */
#include "host/uikit/PlatformImage.h"

#include <utility>

namespace host {

namespace {

uint32_t premultiplied(uint32_t pixel)
{
    const uint32_t alpha = pixel >> 24;
    uint32_t word = alpha << 24;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const uint32_t channel = (pixel >> shift) & 0xff;
        // Adding 127 rounds to the nearest value: channel 101 at alpha 128 gives 13055 / 255 = 51,
        // where plain division would give 50.
        word |= ((channel * alpha + 127) / 255) << shift;
    }
    return word;
}

} // namespace

PlatformImage::PlatformImage(int32_t width, int32_t height, AlphaKind alpha, std::vector<uint32_t> pixels,
                             double scale, Orientation orientation)
    : m_width(width), m_height(height), m_alpha(alpha), m_pixels(std::move(pixels)), m_scale(scale),
      m_orientation(orientation)
{
}

bool PlatformImage::hasAlpha() const
{
    return m_alpha != AlphaKind::kNone && m_alpha != AlphaKind::kNoneSkipFirst && m_alpha != AlphaKind::kNoneSkipLast;
}

std::vector<uint32_t> PlatformImage::premultipliedPixels() const
{
    std::vector<uint32_t> out(m_pixels);
    for (uint32_t& pixel : out) {
        switch (m_alpha) {
        case AlphaKind::kPremultipliedFirst:
        case AlphaKind::kPremultipliedLast:
            break;
        case AlphaKind::kFirst:
        case AlphaKind::kLast:
            pixel = premultiplied(pixel);
            break;
        case AlphaKind::kOnly:
            // Black is valid premultiplied colour at any alpha, so no scaling is needed.
            pixel &= 0xff000000u;
            break;
        case AlphaKind::kNone:
        case AlphaKind::kNoneSkipFirst:
        case AlphaKind::kNoneSkipLast:
            // The alpha byte carries no meaning in these kinds, so whatever it holds is
            // overwritten with 255.
            pixel |= 0xff000000u;
            break;
        }
    }
    return out;
}

} // namespace host
