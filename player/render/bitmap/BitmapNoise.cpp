/*
 * Fills the part of a rectangle that lies on a 32-bit surface with repeatable noise. fill clips
 * the rectangle, locks the surface and hands each row to one NoiseRow, whose generator state runs
 * on across rows, so the same seed, settings and clipped size give the same pixels.
 */
#include "player/render/bitmap/BitmapNoise.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>

#include "player/geom/ArgbColor.h"
#include "player/render/surface/PlatformBitmap.h"

namespace coreplayer {

namespace {

constexpr int32_t kRandomModulus = 2147483647;

// Zero would stay zero and seeds past the modulus (every negative one,
// taken unsigned) would leave its range.
int32_t firstState(int32_t seed)
{
    if (seed == 0)
        return 1;
    // Seed -1 is 4294967295 unsigned and starts at 2147483646, as does every other negative seed.
    return uint32_t(seed) >= uint32_t(kRandomModulus) ? kRandomModulus - 1 : seed;
}

class NoiseRow {
public:
    NoiseRow(const NoiseSettings& settings, bool transparent, int32_t state)
        : m_settings(settings), m_range(settings.high - settings.low + 1), m_transparent(transparent),
          m_state(state)
    {
    }

    void write(uint32_t* pixels, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            pixels[i] = nextPixel();
    }

private:
    // With low 10 and high 20 the range is 11: state 16807 leaves remainder 10 and gives 20.
    uint32_t spread(int32_t value) const { return m_settings.low + uint32_t(value) % m_range; }

    // The first number of a pixel is drawn whether a channel takes it or not.
    uint32_t draw(bool first)
    {
        if (!first)
            m_state = BitmapNoise::nextRandom(m_state);
        return spread(m_state);
    }

    // From state 1 with the default settings, the first pixel's red is 16807 % 256 = 167; green
    // takes the next state, 282475249, and gives 241.
    uint32_t nextPixel()
    {
        m_state = BitmapNoise::nextRandom(m_state);
        uint32_t colour = 0;
        if (m_settings.grayScale) {
            const uint32_t grey = spread(m_state);
            colour = grey << 16 | grey << 8 | grey;
        } else {
            bool first = true;
            for (uint32_t bit : {kNoiseRed, kNoiseGreen, kNoiseBlue}) {
                if ((m_settings.channels & bit) == 0)
                    continue;
                const int shift = bit == kNoiseRed ? 16 : bit == kNoiseGreen ? 8 : 0;
                colour |= draw(first) << shift;
                first = false;
            }
        }
        if (!m_transparent || (m_settings.channels & kNoiseAlpha) == 0)
            return colour | 0xff000000;
        // Alpha comes last and steps the generator again, even when no colour channel was
        // selected.
        return premultiplyArgb(colour | 0xff000000, draw(false));
    }

    const NoiseSettings& m_settings;
    uint32_t m_range;
    bool m_transparent;
    int32_t m_state;
};

} // namespace

int32_t BitmapNoise::nextRandom(int32_t state)
{
    // Splitting the product keeps it within 32 bits: the left term is at most 16807 x 127772 =
    // 2147464004, just under the modulus.
    const int32_t next = 16807 * (state % 127773) - 2836 * (state / 127773);
    return next > 0 ? next : next + kRandomModulus;
}

void BitmapNoise::fill(PlatformBitmap& surface, const SRECT& rect, const NoiseSettings& settings)
{
    if (!surface.isValid() || platformBitsPerPixel(surface.format()) != 32)
        return;
    const SRECT area{std::max(rect.xmin, 0), std::min(rect.xmax, surface.width()), std::max(rect.ymin, 0),
                     std::min(rect.ymax, surface.height())};
    if (area.xmin >= area.xmax || area.ymin >= area.ymax || !surface.lock(&area))
        return;
    int32_t rowBytes = 0;
    if (uint8_t* row = PlatformBitmap::pixelAddress(surface, area, &rowBytes)) {
        NoiseRow noise(settings, surface.format() == kPlatformPremultiplied32, firstState(settings.seed));
        for (int32_t y = area.ymin; y < area.ymax; ++y, row += rowBytes)
            noise.write(reinterpret_cast<uint32_t*>(row), area.xmax - area.xmin);
    }
    // Also reached when pixelAddress gave null, so the lock taken above is still released.
    surface.unlock(false);
}

} // namespace coreplayer
