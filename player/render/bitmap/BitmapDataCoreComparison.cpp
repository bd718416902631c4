/*
 * Answers whether a bitmap placed at a position hits a point, a rectangle or another bitmap, and
 * builds the bitmap of differences between two of equal size. The hit tests put each bitmap's
 * rectangle in shared coordinates, settle opaque cases on geometry alone, and otherwise weigh the
 * alpha of the pixels concerned against a threshold, subtracting the position to get back to
 * bitmap coordinates. Each public method checks readable before a row is addressed. The comparison
 * works on stored words and converts to straight colour only where they differ.
 */
#include <algorithm>
#include <cstdint>

#include "player/geom/ArgbColor.h"
#include "player/render/bitmap/BitmapDataCore.h"

namespace coreplayer {

namespace {

// The bitmap's rectangle placed at position.
SRECT placed(const BitmapDataCore& core, const SPOINT& position)
{
    return SRECT{position.x, position.x + core.getWidth(), position.y, position.y + core.getHeight()};
}

// The overlap of two rectangles; false when it has no area.
bool overlapOf(const SRECT& a, const SRECT& b, SRECT& out)
{
    out = SRECT{std::max(a.xmin, b.xmin), std::min(a.xmax, b.xmax), std::max(a.ymin, b.ymin),
                std::min(a.ymax, b.ymax)};
    return out.xmin < out.xmax && out.ymin < out.ymax;
}

bool readable(const BitmapDataCore& core)
{
    return core.pixelWords() != nullptr;
}

// Reads without a range check, so x and y must lie inside the bitmap. An opaque bitmap's top byte
// is replaced by 255: a stored 0x00123456 reads as 0xff123456.
uint32_t storedAt(const BitmapDataCore& core, int32_t x, int32_t y)
{
    const uint32_t word = core.rowAddress(y)[x];
    return core.transparent() ? word : word | 0xff000000;
}

// The difference wraps modulo 256: 0x10 less 0x20 gives 0xf0. Higher channels left in by the shift
// vanish with the mask.
uint32_t channelDifference(uint32_t m, uint32_t o, int32_t shift)
{
    return ((m >> shift) - (o >> shift)) & 0xff;
}

// The difference pixel of two straight words that differ: each colour
// channel's difference, opaque; or where only alpha differs, white with
// alpha's difference.
uint32_t differencePixel(uint32_t m, uint32_t o)
{
    if ((m & 0xffffff) != (o & 0xffffff))
        return 0xff000000 | channelDifference(m, o, 16) << 16 | channelDifference(m, o, 8) << 8
               | channelDifference(m, o, 0);
    return channelDifference(m, o, 24) << 24 | 0xffffff;
}

} // namespace

bool BitmapDataCore::hitTestPoint(uint32_t threshold, const SPOINT& position, const SPOINT& point) const
{
    if (!readable(*this))
        return false;
    const SRECT r = placed(*this, position);
    if (point.x < r.xmin || point.x > r.xmax || point.y < r.ymin || point.y > r.ymax)
        return false;
    if (!transparent())
        return true;
    return getPixel32(point.x - position.x, point.y - position.y) > threshold << 24;
}

bool BitmapDataCore::hitTestRect(uint32_t threshold, const SPOINT& position, const SRECT& rect) const
{
    SRECT overlap;
    if (!readable(*this) || !overlapOf(placed(*this, position), rect, overlap))
        return false;
    if (!transparent())
        return true;
    // With the threshold shifted into the alpha byte, whole words can be compared, since colour
    // bits cannot lift a lower alpha up to it: 0x7fffffff stays below 0x80000000.
    for (int32_t y = overlap.ymin; y < overlap.ymax; ++y)
        for (int32_t x = overlap.xmin; x < overlap.xmax; ++x)
            if (storedAt(*this, x - position.x, y - position.y) >= threshold << 24)
                return true;
    return false;
}

bool BitmapDataCore::hitTestBitmap(const SPOINT& position, uint32_t threshold, const BitmapDataCore& other,
                                   const SPOINT& otherPosition, uint32_t otherThreshold) const
{
    if (!readable(*this) || !readable(other))
        return false;
    const SRECT mine = placed(*this, position);
    const SRECT theirs = placed(other, otherPosition);
    // Edges are inclusive here, unlike in overlapOf, so spans 0 to 10 and 10 to 20 that only touch
    // still hit.
    if (!transparent() && !other.transparent())
        return mine.xmin <= theirs.xmax && theirs.xmin <= mine.xmax && mine.ymin <= theirs.ymax
               && theirs.ymin <= mine.ymax;
    // An opaque bitmap is solid over its rectangle, so only the other one's alpha needs scanning.
    if (!other.transparent())
        return hitTestRect(threshold, position, theirs);
    if (!transparent())
        return other.hitTestRect(otherThreshold, otherPosition, mine);
    SRECT overlap;
    if (!overlapOf(mine, theirs, overlap))
        return false;
    // Both bitmaps must reach their thresholds at the same shared point.
    for (int32_t y = overlap.ymin; y < overlap.ymax; ++y)
        for (int32_t x = overlap.xmin; x < overlap.xmax; ++x)
            if (storedAt(*this, x - position.x, y - position.y) >= threshold << 24
                && storedAt(other, x - otherPosition.x, y - otherPosition.y) >= otherThreshold << 24)
                return true;
    return false;
}

// Null stands for equal bitmaps as well as for differing sizes, unreadable pixels or a result that
// got no pixels. The result is made at the first differing pixel, so equal bitmaps allocate
// nothing.
BitmapDataCore* BitmapDataCore::compare(const BitmapDataCore& other) const
{
    if (getWidth() != other.getWidth() || getHeight() != other.getHeight() || !readable(*this) || !readable(other))
        return nullptr;
    BitmapDataCore* result = nullptr;
    for (int32_t y = 0; y < getHeight(); ++y) {
        for (int32_t x = 0; x < getWidth(); ++x) {
            const uint32_t m = storedAt(*this, x, y);
            const uint32_t o = storedAt(other, x, y);
            if (m == o)
                continue;
            if (!result) {
                result = new BitmapDataCore(m_player, getWidth(), getHeight(), true, 0, true);
                if (!result->pixelWords()) {
                    result->removeBinding(nullptr);
                    return nullptr;
                }
            }
            result->setPixel32(x, y, differencePixel(transparent() ? unpremultiplyArgb(m) : m,
                                                     other.transparent() ? unpremultiplyArgb(o) : o));
        }
    }
    return result;
}

} // namespace coreplayer
