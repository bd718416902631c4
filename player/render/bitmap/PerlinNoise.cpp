/*
 * Clips a rectangle to a surface, locks it and writes noise into it pixel by pixel. render seeds
 * one set of tables, Turbulence turns them into an octave sum for a table and a point, and
 * PerlinPixels assigns tables to channels and packs the sums into a premultiplied word. Both
 * helpers hold references to the tables and to render's clamped copy of the settings, so neither
 * may outlive that call. Points are counted from the corner of the clipped rectangle, not from
 * that of the surface.
 */
#include "player/render/bitmap/PerlinNoise.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "player/render/bitmap/BitmapNoise.h"
#include "player/render/surface/PlatformBitmap.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

constexpr int32_t kLatticeSize = 256;
// Room for a sum of two lattice values: 255 + 255 = 510 is still below 514, so noise needs no mask
// on its second lookup.
constexpr int32_t kTableEntries = kLatticeSize + kLatticeSize + 2;
// A multiple of 256, so adding it to a coordinate leaves the lattice cell unchanged.
constexpr double kLatticeOffset = 4096;
constexpr int32_t kRandomModulus = 2147483647;

// The lattice and gradients of one call: 2,056 and 32,896 bytes.
struct PerlinTables {
    int32_t lattice[kTableEntries];
    double gradient[4][kTableEntries][2];
};

// Where the lattice wraps when stitching; grows with each octave. Kept in
// doubles: after a few dozen octaves it passes every integer type.
struct StitchLimits {
    double width;
    double height;
    double wrapX;
    double wrapY;
};

// Brings a seed into 1..2147483646, the range the generator needs: 0 becomes 1, -5 becomes 6 and
// 2147483647 becomes 2147483646. Done in 64 bits so that negating the lowest seed cannot overflow.
int64_t firstPerlinState(int32_t seed)
{
    int64_t state = seed;
    if (state <= 0)
        state = -(state % (kRandomModulus - 1)) + 1;
    return std::min<int64_t>(state, kRandomModulus - 1);
}

int32_t drawNext(int64_t& state)
{
    state = BitmapNoise::nextRandom(int32_t(state));
    return int32_t(state);
}

// The gradients of the four tables are drawn first and the shuffle continues the same sequence, so
// changing the order or number of draws changes the picture of every seed.
void buildTables(PerlinTables& t, int32_t seed)
{
    int64_t state = firstPerlinState(seed);
    for (auto& table : t.gradient) {
        for (int32_t i = 0; i < kLatticeSize; ++i) {
            t.lattice[i] = i;
            // A remainder of 0..511 becomes -1..0.996: 0 gives -1, 256 gives 0.
            for (double& component : table[i])
                component = double(drawNext(state) % (kLatticeSize + kLatticeSize) - kLatticeSize) / kLatticeSize;
            const double length = std::sqrt(table[i][0] * table[i][0] + table[i][1] * table[i][1]);
            // Both components can draw zero; that gradient stays zero rather
            // than turning every sample that meets it into NaN.
            if (length > 0) {
                table[i][0] /= length;
                table[i][1] /= length;
            }
        }
    }
    for (int32_t i = kLatticeSize - 1; i > 0; --i) {
        // The partner comes from the whole table, not just from the entries up to i; narrowing the
        // range would give another lattice for the same seed.
        const int32_t j = drawNext(state) % kLatticeSize;
        std::swap(t.lattice[i], t.lattice[j]);
    }
    // Repeats the start of the tables behind entry 255, so an index past the end reads its wrapped
    // entry. The last two rounds copy entries 256 and 257, which the first two rounds have
    // written.
    for (int32_t i = 0; i < kLatticeSize + 2; ++i) {
        t.lattice[kLatticeSize + i] = t.lattice[i];
        for (auto& table : t.gradient)
            for (int32_t j = 0; j < 2; ++j)
                table[kLatticeSize + i][j] = table[i][j];
    }
}

int32_t latticeIndex(double cell)
{
    if (!std::isfinite(cell))
        return 0;
    // fmod comes before the cast because a late octave's cell can exceed 64 bits. The mask then
    // wraps negatives: -1 becomes 255.
    return int32_t(int64_t(std::fmod(cell, kLatticeSize))) & (kLatticeSize - 1);
}

double sCurve(double t)
{
    // Goes from 0 to 1 with a flat slope at both ends, so neighbouring cells join without a
    // crease; 0.25 gives 0.15625.
    return t * t * (3 - 2 * t);
}

double lerp(double t, double a, double b)
{
    return a + t * (b - a);
}

class Turbulence {
public:
    Turbulence(const PerlinTables& tables, const PerlinSettings& settings, const SRECT& area,
               const double* offsetsX, const double* offsetsY)
        : m_t(tables), m_settings(settings), m_offsetsX(offsetsX), m_offsetsY(offsetsY)
    {
        // A base of 0 gives frequency 0: the coordinate then stays at 4096 and the noise does not
        // change along that axis. The sign of a base is ignored.
        m_frequencyX = settings.baseX == 0 ? 0 : 1 / std::fabs(settings.baseX);
        m_frequencyY = settings.baseY == 0 ? 0 : 1 / std::fabs(settings.baseY);
        const int32_t width = area.xmax - area.xmin;
        const int32_t height = area.ymax - area.ymin;
        if (!settings.stitch || width <= 0 || height <= 0)
            return;
        m_stitching = true;
        m_frequencyX = stitchedFrequency(m_frequencyX, width);
        m_frequencyY = stitchedFrequency(m_frequencyY, height);
        // The product is whole but for rounding error; rounding it makes the later comparison with
        // the wrap exact.
        m_stitch.width = std::floor(m_frequencyX * width + 0.5);
        m_stitch.height = std::floor(m_frequencyY * height + 0.5);
        m_stitch.wrapX = m_stitch.width + kLatticeOffset;
        m_stitch.wrapY = m_stitch.height + kLatticeOffset;
    }

    // The octaves' sum for one gradient table at pixel (i, j) of the area.
    double sum(int32_t table, int32_t i, int32_t j) const
    {
        StitchLimits stitch = m_stitch;
        double total = 0;
        double amplitude = 255;
        double scale = 1;
        // Each octave doubles the frequency and halves the weight: 255, 127.5, 63.75. With no
        // octaves the sum is 0, which channelValue turns into 127 for fractal noise and 0 for
        // turbulence.
        for (int32_t octave = 0; octave < m_settings.octaves; ++octave) {
            const double x = (i + offset(m_offsetsX, octave)) * m_frequencyX * scale + kLatticeOffset;
            const double y = (j + offset(m_offsetsY, octave)) * m_frequencyY * scale + kLatticeOffset;
            const double n = noise(table, x, y, stitch);
            total += amplitude * (m_settings.fractal ? n : std::fabs(n));
            amplitude /= 2;
            scale *= 2;
            stitch.width *= 2;
            stitch.height *= 2;
            // Keeps wrap equal to width + 4096 as the width doubles: 3 cells wrap at 4099, and 2 *
            // 4099 - 4096 = 4102 is the wrap for 6.
            stitch.wrapX = 2 * stitch.wrapX - kLatticeOffset;
            stitch.wrapY = 2 * stitch.wrapY - kLatticeOffset;
        }
        return total;
    }

private:
    // The nearer of the two frequencies whose periods fit the size whole.
    static double stitchedFrequency(double frequency, int32_t size)
    {
        if (frequency == 0)
            return 0;
        // A base of 30 over 100 pixels makes 3.33 periods, so the choice is 0.03 or 0.04; the
        // ratios 1.11 and 1.2 pick 0.03, three whole periods. Below one period low is 0, its ratio
        // is infinite and high wins.
        const double low = std::floor(frequency * size) / size;
        const double high = std::ceil(frequency * size) / size;
        return frequency / low < high / frequency ? low : high;
    }

    static double offset(const double* offsets, int32_t octave) { return offsets ? offsets[octave] : 0; }

    double wrapped(double cell, double wrap, double size) const
    {
        // With 3 cells, cell 4099 becomes 4096, so the right edge uses the gradients of the left
        // one and the tiles meet.
        return m_stitching && cell >= wrap ? cell - size : cell;
    }

    double noise(int32_t table, double x, double y, const StitchLimits& stitch) const
    {
        // Rounding (ties to even) lands on the same noise as the floor: a
        // point on a lattice line is either cell's edge.
        const double cellX = std::nearbyint(x - 0.5);
        const double cellY = std::nearbyint(y - 0.5);
        const double rx0 = x - cellX;
        const double ry0 = y - cellY;
        const double rx1 = rx0 - 1;
        const double ry1 = ry0 - 1;
        const int32_t bx0 = latticeIndex(wrapped(cellX, stitch.wrapX, stitch.width));
        const int32_t bx1 = latticeIndex(wrapped(cellX + 1, stitch.wrapX, stitch.width));
        const int32_t by0 = latticeIndex(wrapped(cellY, stitch.wrapY, stitch.height));
        const int32_t by1 = latticeIndex(wrapped(cellY + 1, stitch.wrapY, stitch.height));
        const int32_t i = m_t.lattice[bx0];
        const int32_t j = m_t.lattice[bx1];
        const auto& g = m_t.gradient[table];
        // The first digit in a name is the column of the cell's corner, the second its row; each
        // corner's gradient is multiplied by the distance from that corner.
        const double* q00 = g[m_t.lattice[i + by0]];
        const double* q10 = g[m_t.lattice[j + by0]];
        const double* q01 = g[m_t.lattice[i + by1]];
        const double* q11 = g[m_t.lattice[j + by1]];
        const double sx = sCurve(rx0);
        const double sy = sCurve(ry0);
        const double a = lerp(sx, rx0 * q00[0] + ry0 * q00[1], rx1 * q10[0] + ry0 * q10[1]);
        const double b = lerp(sx, rx0 * q01[0] + ry1 * q01[1], rx1 * q11[0] + ry1 * q11[1]);
        return lerp(sy, a, b);
    }

    const PerlinTables& m_t;
    const PerlinSettings& m_settings;
    const double* m_offsetsX;
    const double* m_offsetsY;
    double m_frequencyX = 0;
    double m_frequencyY = 0;
    bool m_stitching = false;
    StitchLimits m_stitch{0, 0, 0, 0};
};

// A channel's sum as a byte value before clamping; what overflows or is
// not a number (frequencies past every finite value) is held to the range.
int32_t channelValue(double sum, bool fractal)
{
    if (std::isnan(sum))
        return 0;
    const double held = std::clamp(fractal ? sum + 255 : sum, -65536.0, 65536.0);
    const auto rounded = int32_t(std::lround(held));
    // Fractal sums are centred: -255 gives 0, 0 gives 127 and 255 gives 255.
    return fractal ? rounded >> 1 : rounded;
}

class PerlinPixels {
public:
    PerlinPixels(const Turbulence& turbulence, const PerlinSettings& settings, bool transparent)
        : m_turbulence(turbulence), m_settings(settings)
    {
        const bool grey = settings.grayScale;
        // Tables are handed out in order to the channels in use, alpha last. With red and blue on,
        // blue takes table 1, not 2, so a channel's noise depends on which channels before it are
        // on.
        int32_t table = 0;
        for (int32_t c = 0; c < 3; ++c)
            m_colourTable[c] = (grey ? c == 0 : (settings.channels & (1u << c)) != 0) ? table++ : -1;
        m_alphaTable = transparent && (settings.channels & kNoiseAlpha) ? table : -1;
    }

    uint32_t at(int32_t i, int32_t j) const
    {
        // Alpha comes first because it is the ceiling for the colours: under alpha 120 a red of
        // 200 is stored as 120, which keeps the word validly premultiplied.
        const int32_t alpha = m_alphaTable < 0 ? 255 : std::clamp(value(m_alphaTable, i, j), 0, 255);
        int32_t colour[3] = {0, 0, 0};
        for (int32_t c = 0; c < 3; ++c)
            if (m_colourTable[c] >= 0)
                colour[c] = std::clamp(value(m_colourTable[c], i, j), 0, alpha);
        if (m_settings.grayScale)
            colour[1] = colour[2] = colour[0];
        // Red is channel bit 1, stored in the third byte.
        return uint32_t(alpha) << 24 | uint32_t(colour[0]) << 16 | uint32_t(colour[1]) << 8 | uint32_t(colour[2]);
    }

private:
    int32_t value(int32_t table, int32_t i, int32_t j) const
    {
        return channelValue(m_turbulence.sum(table, i, j), m_settings.fractal);
    }

    const Turbulence& m_turbulence;
    const PerlinSettings& m_settings;
    int32_t m_colourTable[3];
    int32_t m_alphaTable;
};

} // namespace

bool PerlinNoise::render(PlatformBitmap& surface, const SRECT& rect, const PerlinSettings& settings,
                         const double* offsetsX, const double* offsetsY)
{
    if (!surface.isValid() || platformBitsPerPixel(surface.format()) != 32)
        return false;
    const SRECT area{std::max(rect.xmin, 0), std::min(rect.xmax, surface.width()), std::max(rect.ymin, 0),
                     std::min(rect.ymax, surface.height())};
    if (area.xmin >= area.xmax || area.ymin >= area.ymax)
        return false;
    // Some 35,000 bytes, kept off the stack; failure just means nothing is drawn.
    auto* tables = static_cast<PerlinTables*>(TVgc::systemAlloc(sizeof(PerlinTables), TVgc::kSystemAllocCanFail));
    if (!tables)
        return false;
    bool drawn = false;
    if (surface.lock(&area)) {
        int32_t rowBytes = 0;
        if (uint8_t* row = PlatformBitmap::pixelAddress(surface, area, &rowBytes)) {
            buildTables(*tables, settings.seed);
            // The clamped copy has to stay in scope as long as the two objects below, which refer
            // to it.
            PerlinSettings held = settings;
            held.octaves = std::clamp(settings.octaves, 0, 255);
            const Turbulence turbulence(*tables, held, area, offsetsX, offsetsY);
            const PerlinPixels pixels(turbulence, held, surface.format() == kPlatformPremultiplied32);
            for (int32_t j = 0; j < area.ymax - area.ymin; ++j, row += rowBytes) {
                auto* words = reinterpret_cast<uint32_t*>(row);
                for (int32_t i = 0; i < area.xmax - area.xmin; ++i)
                    words[i] = pixels.at(i, j);
            }
            drawn = true;
        }
        // Runs for every successful lock, also when no pixel address was found.
        surface.unlock(false);
    }
    TVgc::systemFree(tables);
    return drawn;
}

} // namespace coreplayer
