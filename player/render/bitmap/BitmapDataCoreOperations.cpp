// Pixel operations of bitmap data between two 32-bit surfaces: threshold
// tests, palette maps, channel merges and channel copies. The rectangles
// are clipped against both surfaces first; colour arithmetic runs on
// straight colour, stored premultiplied again on transparent surfaces.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "player/geom/ArgbColor.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/bitmap/CpuCount.h"
#include "player/render/surface/PlatformBitmap.h"

namespace coreplayer {

namespace {

// Rows are addressed as 32-bit words further on, so a surface of another format must be turned
// away before it is locked.
bool is32Bit(const PlatformBitmap& surface)
{
    const uint32_t format = surface.format();
    return format == kPlatformOpaque32 || format == kPlatformPremultiplied32;
}

bool isTransparent(const PlatformBitmap& surface)
{
    return surface.format() == kPlatformPremultiplied32;
}

// Both surfaces locked over the clipped rectangles, row by row.
class SurfacePair {
public:
    // Ends with both surfaces locked or neither. Each early return leaves the addresses null,
    // which ready reports.
    SurfacePair(PlatformBitmap& source, PlatformBitmap& destination, const SRECT& sourceRect,
                const SPOINT& point)
        : m_source(source), m_destination(destination)
    {
        if (!source.isValid() || !destination.isValid() || !is32Bit(source) || !is32Bit(destination))
            return;
        if (!clipCopyRects(source.width(), source.height(), destination.width(), destination.height(), sourceRect,
                           point, m_sourceArea, m_destinationArea))
            return;
        if (!source.lock(&m_sourceArea))
            return;
        if (!destination.lock(&m_destinationArea)) {
            // The destructor does nothing while m_locked is false, so the source's lock has to be
            // given back here.
            source.unlock(true);
            return;
        }
        // Set before the addresses are fetched, so that both surfaces are unlocked even if an
        // address comes back null.
        m_locked = true;
        m_sourceFirst = PlatformBitmap::pixelAddress(source, m_sourceArea, &m_sourceRowBytes);
        m_destinationFirst = PlatformBitmap::pixelAddress(destination, m_destinationArea, &m_destinationRowBytes);
    }

    ~SurfacePair()
    {
        if (!m_locked)
            return;
        // Unlocked in the reverse order of locking, with false for the surface that was written
        // and true for the one only read.
        m_destination.unlock(false);
        m_source.unlock(true);
    }

    // A second owner of the same locks would unlock both surfaces twice.
    SurfacePair(const SurfacePair&) = delete;
    SurfacePair& operator=(const SurfacePair&) = delete;

    // Must be true before a row is asked for or transform is called, as neither checks the
    // addresses.
    bool ready() const { return m_sourceFirst && m_destinationFirst; }
    // The clipped destination's size bounds the loops on both sides, so the two areas have to be
    // equally large.
    int32_t width() const { return m_destinationArea.xmax - m_destinationArea.xmin; }
    int32_t height() const { return m_destinationArea.ymax - m_destinationArea.ymin; }
    const SRECT& destinationArea() const { return m_destinationArea; }

    // Row 0 is the first row of the clipped area, not of the surface. The stride counts bytes, and
    // y is widened to ptrdiff_t before the multiplication so that the offset is not computed in 32
    // bits where pointers are wider.
    const uint32_t* sourceRow(int32_t y) const
    {
        return reinterpret_cast<const uint32_t*>(m_sourceFirst + ptrdiff_t(y) * m_sourceRowBytes);
    }
    uint32_t* destinationRow(int32_t y) const
    {
        return reinterpret_cast<uint32_t*>(m_destinationFirst + ptrdiff_t(y) * m_destinationRowBytes);
    }

    // Calls f(source word, destination word) for every pixel, storing what
    // it answers.
    template <class F>
    void transform(F f) const
    {
        for (int32_t y = 0; y < height(); ++y) {
            const uint32_t* in = sourceRow(y);
            uint32_t* out = destinationRow(y);
            for (int32_t x = 0; x < width(); ++x)
                out[x] = f(in[x], out[x]);
        }
    }

private:
    // Held by reference, so both surfaces must outlive the pair.
    PlatformBitmap& m_source;
    PlatformBitmap& m_destination;
    SRECT m_sourceArea;
    SRECT m_destinationArea;
    bool m_locked = false;
    uint8_t* m_sourceFirst = nullptr;
    uint8_t* m_destinationFirst = nullptr;
    int32_t m_sourceRowBytes = 0;
    int32_t m_destinationRowBytes = 0;
};

uint32_t straight(uint32_t word, bool transparent)
{
    return transparent ? unpremultiplyArgb(word) : word;
}

// A straight colour stored: alpha 255 on an opaque surface, else the colour
// premultiplied by its own alpha.
uint32_t stored(uint32_t argb, bool transparent)
{
    // The real alpha is passed separately while the word's own alpha byte is set to 255:
    // 0x80ff0000 goes in as 0xffff0000 with alpha 0x80.
    return transparent ? premultiplyArgb(argb | 0xff000000, argb >> 24) : argb | 0xff000000;
}

// Compares unsigned words. The default stands for operation 5, as threshold lets nothing outside 0
// to 5 through.
bool passes(uint32_t value, uint32_t threshold, int32_t operation)
{
    switch (operation) {
    case 0:
        return value < threshold;
    case 1:
        return value > threshold;
    case 2:
        return value == threshold;
    case 3:
        return value != threshold;
    case 4:
        return value <= threshold;
    default:
        return value >= threshold;
    }
}

// The default serves channel 8, alpha, but also catches values that are no channel, so callers
// need isChannel to tell them apart.
uint32_t channelShift(uint32_t channel)
{
    switch (channel) {
    case 1:
        return 16;
    case 2:
        return 8;
    case 4:
        return 0;
    default:
        return 24;
    }
}

// Just one channel bit may be set; a combination such as 3 is refused.
bool isChannel(uint32_t channel)
{
    return channel == 1 || channel == 2 || channel == 4 || channel == 8;
}

// The weights add up to 256, so multiplier 256 gives the source exactly and 0 the destination.
// With source 200, destination 100 and multiplier 128 the sum is 38400, which shifts down to 150.
// A result past 255 wraps instead of clamping: source 200 over 0 at multiplier 512 gives 400,
// stored as 144.
uint32_t mixed(uint32_t source, uint32_t destination, int32_t shift, uint32_t multiplier)
{
    const uint32_t s = (source >> shift) & 0xff;
    const uint32_t d = (destination >> shift) & 0xff;
    return (((s * multiplier + d * (256 - multiplier)) >> 8) & 0xff) << shift;
}

// The copy of a rectangle onto an overlapping place of its own bitmap is
// spread over the workers from this many pixels on.
constexpr int64_t kBandedCopyPixels = 65537;

// Rectangles that only share an edge do not overlap, as the max sides are exclusive.
bool overlaps(const SRECT& a, const SRECT& b)
{
    return a.xmin < b.xmax && b.xmin < a.xmax && a.ymin < b.ymax && b.ymin < a.ymax;
}

// A copy within one bitmap goes through an untouched copy of the source
// when the destination lies at or after the source's corner inside it
// (reading order would overwrite pixels before they are read), or when a
// large overlapping copy is spread over the workers.
bool needsCopyOfSource(const SRECT& rect, const SPOINT& point)
{
    // The rectangle may come with its sides reversed; the tests below need min before max.
    const SRECT normal{std::min(rect.xmin, rect.xmax), std::max(rect.xmin, rect.xmax),
                       std::min(rect.ymin, rect.ymax), std::max(rect.ymin, rect.ymax)};
    const bool inside =
        point.x >= normal.xmin && point.x <= normal.xmax && point.y >= normal.ymin && point.y <= normal.ymax;
    // For a rectangle from 0 to 10 each way, the points (3, 0) and (0, 1) come after its corner,
    // while (0, 0) does not.
    const bool after = point.y > normal.ymin || (point.y == normal.ymin && point.x > normal.xmin);
    if (inside && after)
        return true;
    // Widened before multiplying, since the product of two 32-bit sides may not fit in 32 bits. A
    // 256 by 256 copy has 65536 pixels and just misses the limit.
    const int64_t pixels = int64_t(normal.xmax - normal.xmin) * int64_t(normal.ymax - normal.ymin);
    const SRECT destination{point.x, point.x + (normal.xmax - normal.xmin), point.y,
                            point.y + (normal.ymax - normal.ymin)};
    return pixels >= kBandedCopyPixels && getCpuCount() >= 2 && overlaps(normal, destination);
}

} // namespace

// Tests and writes words as they are stored, without converting to straight colour, so colour
// lands in the surface exactly as passed. Returns how many pixels passed the test.
int32_t BitmapDataCore::threshold(PlatformBitmap& source, const SRECT& sourceRect, const SPOINT& destPoint,
                                  uint32_t threshold, uint32_t colour, uint32_t mask, int32_t operation,
                                  bool copySource, SRECT& changed)
{
    changed.setEmpty();
    // The operation is checked here because passes would take any unknown one for the last
    // comparison.
    if (!m_surface || operation < 0 || operation > 5)
        return 0;
    const SurfacePair pair(source, *m_surface, sourceRect, destPoint);
    if (!pair.ready())
        return 0;
    // The mask applies to both sides, so bits outside it never decide: mask 0x00ff0000 turns
    // threshold 0x80808080 into 0x00800000 and only red is compared.
    const uint32_t limit = threshold & mask;
    int32_t count = 0;
    for (int32_t y = 0; y < pair.height(); ++y) {
        const uint32_t* in = pair.sourceRow(y);
        uint32_t* out = pair.destinationRow(y);
        for (int32_t x = 0; x < pair.width(); ++x) {
            const uint32_t word = in[x];
            if (passes(word & mask, limit, operation)) {
                out[x] = colour;
                ++count;
            } else if (copySource) {
                out[x] = word;
            }
        }
    }
    // Reports the whole clipped area, even when no pixel passed.
    changed = pair.destinationArea();
    return count;
}

// Reads from this bitmap and writes to the surface given, the other way round from merge and
// copyChannel. A null table leaves its channel as it was.
void BitmapDataCore::paletteMap(PlatformBitmap& destination, const SRECT& sourceRect, const SPOINT& destPoint,
                                const uint32_t* red, const uint32_t* green, const uint32_t* blue,
                                const uint32_t* alpha, SRECT& changed)
{
    changed.setEmpty();
    if (!m_surface)
        return;
    const SurfacePair pair(*m_surface, destination, sourceRect, destPoint);
    if (!pair.ready())
        return;
    const bool sourceTransparent = isTransparent(*m_surface);
    const bool destinationTransparent = isTransparent(destination);
    // The four parts are added rather than or-ed, so overlapping bits carry: 0x80 from the red
    // table plus 0x80 from the blue one makes 0x100, which is 1 in green.
    pair.transform([&](uint32_t word, uint32_t) {
        const uint32_t s = straight(word, sourceTransparent);
        // Table entries are whole words and may spill into other channels.
        const uint32_t sum = (red ? red[(s >> 16) & 0xff] : s & 0xff0000) + (green ? green[(s >> 8) & 0xff] : s & 0xff00)
                             + (blue ? blue[s & 0xff] : s & 0xff) + (alpha ? alpha[s >> 24] : s & 0xff000000);
        // Alpha is taken from the finished sum, so table entries that spill into the top byte also
        // change how the colour is premultiplied.
        return destinationTransparent ? premultiplyArgb(sum | 0xff000000, sum >> 24) : sum | 0xff000000;
    });
    changed = pair.destinationArea();
}

void BitmapDataCore::merge(PlatformBitmap& source, const SRECT& sourceRect, const SPOINT& destPoint,
                           uint32_t redMultiplier, uint32_t greenMultiplier, uint32_t blueMultiplier,
                           uint32_t alphaMultiplier, SRECT& changed)
{
    changed.setEmpty();
    if (!m_surface)
        return;
    const SurfacePair pair(source, *m_surface, sourceRect, destPoint);
    if (!pair.ready())
        return;
    const bool sourceTransparent = isTransparent(source);
    const bool destinationTransparent = isTransparent(*m_surface);
    // Both words are made straight before mixing, since premultiplied channels would already be
    // weighted by their own alphas.
    pair.transform([&](uint32_t in, uint32_t out) {
        const uint32_t s = straight(in, sourceTransparent);
        const uint32_t d = straight(out, destinationTransparent);
        const uint32_t colour = mixed(s, d, 16, redMultiplier) | mixed(s, d, 8, greenMultiplier)
                                | mixed(s, d, 0, blueMultiplier);
        // An opaque destination has no alpha to mix, so alphaMultiplier has no effect on it.
        if (!destinationTransparent)
            return colour | 0xff000000;
        return stored(colour | mixed(s, d, 24, alphaMultiplier), true);
    });
    changed = pair.destinationArea();
}

// An unknown destination channel leaves the bitmap untouched, whereas an unknown source channel
// writes 0 into the destination channel.
void BitmapDataCore::copyChannel(PlatformBitmap& source, const SRECT& sourceRect, const SPOINT& destPoint,
                                 uint32_t sourceChannel, uint32_t destChannel, SRECT& changed)
{
    changed.setEmpty();
    if (!m_surface || !isChannel(destChannel))
        return;
    const SurfacePair pair(source, *m_surface, sourceRect, destPoint);
    if (!pair.ready())
        return;
    const bool sourceTransparent = isTransparent(source);
    const bool destinationTransparent = isTransparent(*m_surface);
    const uint32_t fromShift = channelShift(sourceChannel);
    const uint32_t toShift = channelShift(destChannel);
    const bool readable = isChannel(sourceChannel);
    pair.transform([&](uint32_t in, uint32_t out) {
        const uint32_t byte = readable ? (straight(in, sourceTransparent) >> fromShift) & 0xff : 0;
        const uint32_t d = straight(out, destinationTransparent);
        // Clears the target byte and puts the new one in: red 0x80 into 0xff112233 gives
        // 0xff802233. Going back through stored rescales the colours when alpha changes, and keeps
        // 255 on an opaque surface whatever was copied.
        return stored((d & ~(0xffu << toShift)) | byte << toShift, destinationTransparent);
    });
    changed = pair.destinationArea();
}

// Returns false only when the temporary copy could not be made; a missing surface on either side
// counts as nothing to do and returns true.
bool BitmapDataCore::copyPixelsFrom(BitmapDataCore& source, const SRECT& sourceRect, const SPOINT& destPoint,
                                    BitmapDataCore* mask, const SPOINT& maskPoint, bool mergeAlpha, SRECT& changed)
{
    PlatformBitmap* from = source.surface();
    if (!from || !m_surface)
        return true;
    SRECT fromRect = sourceRect;
    BitmapDataCore* copy = nullptr;
    if (&source == this && needsCopyOfSource(sourceRect, destPoint)) {
        // A reversed rectangle gives negative differences, while the copy needs positive sizes.
        const int32_t width = std::abs(sourceRect.xmax - sourceRect.xmin);
        const int32_t height = std::abs(sourceRect.ymax - sourceRect.ymin);
        copy = new BitmapDataCore(m_player, width, height, source.transparent(), 0, true);
        if (!copy->surface()) {
            copy->removeBinding(nullptr);
            return false;
        }
        // Passing true here matches mergeAlpha being off in the final copy, so the temporary takes
        // the pixels without merging.
        PlatformBitmap::copyPixels(*from, *copy->surface(), sourceRect, SPOINT{}, nullptr, nullptr, true, nullptr);
        from = copy->surface();
        // The temporary holds just the rectangle, so from here on the source is addressed from its
        // origin.
        fromRect = SRECT{0, width, 0, height};
    }
    PlatformBitmap::copyPixels(*from, *m_surface, fromRect, destPoint, mask ? mask->surface() : nullptr,
                               mask ? &maskPoint : nullptr, !mergeAlpha, &changed);
    // Released only now, because from points at the temporary's surface until the final copy is
    // done.
    if (copy)
        copy->removeBinding(nullptr);
    return true;
}

} // namespace coreplayer
