/*
 * Builds the constant table of the screen's framebuffer configurations from two row makers, one
 * per colour layout, and hands it out as a view.
 */
#include "platform/ios/gl/FramebufferConfig.h"

#include <array>

namespace vyr {

namespace {

constexpr FramebufferConfig rgba(int32_t depth, int32_t stencil, int32_t samples, bool retained, int32_t index)
{
    return {8, 8, 8, 8, 32, depth, stencil, samples, 0, retained, index};
}

// Bits per pixel is a parameter because the 4-sample rows keep 5-6-5 channels but count 32 bits.
constexpr FramebufferConfig rgb565(int32_t bitsPerPixel, int32_t depth, int32_t stencil, int32_t samples, bool retained,
                                   int32_t index)
{
    return {5, 6, 5, 0, bitsPerPixel, depth, stencil, samples, 0, retained, index};
}

// Each row's last number must equal its position, and the bit masks in EAGLPlatform.cpp use that
// number as bit position. Row 9 is 16-bit, retained, so bit 9 is set in both masks; moving a row
// means changing them too.
constexpr std::array<FramebufferConfig, 32> kScreenConfigs = {
    rgba(24, 8, 2, false, 0),         rgba(24, 8, 1, false, 1),         rgba(24, 8, 0, false, 2),
    rgba(24, 8, 2, true, 3),          rgba(24, 8, 1, true, 4),          rgba(24, 8, 0, true, 5),
    rgb565(16, 24, 8, 2, false, 6),   rgb565(16, 24, 8, 1, false, 7),   rgb565(16, 24, 8, 0, false, 8),
    rgb565(16, 24, 8, 2, true, 9),    rgb565(16, 24, 8, 1, true, 10),   rgb565(16, 24, 8, 0, true, 11),
    rgba(0, 0, 2, false, 12),         rgba(0, 0, 1, false, 13),         rgba(0, 0, 0, false, 14),
    rgba(0, 0, 2, true, 15),          rgba(0, 0, 1, true, 16),          rgba(0, 0, 0, true, 17),
    rgb565(16, 0, 0, 2, false, 18),   rgb565(16, 0, 0, 1, false, 19),   rgb565(16, 0, 0, 0, false, 20),
    rgb565(16, 0, 0, 2, true, 21),    rgb565(16, 0, 0, 1, true, 22),    rgb565(16, 0, 0, 0, true, 23),
    rgba(24, 8, 4, false, 24),        rgba(0, 0, 4, false, 25),         rgba(24, 8, 4, true, 26),
    rgba(0, 0, 4, true, 27),          rgb565(32, 24, 8, 4, false, 28),  rgb565(32, 0, 0, 4, false, 29),
    rgb565(32, 24, 8, 4, true, 30),   rgb565(32, 0, 0, 4, true, 31),
};

} // namespace

// The view refers to static data and stays valid for the whole run.
std::span<const FramebufferConfig> screenFramebufferConfigs() { return kScreenConfigs; }

} // namespace vyr
