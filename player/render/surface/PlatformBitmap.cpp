/*
 * Holds the lock bookkeeping of a surface and the pixel operations that run on its mapped memory.
 * The first lock fixes the lock rectangle and calls mapBits, nested locks only count, and the last
 * unlock flushes. Fill, clear, scroll and colour transform each take a lock, reach the pixels
 * through addresses that are null while unlocked, and unlock again. The spin lock guards the
 * bookkeeping alone and is not held while pixels are written. A view is a surface over part of a
 * parent, which it keeps locked for its whole life.
 */
#include "player/render/surface/PlatformBitmap.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "player/render/bitmap/BitmapCacheItem.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/raster/ColorTransformTable.h"
#include "player/render/surface/SurfaceRowBands.h"
#include "vm/platform/PlatformOutput.h"

namespace coreplayer {

namespace {

// Shared by all surfaces on all threads. The numbers only have to differ, so relaxed ordering is
// enough.
std::atomic<int32_t> g_platformBitmapSerial{0};

bool isEmptyArea(const SRECT& r)
{
    return r.xmin >= r.xmax || r.ymin >= r.ymax;
}

int32_t saturate32(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A rectangle outside the surface comes back inverted rather than empty: x from 120 to 130 at
// width 100 gives xmin 120 and xmax 100. Callers therefore test isEmptyArea before using a width
// or height.
SRECT clipToSize(const SRECT& r, int32_t width, int32_t height)
{
    return {std::max(r.xmin, 0), std::min(r.xmax, width), std::max(r.ymin, 0), std::min(r.ymax, height)};
}

void fillRow(uint32_t* row, int32_t count, uint32_t colour)
{
    if (colour == 0)
        std::memset(row, 0, size_t(count) * 4);
    else
        std::fill(row, row + count, colour);
}

// Rows that overlap are moved in the order that reads each before it is
// overwritten: downwards when content moves up, upwards when it moves down.
void moveRows(uint8_t* pixels, int32_t rowBytes, int32_t dy, int32_t rows, size_t rowOffset, size_t sourceOffset,
              size_t bytes)
{
    for (int32_t i = 0; i < rows; ++i) {
        // For a height of 10 and dy = 3 there are 7 rows: destinations 9 down to 3 read sources 6
        // down to 0. With dy = -3 destinations 0 to 6 read 3 to 9. With dy = 0 each row moves
        // within itself, which memmove allows.
        const int64_t destRow = dy < 0 ? i : int64_t(rows) + dy - 1 - i;
        const int64_t sourceRow = destRow - dy;
        std::memmove(pixels + destRow * rowBytes + rowOffset, pixels + sourceRow * rowBytes + sourceOffset, bytes);
    }
}

bool contains(const SRECT& outer, const SRECT& inner)
{
    return inner.xmin >= outer.xmin && inner.xmax <= outer.xmax && inner.ymin >= outer.ymin
           && inner.ymax <= outer.ymax;
}

SRECT wholeOf(int32_t width, int32_t height)
{
    return SRECT{0, width, 0, height};
}

// The rows of one band as 32-bit words. The step between rows is counted in pixels, not bytes.
struct RowSpan {
    uint32_t* first;
    int32_t step;
    int32_t width;
    int32_t height;
};

bool scalesAlphaOnly(const ColorTransform& t)
{
    // A multiplier of 256 stands for 1.0.
    const auto neutral = [](const ColorTransform::Pair& p) { return p.multiplier == 256 && p.offset == 0; };
    return neutral(t.red) && neutral(t.green) && neutral(t.blue) && t.alpha.offset == 0;
}

// Scaling all four channels alike keeps premultiplied pixels consistent.
void scaleRowsByAlpha(const RowSpan& rows, int32_t multiplier)
{
    const uint32_t m = uint32_t(multiplier);
    for (int32_t y = 0; y < rows.height; ++y) {
        uint32_t* row = rows.first + int64_t(y) * rows.step;
        for (int32_t x = 0; x < rows.width; ++x) {
            const uint32_t d = row[x];
            // Two channels are scaled per multiplication, each with 16 bits of room. That holds
            // only for multipliers from 0 to 256, since 0xff * 256 is 0xff00; anything larger
            // would carry into the next channel. At 128 the word 0x80402010 becomes 0x40201008.
            row[x] = ((d & 0x00ff00ff) * m >> 8 & 0x00ff00ff) | (((d >> 8) & 0x00ff00ff) * m & 0xff00ff00);
        }
    }
}

uint32_t packWidePixel(const WidePixel& p)
{
    return uint32_t(p.alpha & 0xff) << 24 | uint32_t(p.red & 0xff) << 16 | uint32_t(p.green & 0xff) << 8
           | uint32_t(p.blue & 0xff);
}

void applyTableToRows(const RowSpan& rows, const ColorTransform& t, uint32_t format)
{
    // Opaque pixels whose alpha cannot drop keep straight colour arithmetic.
    const bool opaque = t.alpha.multiplier >= 256 && t.alpha.offset >= 0 && format != kPlatformPremultiplied32;
    ColorTransformTable table;
    buildAllChannelTables(t, opaque ? ColorTransformTable::kOpaque : ColorTransformTable::kTransparent, table);
    // One row of scratch pixels, local to the call, so that bands running at the same time share
    // nothing they write.
    std::vector<WidePixel> run(size_t(rows.width));
    for (int32_t y = 0; y < rows.height; ++y) {
        uint32_t* row = rows.first + int64_t(y) * rows.step;
        for (int32_t x = 0; x < rows.width; ++x)
            run[size_t(x)] = WidePixel::fromWord(row[x]);
        applyColorTransformTable(table, run.data(), rows.width);
        for (int32_t x = 0; x < rows.width; ++x)
            row[x] = packWidePixel(run[size_t(x)]);
    }
}

struct TransformBands {
    PlatformBitmap& surface;
    SRECT area;
    const ColorTransform& transform;
};

void transformRowBand(void* data, int32_t firstRow, int32_t rowCount)
{
    const auto& bands = *static_cast<const TransformBands*>(data);
    // Band rows count from the top of the area: with ymin = 20, firstRow = 8 and rowCount = 8 the
    // band covers rows 28 to 35.
    const SRECT band{bands.area.xmin, bands.area.xmax, bands.area.ymin + firstRow, bands.area.ymin + firstRow + rowCount};
    PlatformBitmap::colorTransformRows(bands.surface, band, bands.transform);
}

} // namespace

// Gives 0 for an unknown format, which callers use to refuse the surface or skip the work.
int32_t platformBitsPerPixel(uint32_t format)
{
    switch (format) {
    case kPlatform555:
        return 16;
    case kPlatformOpaque32:
    case kPlatformPremultiplied32:
        return 32;
    default:
        return 0;
    }
}

PlatformBitmap::PlatformBitmap(TVgc::SpinLock& lock, int32_t width, int32_t height, uint32_t format,
                               uint32_t flags)
    : m_serial(g_platformBitmapSerial.fetch_add(1, std::memory_order_relaxed))
    , m_height(height)
    , m_width(width)
    , m_format(format)
    , m_spinLock(lock)
    , m_flags(flags)
{
}

PlatformBitmap::~PlatformBitmap()
{
    delete m_accountingItem;
}

// The surface owns the item: the one held before is deleted here and the last one in the
// destructor. Null just removes it.
void PlatformBitmap::setAccountingItem(BitmapCacheItem* item)
{
    delete m_accountingItem;
    m_accountingItem = item;
}

int64_t PlatformBitmap::byteSize() const
{
    return int64_t(m_height.get()) * m_rowBytes.get();
}

// The origin is the byte offset from base to where pixel (0, 0) would lie. It is negative when
// base is the start of a smaller mapped area: if base is row 10 of a surface with 400 row bytes,
// the origin is -4000 and row 10 works out at base again.
void PlatformBitmap::mapRegion(uint8_t* base, int64_t origin, int32_t rowBytes)
{
    m_pixels.set(base);
    m_pixelOrigin.set(origin);
    m_rowBytes.set(rowBytes);
}

void PlatformBitmap::setSize(int32_t width, int32_t height)
{
    m_width.set(width);
    m_height.set(height);
}

// Only a call that returns true may be paired with unlock, because a failed one leaves the count
// alone. The mode is replaced by nested locks too, whereas the lock rectangle stays that of the
// first.
bool PlatformBitmap::lock(const SRECT* rect, uint8_t mode)
{
    TVgc::SpinLock::Holder hold(m_spinLock);
    m_lockMode = mode;
    if (m_lockCount > 0)
        return lockNested(rect);
    setLockRect(rect);
    // A rectangle that misses the surface fails here, before anything is mapped.
    if (isEmptyArea(m_lockRect) || !mapBits())
        return false;
    ++m_lockCount;
    return true;
}

// When only the locked rectangle is mapped, a nested lock must lie inside it: after a first lock
// of x 0 to 50, one of 40 to 60 is refused. The wanted rectangle is compared unclipped. Otherwise
// any rectangle is accepted.
bool PlatformBitmap::lockNested(const SRECT* rect)
{
    if (mapsOnlyLockedRect()) {
        const SRECT wanted = rect ? *rect : wholeOf(m_width.get(), m_height.get());
        if (!contains(m_lockRect, wanted))
            return false;
    }
    ++m_lockCount;
    return true;
}

void PlatformBitmap::setLockRect(const SRECT* rect)
{
    const int32_t width = m_width.get();
    const int32_t height = m_height.get();
    if (!rect) {
        m_lockRect = wholeOf(width, height);
        return;
    }
    m_lockRect = SRECT{std::max(rect->xmin, 0), std::min(rect->xmax, width), std::max(rect->ymin, 0),
                       std::min(rect->ymax, height)};
}

void PlatformBitmap::unlock(bool discard)
{
    TVgc::SpinLock::Holder hold(m_spinLock);
    // An unpaired unlock would leave the count negative, and the next lock
    // would skip the mapping while handing out pixels.
    if (m_lockCount <= 0) {
        TVgc::logMessage("warning: surface unlocked more often than locked\n");
        return;
    }
    // The flush runs before the count drops, as getBits and mappedAddress answer null at a count
    // of 0. Only the discard value of the last unlock has an effect.
    if (m_lockCount == 1)
        flushBits(discard);
    --m_lockCount;
}

uint8_t* PlatformBitmap::getBits() const
{
    // With an origin other than 0 the base is not pixel (0, 0), so it is withheld; mappedAddress
    // serves such mappings.
    return m_lockCount > 0 && m_pixelOrigin.get() == 0 ? m_pixels.get() : nullptr;
}

int64_t PlatformBitmap::mappedBytes() const
{
    const int64_t rows = mapsOnlyLockedRect() ? int64_t(m_lockRect.ymax) - m_lockRect.ymin : m_height.get();
    return m_pixels.get() ? rows * m_rowBytes.get() : 0;
}

void PlatformBitmap::clearRect(const SRECT& rect)
{
    if (!lock(&rect))
        return;
    const int32_t bytesPerPixel = platformBitsPerPixel(m_format.get()) / 8;
    // A nested lock leaves the outer lock's rectangle in place, which may be larger than the one
    // to clear or cover only part of it, so the two are intersected.
    const SRECT area{std::max(rect.xmin, m_lockRect.xmin), std::min(rect.xmax, m_lockRect.xmax),
                     std::max(rect.ymin, m_lockRect.ymin), std::min(rect.ymax, m_lockRect.ymax)};
    uint8_t* first = isEmptyArea(area) || bytesPerPixel == 0 ? nullptr : mappedAddress(area.xmin, area.ymin);
    for (int32_t y = area.ymin; first && y < area.ymax; ++y) {
        uint8_t* row = first + int64_t(y - area.ymin) * m_rowBytes.get();
        std::memset(row, 0, size_t(area.xmax - area.xmin) * size_t(bytesPerPixel));
    }
    unlock(false);
}

uint8_t* PlatformBitmap::mappedAddress(int32_t x, int32_t y) const
{
    uint8_t* base = m_lockCount > 0 ? m_pixels.get() : nullptr;
    const int64_t origin = m_pixelOrigin.get();
    if (!base)
        return nullptr;
    // Outside the locked rectangle there is no memory behind the address. A fully mapped surface
    // gets no bounds check here, so callers clip first.
    if (mapsOnlyLockedRect()
        && (x < m_lockRect.xmin || x >= m_lockRect.xmax || y < m_lockRect.ymin || y >= m_lockRect.ymax))
        return nullptr;
    return base + (origin + int64_t(y) * m_rowBytes.get() + int64_t(x) * (platformBitsPerPixel(m_format.get()) / 8));
}

uint8_t* PlatformBitmap::pixelAddress(const PlatformBitmap& surface, const SRECT& rect, int32_t* rowBytes)
{
    const int32_t stride = surface.getRowBytes();
    if (rowBytes)
        *rowBytes = stride;
    const int64_t offset = int64_t(rect.ymin) * stride + int64_t(rect.xmin) * (platformBitsPerPixel(surface.format()) / 8);
    // An offset that does not fit 32 bits gives null: row 60000 at 40000 row bytes would be
    // 2400000000. The row bytes are stored for the caller even then.
    if (offset != int64_t(int32_t(offset)))
        return nullptr;
    return surface.mappedAddress(rect.xmin, rect.ymin);
}

void PlatformBitmap::fillRect(PlatformBitmap* surface, const SRECT& rect, uint32_t colour)
{
    if (!surface || !surface->isValid())
        return;
    // Clipping comes before the lock, so a surface that maps only what is locked maps no more than
    // the filled area. The colour is stored as given, without blending or premultiplying.
    const SRECT area = clipToSize(rect, surface->width(), surface->height());
    if (isEmptyArea(area) || platformBitsPerPixel(surface->format()) != 32)
        return;
    if (!surface->lock(&area))
        return;
    int32_t rowBytes = 0;
    uint8_t* row = pixelAddress(*surface, area, &rowBytes);
    for (int32_t y = area.ymin; row && y < area.ymax; ++y, row += rowBytes)
        fillRow(reinterpret_cast<uint32_t*>(row), area.xmax - area.xmin, colour);
    surface->unlock(false);
}

void PlatformBitmap::scroll(PlatformBitmap* surface, int32_t dx, int32_t dy, int32_t height, int32_t width)
{
    // What is left after the shift: height 10 and dy = 3 leave 7 rows. The 64-bit abs also takes
    // INT32_MIN, and a shift as large as the area leaves nothing to move.
    const int64_t rows = int64_t(height) - std::abs(int64_t(dy));
    const int64_t columns = int64_t(width) - std::abs(int64_t(dx));
    if (!surface || (dx == 0 && dy == 0) || rows <= 0 || columns <= 0)
        return;
    if (!surface->lock(nullptr))
        return;
    const int32_t bytesPerPixel = platformBitsPerPixel(surface->format()) / 8;
    // Moving right shifts the destination start, moving left the source start: dx = -2 at 32 bits
    // reads from byte 8 and writes from byte 0. The strip uncovered by the move keeps its old
    // pixels.
    if (uint8_t* pixels = surface->getBits())
        moveRows(pixels, surface->getRowBytes(), dy, int32_t(rows), size_t(std::max(dx, 0)) * bytesPerPixel,
                 size_t(std::max(-int64_t(dx), int64_t(0))) * bytesPerPixel, size_t(columns) * bytesPerPixel);
    surface->unlock(false);
}

void PlatformBitmap::colorTransform(PlatformBitmap* surface, const SRECT& rect, const ColorTransform& transform)
{
    if (!surface || transform.flags == 0 || !surface->isValid() || !surface->lock(&rect))
        return;
    // One lock covers all the bands, which then write straight to the mapped memory. The area is
    // clipped again because lock clips only its own copy of the rectangle.
    TransformBands bands{*surface, clipToSize(rect, surface->width(), surface->height()), transform};
    if (!isEmptyArea(bands.area))
        runInRowBands(kJobColorTransformBand, bands.area.ymax - bands.area.ymin, transformRowBand, &bands);
    surface->unlock(false);
}

// Takes no lock itself: without one held by the caller pixelAddress gives null and nothing
// changes.
void PlatformBitmap::colorTransformRows(PlatformBitmap& surface, const SRECT& band, const ColorTransform& transform)
{
    const SRECT area = clipToSize(band, surface.width(), surface.height());
    if (isEmptyArea(area) || platformBitsPerPixel(surface.format()) != 32)
        return;
    int32_t rowBytes = 0;
    uint8_t* first = pixelAddress(surface, area, &rowBytes);
    if (!first)
        return;
    const RowSpan rows{reinterpret_cast<uint32_t*>(first), rowBytes / 4, area.xmax - area.xmin, area.ymax - area.ymin};
    if (scalesAlphaOnly(transform))
        scaleRowsByAlpha(rows, std::clamp<int32_t>(transform.alpha.multiplier, 0, 256));
    else
        applyTableToRows(rows, transform, surface.format());
}

// Clips a copy against both surfaces and keeps the two rectangles the same size. Along x, source
// -2 to 8 copied to point 5 first clips to 0 to 8, which lands on 7 to 15. A destination 12 wide
// cuts that to 7 to 12, and the source shrinks by the same 3 to 0 to 5. False means there is
// nothing to copy.
bool clipCopyRects(int32_t sw, int32_t sh, int32_t dw, int32_t dh, const SRECT& source, const SPOINT& point,
                   SRECT& sourceOut, SRECT& destinationOut)
{
    // A source rectangle with swapped edges is put in order first; the point then stands for its
    // top-left corner.
    const SRECT normal{std::min(source.xmin, source.xmax), std::max(source.xmin, source.xmax),
                       std::min(source.ymin, source.ymax), std::max(source.ymin, source.ymax)};
    const SRECT clipped = clipToSize(normal, sw, sh);
    if (isEmptyArea(clipped))
        return false;
    const SRECT moved{saturate32(int64_t(point.x) + clipped.xmin - normal.xmin),
                      saturate32(int64_t(point.x) + clipped.xmax - normal.xmin),
                      saturate32(int64_t(point.y) + clipped.ymin - normal.ymin),
                      saturate32(int64_t(point.y) + clipped.ymax - normal.ymin)};
    destinationOut = clipToSize(moved, dw, dh);
    if (isEmptyArea(destinationOut))
        return false;
    sourceOut = {saturate32(int64_t(clipped.xmin) + destinationOut.xmin - moved.xmin),
                 saturate32(int64_t(clipped.xmax) + destinationOut.xmax - moved.xmax),
                 saturate32(int64_t(clipped.ymin) + destinationOut.ymin - moved.ymin),
                 saturate32(int64_t(clipped.ymax) + destinationOut.ymax - moved.ymax)};
    // Saturating near the 32-bit limits can move one edge and not the other, so a pair whose sizes
    // no longer match is refused.
    return sourceOut.xmax - sourceOut.xmin == destinationOut.xmax - destinationOut.xmin
           && sourceOut.ymax - sourceOut.ymin == destinationOut.ymax - destinationOut.ymin;
}

bool PlatformBitmap::describeBits(SBitmapCore& core)
{
    if (!lock(nullptr))
        return false;
    // The address has to be taken while the lock is held, as getBits gives null without one. Both
    // 32-bit formats are described as bmArgb32.
    core.describePixels(m_format.get() != kPlatform555 ? bmArgb32 : bmRgb555, getBits(), m_rowBytes.get());
    unlock(false);
    return true;
}

// The view uses the parent's spin lock, so the bookkeeping of both is guarded together. It holds a
// reference and a lock on the parent until its destructor, so the parent must outlive it.
PlatformBitmapView::PlatformBitmapView(PlatformBitmap& parent, const SRECT* rect)
    : PlatformBitmap(parent.spinLock(), rect ? rect->xmax - rect->xmin : parent.width(),
                     rect ? rect->ymax - rect->ymin : parent.height(), parent.format(), kSurfaceCpuAddressable)
    , m_parent(parent)
    , m_sourceRect(rect ? *rect : wholeOf(parent.width(), parent.height()))
{
    m_parent.lock(nullptr);
}

PlatformBitmapView::~PlatformBitmapView()
{
    m_parent.unlock(false);
}

bool PlatformBitmapView::mapBits()
{
    // The view's pixel (0, 0) is the parent's pixel at the rectangle's corner, and the parent's
    // row bytes step over the columns outside the view. This runs inside lock with the shared spin
    // lock held, so it must not lock the parent here; the constructor has already done that.
    setPixels(m_parent.mappedAddress(m_sourceRect.xmin, m_sourceRect.ymin), m_parent.getRowBytes());
    return true;
}

} // namespace coreplayer
