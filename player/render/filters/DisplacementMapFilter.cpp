/*
 * Redraws a window of the destination, moving pixels by amounts taken from a map. apply finds the
 * window through growBounds, lets placeMap bring the map to the stage's scale, fills one
 * DisplacementPass and hands it to the row bands, whose runRows asks pixelFor for each pixel. That
 * yields the filter's colour off the limit, the plain source word off the map, and a displaced
 * blend on it. The bands only read the pass and its record, so the record's extents and
 * premultiplied colour have to be filled in beforehand.
 */
#include "player/render/filters/DisplacementMapFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "player/core/player/CorePlayer.h"
#include "player/geom/ArgbColor.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/filters/FilterRecord.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "player/render/surface/PlatformBitmap.h"
#include "player/render/surface/SurfaceRowBands.h"

namespace coreplayer {

namespace {

// The farthest a pixel moves, in 1/256 pixel: far beyond any surface, so
// clamping to it never changes a result outside wrap mode, and every
// target position stays inside the 32-bit range.
constexpr int64_t kMaxShift = int64_t(1) << 30;
constexpr int32_t kMaxReach = int32_t(kMaxShift >> 8);
// Scale × stage scale × 256 is held this far, so that (channel − 128)
// times it stays far inside 64 bits.
constexpr double kMaxFactor = 1e12;
constexpr uint32_t kPairMask = 0x00ff00ff;
// From this content version on, a surface filtered into itself through a map is read from a copy;
// below it the pass reads the surface it is writing.
constexpr int32_t kFirstCopyingVersion = 9;

// Scale 10 at stage scale 1 gives 2560. NaN, the one value that differs from itself, gives 0,
// since converting it to an integer is undefined.
int64_t factorOf(double scale, double stageScale)
{
    const double k = std::trunc(scale * stageScale * 256.0);
    if (!(k == k))
        return 0;
    return int64_t(std::clamp(k, -kMaxFactor, kMaxFactor));
}

// (channel − 128) × factor in 1/256 pixel; an unselected axis reads 128 and
// does not move.
int32_t shiftOf(int32_t component, uint32_t straight, int64_t factor)
{
    // With a factor of 2560, a channel of 192 gives 64 × 2560 >> 8 = 640, a move of 2.5 pixels,
    // and 128 gives none.
    const int64_t d = (int64_t(displacementChannel(straight, component)) - 128) * factor >> 8;
    return int32_t(std::clamp(d, -kMaxShift, kMaxShift));
}

// How far the map can move a pixel on one axis, in pixels of the unit.
int32_t reachOf(double scale, double stageScale, int32_t maxChannel, int32_t unit)
{
    const double pixels = std::fabs(std::trunc(scale * stageScale * double(maxChannel) * 0.00390625));
    if (!(pixels == pixels))
        return 0;
    // The cap is applied while the value is still a double, as an infinite or huge one has no
    // int32_t form.
    return int32_t(std::min(pixels, double(kMaxReach))) * unit;
}

bool sameRect(const SRECT& a, const SRECT& b)
{
    return a.xmin == b.xmin && a.xmax == b.xmax && a.ymin == b.ymin && a.ymax == b.ymax;
}

// C++ remainders take the sign of v: −1 in a width of 10 leaves −1, which becomes 9. The size must
// not be 0; apply returns early on an empty limit.
int32_t wrapped(int32_t v, int32_t size)
{
    const int32_t r = v % size;
    return r < 0 ? r + size : r;
}

// What one pass reads and writes; positions are source pixels, the
// destination pixel of source (x, y) being (x + dx, y + dy).
struct DisplacementPass {
    const FilterRecord* record;
    const uint8_t* source;
    int32_t sourceStride;
    uint8_t* destination;
    int32_t destinationStride;
    // The destination window, in destination pixels.
    SRECT window;
    // Destination minus source position: a destination rectangle at 20 showing a source rectangle
    // at 5 gives 15, so destination pixel 30 shows source pixel 15.
    int32_t dx;
    int32_t dy;
    SRECT limit;
    // The map at the stage's scale, its top-left corner in source pixels.
    const uint8_t* map;
    int32_t mapRowBytes;
    int32_t mapWidth;
    int32_t mapHeight;
    bool mapTransparent;
    int32_t mapX;
    int32_t mapY;
    int64_t factorX;
    int64_t factorY;

    uint32_t sourceAt(int32_t x, int32_t y) const
    {
        uint32_t word;
        std::memcpy(&word, source + int64_t(y) * sourceStride + int64_t(x) * 4, 4);
        return word;
    }

    // A texel at a position relative to the limit's corner, under the mode.
    uint32_t texel(int32_t x, int32_t y) const
    {
        const int32_t w = limit.xmax - limit.xmin;
        const int32_t h = limit.ymax - limit.ymin;
        switch (record->mode) {
        case FilterRecord::kColor:
            if (x < 0 || x >= w || y < 0 || y >= h)
                return record->premultipliedColor;
            break;
        // Ignore mode needs the clamp too: displaced puts the target back inside, but the right
        // and lower neighbours of a pixel on the last column or row still fall outside.
        case FilterRecord::kClamp:
        case FilterRecord::kIgnore:
            x = std::clamp(x, 0, w - 1);
            y = std::clamp(y, 0, h - 1);
            break;
        default:
            x = wrapped(x, w);
            y = wrapped(y, h);
            break;
        }
        return sourceAt(limit.xmin + x, limit.ymin + y);
    }

    bool insideMap(int32_t x, int32_t y) const
    {
        return map && x >= mapX && y >= mapY && x - mapX < mapWidth && y - mapY < mapHeight;
    }

    uint32_t displaced(int32_t x, int32_t y) const
    {
        uint32_t stored;
        std::memcpy(&stored, map + int64_t(y - mapY) * mapRowBytes + int64_t(x - mapX) * 4, 4);
        // A transparent map's words are unpremultiplied first, so that a half-clear texel moves
        // pixels by its full channel value.
        const uint32_t straight = mapTransparent ? unpremultiplyArgb(stored) : stored;
        const int32_t shiftX = shiftOf(record->componentX, straight, factorX);
        const int32_t shiftY = shiftOf(record->componentY, straight, factorY);
        const int32_t w = limit.xmax - limit.xmin;
        const int32_t h = limit.ymax - limit.ymin;
        // The shift right rounds down, which leaves the low byte as a forward fraction: −128, half
        // a pixel left, splits into −1 and 128, so the blend lies midway between x − 1 and x.
        int32_t tx = x - limit.xmin + (shiftX >> 8);
        int32_t ty = y - limit.ymin + (shiftY >> 8);
        if (record->mode == FilterRecord::kIgnore) {
            if (tx < 0 || tx >= w)
                tx = x - limit.xmin;
            if (ty < 0 || ty >= h)
                ty = y - limit.ymin;
        }
        const uint32_t fx = uint32_t(shiftX) & 0xff;
        const uint32_t fy = uint32_t(shiftY) & 0xff;
        const uint32_t q00 = texel(tx, ty);
        if (fx == 0 && fy == 0)
            return q00;
        const uint32_t q10 = texel(tx + 1, ty);
        const uint32_t q01 = texel(tx, ty + 1);
        const uint32_t q11 = texel(tx + 1, ty + 1);
        // Each product is cut down to 256ths, so the four weights add up to 256 at most: fx = fy =
        // 128 gives 64 four times, while fx = fy = 1 gives 254, 0, 0 and 0.
        const uint32_t w00 = (256 - fy) * (256 - fx) >> 8;
        const uint32_t w10 = (256 - fy) * fx >> 8;
        const uint32_t w01 = fy * (256 - fx) >> 8;
        const uint32_t w11 = fy * fx >> 8;
        auto pair = [&](uint32_t shift) {
            // Two channels share a word, 16 bits each. As the weights add up to at most 256, a
            // channel's sum stays within 255 × 256 = 65280 and cannot carry into the other.
            const uint32_t sum = ((q00 >> shift) & kPairMask) * w00 + ((q10 >> shift) & kPairMask) * w10 +
                                 ((q01 >> shift) & kPairMask) * w01 + ((q11 >> shift) & kPairMask) * w11;
            return (sum >> 8) & kPairMask;
        };
        return pair(8) << 8 | pair(0);
    }

    // sourceAt does no range check, so the limit has to be tested first.
    uint32_t pixelFor(int32_t x, int32_t y) const
    {
        if (x < limit.xmin || x >= limit.xmax || y < limit.ymin || y >= limit.ymax)
            return record->premultipliedColor;
        return insideMap(x, y) ? displaced(x, y) : sourceAt(x, y);
    }

    static void runRows(void* data, int32_t firstRow, int32_t rowCount)
    {
        const DisplacementPass& pass = *static_cast<const DisplacementPass*>(data);
        for (int32_t row = firstRow; row < firstRow + rowCount; ++row) {
            const int32_t y = pass.window.ymin + row;
            uint8_t* out = pass.destination + int64_t(y) * pass.destinationStride;
            for (int32_t x = pass.window.xmin; x < pass.window.xmax; ++x) {
                const uint32_t word = pass.pixelFor(x - pass.dx, y - pass.dy);
                std::memcpy(out + int64_t(x) * 4, &word, 4);
            }
        }
    }
};

bool is32Bit(const PlatformBitmap& bitmap)
{
    return bitmap.format() == kPlatformOpaque32 || bitmap.format() == kPlatformPremultiplied32;
}

SRECT wholeOf(const PlatformBitmap& bitmap)
{
    return SRECT{0, bitmap.width(), 0, bitmap.height()};
}

// The map's pixels at the stage's scale: the map itself at scale 1, else a
// resampled copy of the size it covers there.
bool placeMap(BitmapDataCore& map, double scaleX, double scaleY, DisplacementPass& pass)
{
    // Adding 0.99 before truncating rounds nearly any fraction up: 101 pixels at 1.5 give 151.5 +
    // 0.99 = 152.49, so 152, while 100 pixels at 1 stay 100 and take the branch without
    // resampling.
    const int32_t width = int32_t(std::trunc(map.getWidth() * scaleX + 0.99));
    const int32_t height = int32_t(std::trunc(map.getHeight() * scaleY + 0.99));
    pass.mapTransparent = map.transparent();
    if (width == map.getWidth() && height == map.getHeight()) {
        pass.map = reinterpret_cast<const uint8_t*>(map.pixelWords());
        pass.mapRowBytes = map.stride() * 4;
        pass.mapWidth = width;
        pass.mapHeight = height;
        return true;
    }
    PlatformBitmap* scaled = map.makeScaledSurface(width, height, true);
    if (!scaled || !scaled->getBits())
        return false;
    pass.map = static_cast<const uint8_t*>(scaled->getBits());
    pass.mapRowBytes = scaled->getRowBytes();
    pass.mapWidth = scaled->width();
    pass.mapHeight = scaled->height();
    return true;
}

} // namespace

int32_t DisplacementMapFilter::parseMode(std::string_view text)
{
    if (text == "clamp")
        return FilterRecord::kClamp;
    if (text == "color")
        return FilterRecord::kColor;
    if (text == "ignore")
        return FilterRecord::kIgnore;
    return FilterRecord::kWrap;
}

const char* DisplacementMapFilter::modeName(int32_t mode)
{
    // The order must follow the numbering of the FilterRecord modes, which index this table.
    static constexpr const char* kNames[] = {"wrap", "clamp", "ignore", "color"};
    return mode >= 0 && mode < 4 ? kNames[mode] : "unknown";
}

bool DisplacementMapFilter::equals(const FilterRecord& a, const FilterRecord& b)
{
    return a.kind == b.kind && a.map == b.map && a.mapPointX == b.mapPointX && a.mapPointY == b.mapPointY &&
           a.componentX == b.componentX && a.componentY == b.componentY && a.scaleX == b.scaleX &&
           a.scaleY == b.scaleY && a.mode == b.mode && a.color == b.color;
}

SRECT DisplacementMapFilter::growBounds(const SRECT& limit, const SRECT& source, int32_t unit, double scaleX,
                                        double scaleY) const
{
    SRECT out = source;
    const bool paintsBeyond = m_record.mode == FilterRecord::kColor;
    // Growing and then clipping to a limit equal to the source would give the source back, so the
    // map scan is spared.
    if (!paintsBeyond && sameRect(limit, source))
        return out;
    // The scan has to come before maxDisplacementX and maxDisplacementY are read. The record is
    // held by reference, so even this const method can change it.
    scanDisplacementMap(m_record);
    const int32_t hx = reachOf(m_record.scaleX, scaleX, m_record.maxDisplacementX, unit);
    const int32_t hy = reachOf(m_record.scaleY, scaleY, m_record.maxDisplacementY, unit);
    out.xmin -= hx;
    out.xmax += hx;
    out.ymin -= hy;
    out.ymax += hy;
    if (!paintsBeyond)
        SRECT::intersect(out, out, limit);
    return out;
}

bool DisplacementMapFilter::apply(PlatformBitmap& source, const SRECT& sourceRect, PlatformBitmap& destination,
                                  const SRECT& destinationRect, const SRECT& limit, double scaleX,
                                  double scaleY) const
{
    if (!is32Bit(source) || !is32Bit(destination))
        return false;
    BitmapDataCore* map = m_record.map && m_record.map->pixelWords() ? m_record.map : nullptr;
    if (map)
        map->syncToPlatformBitmap();
    scanDisplacementMap(m_record);
    // Forcing the alpha byte to 255 before scaling lets one call produce both parts: colour
    // 0x80ff0000 ends up with alpha 0x80 and a red of about 0x80.
    m_record.premultipliedColor = premultiplyArgb(m_record.color | 0xff000000, m_record.color >> 24);
    const SRECT effect = growBounds(limit, sourceRect, 1, scaleX, scaleY);
    SRECT readable;
    // An empty readable area must not reach the pass: texel would clamp to an upper bound of −1 or
    // divide by a size of 0.
    SRECT::intersect(readable, limit, wholeOf(source));
    if (effect.isEmpty() || readable.isEmpty())
        return true;

    DisplacementPass pass{};
    pass.record = &m_record;
    pass.dx = destinationRect.xmin - sourceRect.xmin;
    pass.dy = destinationRect.ymin - sourceRect.ymin;
    pass.window = SRECT{effect.xmin + pass.dx, effect.xmax + pass.dx, effect.ymin + pass.dy, effect.ymax + pass.dy};
    SRECT::intersect(pass.window, pass.window, wholeOf(destination));
    if (pass.window.isEmpty())
        return true;
    pass.limit = readable;
    if (map && !placeMap(*map, scaleX, scaleY, pass))
        return false;
    pass.mapX = int32_t(std::trunc(double(m_record.mapPointX) * scaleX));
    pass.mapY = int32_t(std::trunc(double(m_record.mapPointY) * scaleY));
    pass.factorX = factorOf(m_record.scaleX, scaleX);
    pass.factorY = factorOf(m_record.scaleY, scaleY);

    // Displaced pixels are read from the source as it was.
    const bool copies = &source == &destination
                        && (!map || map->player().currentSwfVersion() >= kFirstCopyingVersion);
    // Without copying this is a 1 × 1 placeholder whose context is not created. It is declared out
    // here because from may point at it until the pass is over. Copying the whole surface keeps
    // source positions valid unchanged.
    HeapBitmapSurface copy(source.spinLock(), copies ? source.width() : 1, copies ? source.height() : 1,
                           source.format(), kSurfaceCpuAddressable);
    PlatformBitmap* from = &source;
    if (copies) {
        if (!copy.createContext())
            return false;
        PlatformBitmap::copyPixels(source, copy, wholeOf(source), SPOINT{0, 0}, nullptr, nullptr, true, nullptr);
        from = &copy;
    }
    if (!from->lock(nullptr))
        return false;
    if (!destination.lock(&pass.window)) {
        from->unlock(true);
        return false;
    }
    pass.source = from->getBits();
    pass.sourceStride = from->getRowBytes();
    pass.destination = destination.getBits();
    pass.destinationStride = destination.getRowBytes();
    const bool drawn = pass.source && pass.destination;
    if (drawn) {
        const int32_t rows = pass.window.ymax - pass.window.ymin;
        runInRowBands(kJobPixelCopyBand, rows, &DisplacementPass::runRows, &pass);
    }
    destination.unlock(false);
    from->unlock(true);
    return drawn;
}

} // namespace coreplayer
