// Bitmap fills: preparation (level, lock, colour-transform table, pixel
// centre offsets, sampler choice) and the run functions, which walk a
// destination row through the device-to-bitmap mapping and clamp or repeat
// at the bitmap's edges so that the samplers themselves never test them.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>

#include "player/render/bitmap/BitmapCacheItem.h"
#include "player/render/bitmap/LivePixelSource.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/bitmap/SharedCoreHandle.h"
#include "player/render/raster/AreaAverageSampler.h"
#include "player/render/raster/BlendModes.h"
#include "player/render/raster/ColorTransformTable.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/LayerStack.h"
#include "player/render/raster/LiveSourceSamplers.h"
#include "player/render/raster/PixelRows.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/RasterContext.h"
#include "player/render/raster/ScratchRun.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

constexpr int32_t kPiece = 256;
// Wider bitmaps repeat at this many pixels; samplers reach no further.
constexpr int32_t kMaxRepeatPixels = 32766;
// Two bitmap pixels per destination pixel take the next smaller level.
constexpr double kHalfLevelStep = 0x20000;
constexpr int32_t kCentreOffsetsVersion = 8;

double lengthOf(int32_t p, int32_t q)
{
    return std::sqrt(double(p) * p + double(q) * q);
}

int32_t clampTo32(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

bool isSampledFormat(uint32_t format)
{
    return format == bmIndexed8 || format == bmRgb555 || format == bmArgb32;
}

// The bitmap point of destination pixel (x, row).
void mapPoint(const BitmapFill& r, int32_t x, int32_t row, int64_t& px, int64_t& py)
{
    px = int64_t(r.a) * x + int64_t(r.c) * row + r.tx;
    py = int64_t(r.b) * x + int64_t(r.d) * row + r.ty;
    if (r.modeBits & BitmapFill::kCentreOffsets) {
        px += r.startX;
        py += r.startY;
    }
}

// Whether a clipped fill's sampler may read the point without clamping.
// Samplers keep positions in 32 bits, so a bitmap wider or taller than
// 32766 pixels is sampled beyond that one point at a time.
bool safePoint(const BitmapFill& r, int64_t x, int64_t y, int32_t fullWidth, int32_t fullHeight)
{
    const int32_t width = std::min(fullWidth, kMaxRepeatPixels);
    const int32_t height = std::min(fullHeight, kMaxRepeatPixels);
    const bool smooth = r.modeBits & BitmapFill::kSmoothing;
    const int64_t column = x >> 16;
    const int64_t row = y >> 16;
    if (r.modeBits & BitmapFill::kCentreOffsets) {
        if (smooth)
            return column >= 1 && column < width - 1 && row >= 1 && row < height - 1;
        return column >= 0 && column < width && row >= 0 && row < height;
    }
    const int32_t margin = smooth ? 1 : 0;
    return x >= 0 && y >= 0 && column < width - margin && row < height - margin;
}

BitmapSampler filterSteps(const BitmapFill& r, bool opaque)
{
    BitmapSampler steps;
    steps.dxX = r.a;
    steps.dxY = r.b;
    steps.dyX = r.c;
    steps.dyY = r.d;
    steps.opaqueFill = opaque;
    return steps;
}

// One pixel through the core's clamping readers.
void readClamped(const BitmapFill& r, bool opaque, int64_t x, int64_t y, WidePixel& out)
{
    SBitmapCore& core = *r.samplerRecord.core;
    if (r.modeBits & BitmapFill::kSmoothing)
        core.sampleFiltered(clampTo32(x), clampTo32(y), filterSteps(r, opaque), out);
    else
        core.readPixel(clampTo32(x >> 16), clampTo32(y >> 16), out);
}

// Cuts the chunk so that the coordinate, brought into its period first,
// does not cross it.
void limitChunk(int64_t& value, int32_t step, int64_t period, int64_t& count)
{
    if (step > 0) {
        if (value >= period)
            value %= period;
        count = std::min(count, (period - value + step - 1) / step);
    } else if (step < 0) {
        if (value < 1)
            value += period * ((period - value) / period);
        const int64_t back = -int64_t(step);
        count = std::min(count, (value + back - 1) / back);
    }
}

int64_t wrapInto(int64_t value, int64_t period)
{
    value %= period;
    return value < 0 ? value + period : value;
}

// Hands the n pixels from destination column x0 of the row to the sink:
// points outside a clipped fill's safe area one at a time, the rest in
// chunks whose points all lie inside the bitmap.
template <typename Sink>
void walkRow(const BitmapFill& r, int32_t x0, int32_t row, int32_t n, Sink& sink)
{
    const SBitmapCore& core = *r.samplerRecord.core;
    const int32_t width = core.width();
    const int32_t height = core.height();
    if (width <= 0 || height <= 0)
        return;
    int64_t x, y;
    mapPoint(r, x0, row, x, y);
    if (r.fillType & BitmapFill::kClipped) {
        int32_t first = 0;
        int32_t end = n;
        const auto at = [&](int32_t i, int64_t& px, int64_t& py) {
            px = x + int64_t(r.a) * i;
            py = y + int64_t(r.b) * i;
            return safePoint(r, px, py, width, height);
        };
        int64_t px, py;
        while (first < end && !at(first, px, py))
            sink.edge(first++, px, py);
        while (end > first && !at(end - 1, px, py))
            sink.edge(--end, px, py);
        if (first < end) {
            at(first, px, py);
            sink.chunk(first, end - first, int32_t(px), int32_t(py));
        }
        return;
    }
    // Positions stay below the limit, so that the right and lower
    // neighbours of a smoothed sample wrap within the bitmap.
    const int64_t limitX = int64_t(std::min(width, kMaxRepeatPixels)) * 65536 - 1;
    const int64_t limitY = int64_t(std::min(height, kMaxRepeatPixels)) * 65536 - 1;
    x = wrapInto(x, limitX);
    y = wrapInto(y, limitY);
    for (int32_t i = 0; i < n;) {
        int64_t count = n - i;
        limitChunk(x, r.a, limitX, count);
        limitChunk(y, r.b, limitY, count);
        sink.chunk(i, int32_t(count), int32_t(x), int32_t(y));
        x += int64_t(r.a) * count;
        y += int64_t(r.b) * count;
        i += int32_t(count);
    }
}

// An opaque fill's bitmap has no alpha of its own, whatever its memory
// holds there (32-bit pixels of lossless tags without alpha keep a zero
// byte): its samples are opaque, as the direct samplers write them. Cores
// whose pixels went, and formats that are not sampled, stay transparent
// black.
void makeOpaque(const RColor& fill, const BitmapFill& r, WidePixel* pixels, int32_t n)
{
    const SBitmapCore& core = *r.samplerRecord.core;
    if (fill.blend() != RColor::kOpaque || r.samplerRecord.source || !isSampledFormat(core.format())
        || !core.hasBits())
        return;
    for (int32_t i = 0; i < n; ++i)
        pixels[i].alpha = 255;
}

// Samples into wide pixels.
struct WideSink {
    const BitmapFill& r;
    bool opaque;
    int32_t rowSlot;
    WidePixel* out;

    void edge(int32_t i, int64_t x, int64_t y) { readClamped(r, opaque, x, y, out[i]); }
    void chunk(int32_t i, int32_t count, int32_t x, int32_t y)
    {
        int32_t position[2] = {x, y};
        if (r.samplerRecord.source)
            sampleLiveWide(r.samplerRecord, rowSlot, position, count, out + i);
        else
            r.sampler(r.samplerRecord, position, count, out + i);
    }
};

// Samples straight into the destination row: opaque fills without a table.
struct DirectSink {
    const BitmapFill& r;
    RasterRowState& row;
    int32_t x0;
    int32_t bytesPerPixel;
    uint32_t writerFlags;
    int32_t rowSlot;

    void edge(int32_t i, int64_t x, int64_t y)
    {
        WidePixel pixel;
        readClamped(r, true, x, y, pixel);
        makeOpaque(*r.samplerRecord.owner, r, &pixel, 1);
        row.writeRow(row, x0 + i, x0 + i + 1, &pixel, writerFlags);
    }
    void chunk(int32_t i, int32_t count, int32_t x, int32_t y)
    {
        const RowSpan span = rowSpanOf(row, x0 + i, x0 + i + count, bytesPerPixel);
        if (span.count == 0)
            return;
        int32_t position[2] = {x, y};
        if (!r.samplerRecord.source)
            r.directSampler(r.samplerRecord, position, span.count, span.first);
        else if (bytesPerPixel == 4)
            sampleLiveDirect32(r.samplerRecord, rowSlot, position, span.count, reinterpret_cast<uint32_t*>(span.first));
        else
            sampleLiveDirect16(r.samplerRecord, rowSlot, position, span.count, span.first);
    }
};

// At most 256 pixels from column x0 of the fill's row, through the table.
void sampleRow(RColor& fill, const BitmapFill& r, int32_t x0, int32_t n, WidePixel* out)
{
    WideSink sink{r, fill.blend() == RColor::kOpaque, liveRowSlot(*fill.context()), out};
    std::fill_n(out, n, WidePixel{});
    walkRow(r, x0, fill.context()->row().rowY, n, sink);
    makeOpaque(fill, r, out, n);
    if (r.table)
        applyColorTransformTable(*r.table, out, n);
}

} // namespace

// A platform-backed core without a live source, or whose source's frames
// software cannot read, and a core without pixels and nothing to build
// them from have nothing to show: they paint as colour 0.
void RColor::prepareBitmap()
{
    BitmapFill& r = *bitmapFill();
    r.mipCount = 0;
    SBitmapCore* core = r.core;
    LivePixelSource* source = core->format() == bmPlatform32 ? core->pixelSource() : nullptr;
    if (core->format() == bmPlatform32 ? !source : !core->hasBits() && !core->cacheItem()) {
        becomeInvisibleSolid();
        return;
    }
    m_drawRun = bitmapDrawRun;
    m_blendRun = m_blend != kOpaque ? bitmapBlendRun : bitmapSpan;
    m_pixelColor = bitmapPixel;
    if (isSampledFormat(core->format())) {
        double step = std::trunc(std::sqrt(std::min({double(r.a) * r.a + double(r.b) * r.b,
                                                     double(r.c) * r.c + double(r.d) * r.d,
                                                     double(r.a) * r.a + double(r.c) * r.c,
                                                     double(r.b) * r.b + double(r.d) * r.d})));
        // Levels are made as they are first asked for.
        while (step >= kHalfLevelStep && core->smallerLevel()) {
            core = core->smallerLevel();
            for (int32_t* value : {&r.a, &r.b, &r.c, &r.d, &r.tx, &r.ty})
                *value /= 2;
            ++r.mipCount;
            step = std::trunc(step / 2);
        }
    }
    touchCacheItem(*core);
    core->lockBits();
    if (source ? !source->readableInSoftware() : !core->hasBits() || !core->pixels()) {
        core->unlockBits();
        becomeInvisibleSolid();
        return;
    }
    // The frame may have changed since the last paint.
    if (source)
        source->forgetRows();
    r.sharedHandle = SharedCoreHandle::acquire(*core);
    r.samplerRecord = BitmapSamplerRecord{this, core, r.a, r.b, r.c, r.d, source};
    r.table = static_cast<ColorTransformTable*>(TVgc::systemAlloc(sizeof(ColorTransformTable)));
    if (!buildColorTransformTable(m_context->swfVersion(), &r.transform, m_blend != kOpaque, *r.table)) {
        TVgc::systemFree(r.table);
        r.table = nullptr;
    }
    r.modeBits = 0;
    r.startX = r.startY = 0;
    if (m_context->swfVersion() >= kCentreOffsetsVersion) {
        r.modeBits = BitmapFill::kCentreOffsets;
        if (m_context->renderFlags() & RasterContext::kAverageMinifiedBitmaps)
            r.modeBits |= BitmapFill::kAreaAverage;
        r.startX = std::min({r.a, r.c, 0});
        r.startY = std::min({r.b, r.d, 0});
    }
    chooseBitmapSampler(r);
    if (m_blendRun == bitmapBlendRun && r.a == 0x10000 && r.b == 0 && !(r.modeBits & BitmapFill::kSmoothing)
        && !r.table && core->format() == bmArgb32)
        m_blendRun = bitmapBlendRunUnscaled;
}

// An item whose cache has gone has no list to move in.
void RColor::touchCacheItem(SBitmapCore& core)
{
    BitmapCacheItem* item = core.cacheItem();
    if (item && item->owner())
        item->touch();
}

void RColor::touchBitmap()
{
    if (const BitmapFill* r = bitmapFill())
        touchCacheItem(r->samplerRecord.core ? *r->samplerRecord.core : *r->core);
}

// A plain translation by (nearly) whole pixels samples nearest even when
// smoothing was asked for: filtering would only blur it.
void RColor::chooseBitmapSampler(BitmapFill& r)
{
    if (r.samplerRecord.source) {
        // Live sources are sampled nearest at pixel corners.
        r.modeBits = 0;
        r.startX = r.startY = 0;
        r.sampler = sampleLivePixels;
        r.directSampler = nullptr;
        return;
    }
    const RasterContext& context = *m_context;
    const bool centred = r.modeBits & BitmapFill::kCentreOffsets;
    const int64_t stepX = std::abs(int64_t(r.a));
    const bool translation = stepX >= 65521 && stepX <= 65552 && r.b == 0 && r.c == 0
                             && (!centred || ((r.tx & 0xffff) == 0 && (r.ty & 0xffff) == 0));
    const bool smooth = (context.renderFlags() & RasterContext::kSmoothBitmaps)
                        && !(r.fillType & BitmapFill::kNotSmoothed) && !translation;
    const uint32_t format = r.samplerRecord.core->format();
    const double spanX = lengthOf(r.a, r.c);
    const double spanY = lengthOf(r.b, r.d);
    const bool destination16 = context.surfaceFormat() == kDestination555;
    if (!smooth) {
        r.sampler = nearestSamplerFor(format);
        r.directSampler = r.table ? nullptr : destination16 ? directSampler16For(format) : directSampler32For(format);
        if (centred) {
            r.startX += int32_t(std::lrint(spanX / 2));
            r.startY += int32_t(std::lrint(spanY / 2));
        }
        return;
    }
    r.modeBits |= BitmapFill::kSmoothing;
    const bool averaged = (r.modeBits & BitmapFill::kAreaAverage) && minifies(r.samplerRecord);
    r.sampler = averaged ? areaAverageSpan : bilinearSamplerFor(format);
    r.directSampler = nullptr;
    if (centred) {
        r.startX -= int32_t(std::lrint((65536 - spanX) / 2));
        r.startY -= int32_t(std::lrint((65536 - spanY) / 2));
        if (!destination16 && !r.table && !(r.modeBits & BitmapFill::kAreaAverage))
            r.directSampler = directBilinearSampler32For(format);
    }
}

void RColor::releaseBitmap()
{
    releaseBitmapRecord(*bitmapFill());
}

// The core may have gone while the fill held it: the handle then no longer
// names it, and only the handle is let go.
void RColor::releaseBitmapRecord(BitmapFill& r)
{
    if (r.sharedHandle) {
        if (SBitmapCore* core = r.sharedHandle->core())
            core->unlockBits();
        r.sharedHandle->release(false);
        r.sharedHandle = nullptr;
    }
    TVgc::systemFree(r.table);
    r.table = nullptr;
    r.samplerRecord = BitmapSamplerRecord{};
}

void RColor::bitmapSpan(RColor& fill, int32_t x0, int32_t x1, WidePixel* buffer)
{
    const BitmapFill& r = *static_cast<const BitmapFill*>(fill.m_kindData);
    for (int32_t start = x0; start < x1; start += kPiece) {
        const int32_t n = std::min(x1 - start, kPiece);
        sampleRow(fill, r, start, n, buffer + (start - x0));
    }
}

void RColor::bitmapBlendRun(RColor& fill, int32_t x0, int32_t x1, WidePixel* buffer)
{
    const BitmapFill& r = *static_cast<const BitmapFill*>(fill.m_kindData);
    ScratchRun<kPiece> storage;
    WidePixel* scratch = storage.data();
    for (int32_t start = x0; start < x1; start += kPiece) {
        const int32_t n = std::min(x1 - start, kPiece);
        WidePixel* below = buffer + (start - x0);
        sampleRow(fill, r, start, n, scratch);
        if (fill.m_layerStack)
            fill.m_layerStack->applyTables(scratch, n);
        blendSpanWithMode(scratch, below, n, fill.m_blend, false, fill.m_blendShader);
    }
}

// An unscaled 32-bit row that lies wholly inside the bitmap composites
// word by word, skipping what is clear and copying what is opaque.
void RColor::bitmapBlendRunUnscaled(RColor& fill, int32_t x0, int32_t x1, WidePixel* buffer)
{
    const BitmapFill& r = *static_cast<const BitmapFill*>(fill.m_kindData);
    SBitmapCore& core = *r.samplerRecord.core;
    const int32_t n = x1 - x0;
    int64_t x, y;
    mapPoint(r, x0, fill.m_context->row().rowY, x, y);
    const uint8_t* base = core.pixels();
    if (fill.m_blend != kTransparent || !base || x < 0 || (x >> 16) + n > core.width() || y < 0
        || (y >> 16) >= core.height()) {
        bitmapBlendRun(fill, x0, x1, buffer);
        return;
    }
    const auto* source = reinterpret_cast<const uint32_t*>(base + (y >> 16) * int64_t(core.rowBytes())) + (x >> 16);
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t word = source[i];
        const uint32_t alpha = word >> 24;
        if (alpha == 0)
            continue;
        if (alpha == 255) {
            buffer[i] = WidePixel::fromWord(word);
            continue;
        }
        blendOverConstant(WidePixel::fromWord(word), buffer + i, 1);
    }
}

void RColor::bitmapDrawRun(RColor& fill, int32_t x0, int32_t x1, uint32_t writerFlags)
{
    const BitmapFill& r = *static_cast<const BitmapFill*>(fill.m_kindData);
    RasterRowState& row = fill.m_context->row();
    if (r.directSampler || (r.samplerRecord.source && !r.table)) {
        const int32_t bytes = row.surfaceFormat == kDestination555 ? 2 : 4;
        const int32_t slot = liveRowSlot(*fill.m_context);
        for (int32_t start = x0; start < x1; start += kPiece) {
            const int32_t n = std::min(x1 - start, kPiece);
            DirectSink sink{r, row, start, bytes, writerFlags, slot};
            walkRow(r, start, row.rowY, n, sink);
        }
        return;
    }
    ScratchRun<kPiece> storage;
    WidePixel* scratch = storage.data();
    for (int32_t start = x0; start < x1; start += kPiece) {
        const int32_t n = std::min(x1 - start, kPiece);
        sampleRow(fill, r, start, n, scratch);
        row.writeRow(row, start, start + n, scratch, writerFlags);
    }
}

void RColor::bitmapPixel(RColor& fill, int32_t x)
{
    const BitmapFill& r = *static_cast<const BitmapFill*>(fill.m_kindData);
    SBitmapCore& core = *r.samplerRecord.core;
    int64_t px, py;
    mapPoint(r, x, fill.m_context->row().rowY, px, py);
    WidePixel pixel;
    if (r.fillType & BitmapFill::kClipped) {
        readClamped(r, fill.m_blend == kOpaque, px, py, pixel);
    } else if (core.width() > 0 && core.height() > 0) {
        int32_t position[2] = {
            int32_t(wrapInto(px, int64_t(std::min(core.width(), kMaxRepeatPixels)) * 65536)),
            int32_t(wrapInto(py, int64_t(std::min(core.height(), kMaxRepeatPixels)) * 65536))};
        r.sampler(r.samplerRecord, position, 1, &pixel);
    }
    makeOpaque(fill, r, &pixel, 1);
    if (r.table)
        applyColorTransformTable(*r.table, &pixel, 1);
    fill.m_color = pixel;
}

} // namespace coreplayer
