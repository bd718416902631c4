/*
 * Reads, writes, fills and blends runs of pixels on 16-bit and 32-bit surface rows, with WidePixel
 * as the common form between them. Attaching a surface picks the reader and writer for its format,
 * and setRow then places the row that later calls work on. The loops that touch surface memory
 * first have rowSpanOf trim the run to the mapped bytes, so they may handle fewer pixels than
 * asked. Blending expects premultiplied colours and scales the destination by 256 minus the source
 * alpha, then shifts right by 8.
 */
#include "player/render/raster/PixelRows.h"

#include <algorithm>
#include <cstring>

#include "player/render/raster/RasterTables.h"
#include "player/render/raster/ScratchRun.h"

// Long pixel loops get a build for wider vector units too, chosen when the
// process starts, where the compiler can make one.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VYR_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define VYR_WIDE_VECTORS
#endif

namespace coreplayer {

namespace {

constexpr int32_t kCompositeChunk = 256;
// Keeps two 8-bit channels in a 32-bit word, each with eight spare bits above it.
constexpr uint32_t kChannelPairMask = 0x00ff00ff;

} // namespace

// Only the end of a run is trimmed; one that starts before the mapping or past its end comes back
// empty. The limit is the end of the mapping, not of the row, so callers clip to the row's width
// themselves.
RowSpan rowSpanOf(const RasterRowState& row, int32_t x0, int32_t x1, int32_t bytesPerPixel)
{
    if (x1 <= x0 || !row.pixels)
        return {nullptr, 0};
    const int64_t at = row.rowOffset + (int64_t(row.pixelXOffset) + x0) * bytesPerPixel;
    if (at < 0 || at >= row.mappedBytes)
        return {nullptr, 0};
    // Counts whole pixels: ten bytes left at four bytes per pixel make room for two.
    const int64_t room = (row.mappedBytes - at) / bytesPerPixel;
    return {row.pixels + at, int32_t(std::min<int64_t>(room, int64_t(x1) - x0))};
}

namespace {

// The dither is added before the low three bits are dropped, so it decides which way a value
// between two levels goes: red 100 uses table entry 12 with a dither of 0 and entry 13 with 4.
uint16_t packDithered(const RasterTables& t, uint32_t red, uint32_t green, uint32_t blue, uint32_t dither)
{
    return uint16_t(t.pack555Red[(red + dither) >> 3] | t.pack555Green[(green + dither) >> 3]
                    | t.pack555Blue[(blue + dither) >> 3]);
}

// Pairs green with blue and alpha with red, so that one multiplication scales two channels. A byte
// times at most 256 stays within its 16 bits.
void splitWords(const WidePixel& pixel, uint32_t& low, uint32_t& high)
{
    low = uint32_t(pixel.green) << 16 | pixel.blue;
    high = uint32_t(pixel.alpha) << 16 | pixel.red;
}

WidePixel joinWords(uint32_t low, uint32_t high)
{
    return WidePixel{uint16_t(low), uint16_t(low >> 16), uint16_t(high), uint16_t(high >> 16)};
}

} // namespace

// Treats the buffer as a mapping that begins at row 0. A null base maps no bytes, which makes the
// spans empty.
void RasterRowState::attach(uint8_t* base, int32_t stride, int32_t height, int32_t kind)
{
    attachMapped(base, 0, base ? int64_t(stride) * height : 0, stride, height, kind);
}

// Base is the start of the mapping and origin the byte offset of row 0 within it. The format must
// be 0, 1 or 2 before rows are painted, since other values leave the reader and writer null.
void RasterRowState::attachMapped(uint8_t* base, int64_t origin, int64_t bytes, int32_t stride, int32_t height,
                                  int32_t kind)
{
    pixels = base;
    pixelOrigin = origin;
    mappedBytes = base ? bytes : 0;
    rowBytes = stride;
    surfaceHeight = height;
    surfaceFormat = kind;
    writeRow = rowWriterFor(kind);
    readRow = rowReaderFor(kind);
    // Comes last because it computes the offset from the origin and stride stored above.
    setRow(0);
}

// Must run before a row is painted: the offset places the spans and rowY selects the line of the
// dither pattern. The row is not checked here; rowSpanOf rejects a start outside the mapping.
void RasterRowState::setRow(int32_t y)
{
    rowY = y;
    rowOffset = pixelOrigin + int64_t(y) * rowBytes;
}

// Packs the 16 dithered forms of the colour once, so that fillSolid16 merely looks them up; 32-bit
// fills use argb as it stands.
void SolidColor::prepare(uint32_t premultipliedArgb)
{
    const RasterTables& t = rasterTables();
    argb = premultipliedArgb;
    const uint32_t red = argb >> 16 & 0xff;
    const uint32_t green = argb >> 8 & 0xff;
    const uint32_t blue = argb & 0xff;
    for (int32_t i = 0; i < 4; ++i) {
        for (int32_t j = 0; j < 4; ++j)
            pattern[i][j] = packDithered(t, red, green, blue, t.ditherMatrix4x4[i * 4 + j]);
    }
}

void writeRow16(RasterRowState& row, int32_t x0, int32_t x1, const WidePixel* source, uint32_t)
{
    const RowSpan span = rowSpanOf(row, x0, x1, 2);
    const RasterTables& t = rasterTables();
    const uint8_t* dither = t.ditherMatrix4x4 + (row.rowY & 3) * 4;
    for (int32_t i = 0; i < span.count; ++i) {
        const WidePixel& p = source[i];
        uint16_t packed;
        if (row.ditherFlag) {
            packed = packDithered(t, p.red, p.green, p.blue, dither[(x0 + i) & 3]);
        } else {
            // Without dithering the low three bits of each channel are cut off, so red 255 becomes
            // 0x7c00.
            packed = uint16_t(((p.green >> 3) & 31) << 5 | ((p.red << 7) & 0x7c00) | (p.blue >> 3));
        }
        std::memcpy(span.first + 2 * i, &packed, sizeof packed);
    }
}

void writeRow32(RasterRowState& row, int32_t x0, int32_t x1, const WidePixel* source, uint32_t flags)
{
    const RowSpan span = rowSpanOf(row, x0, x1, 4);
    const uint32_t alphaOverride = (flags & kWriteForceOpaque) ? 0xff000000u : 0;
    for (int32_t i = 0; i < span.count; ++i) {
        const WidePixel& p = source[i];
        uint32_t alpha = uint32_t(p.alpha & 0xff) << 24;
        if (alphaOverride)
            alpha = alphaOverride;
        // The masks keep a channel above 255 from spilling into its neighbour.
        const uint32_t word = alpha | uint32_t(p.red & 0xff) << 16 | uint32_t(p.green & 0xff) << 8 | (p.blue & 0xff);
        std::memcpy(span.first + 4 * i, &word, sizeof word);
    }
}

// Alpha reads as 255, as the format's pixels are taken as opaque. Pixels beyond the trimmed span
// are left as the caller set them, which is why compositeRow clears its scratch first.
void readRow16(RasterRowState& row, int32_t x0, int32_t x1, WidePixel* destination)
{
    const RowSpan span = rowSpanOf(row, x0, x1, 2);
    const RasterTables& t = rasterTables();
    for (int32_t i = 0; i < span.count; ++i) {
        uint16_t p;
        std::memcpy(&p, span.first + 2 * i, sizeof p);
        destination[i] = WidePixel{uint16_t(t.expand5To8[p & 31]), uint16_t(t.expand5To8[p >> 5 & 31]),
                                   uint16_t(t.expand5To8[p >> 10 & 31]), 255};
    }
}

// Has a reader's signature but ignores the surface, so it fills the whole run even where a span
// would be cut short.
void readWhiteRow(RasterRowState&, int32_t x0, int32_t x1, WidePixel* destination)
{
    std::fill_n(destination, std::max(x1 - x0, 0), WidePixel{255, 255, 255, 255});
}

// Blending over this transparent black leaves the source colour unchanged.
void readClearRow(RasterRowState&, int32_t x0, int32_t x1, WidePixel* destination)
{
    std::fill_n(destination, std::max(x1 - x0, 0), WidePixel{});
}

void readRow32(RasterRowState& row, int32_t x0, int32_t x1, WidePixel* destination)
{
    const RowSpan span = rowSpanOf(row, x0, x1, 4);
    // On an opaque destination without stored alpha, the fourth byte in memory is ignored and
    // taken as 255.
    const bool alphaIsOpaque = row.opaqueDestination && row.surfaceFormat != kDestinationAlpha32;
    for (int32_t i = 0; i < span.count; ++i) {
        uint32_t word;
        std::memcpy(&word, span.first + 4 * i, sizeof word);
        destination[i] = WidePixel::fromWord(word);
        if (alphaIsOpaque)
            destination[i].alpha = 255;
    }
}

// The run comes from clipped edges and should lie in the row; it is still
// bounded by the buffer's end so that a stray run cannot write past it.
void fillSolid16(RasterRowState& row, const SolidColor& color, int32_t x0, int32_t x1, bool)
{
    const RowSpan span = rowSpanOf(row, x0, x1, 2);
    const uint16_t* pattern = color.pattern[row.rowY & 3];
    // The pattern counts from the surface column, not from the run's start, so that neighbouring
    // runs continue it without a seam.
    const int32_t column = row.pixelXOffset + x0;
    for (int32_t i = 0; i < span.count; ++i)
        std::memcpy(span.first + 2 * i, &pattern[(column + i) & 3], sizeof(uint16_t));
}

void fillSolid32(RasterRowState& row, const SolidColor& color, int32_t x0, int32_t x1, bool forceOpaque)
{
    // Forcing opacity replaces the alpha byte alone: 0x80402010 is stored as 0xff402010.
    fillWords32(row, forceOpaque ? color.argb | 0xff000000u : color.argb, x0, x1);
}

// Rows of 32-bit surfaces are word aligned; the loop is then a plain store
// of words the compiler writes several at a time.
VYR_WIDE_VECTORS void fillWords32(RasterRowState& row, uint32_t word, int32_t x0, int32_t x1)
{
    const RowSpan span = rowSpanOf(row, x0, x1, 4);
    // An empty span has a null pointer, passes this test and stores nothing.
    if ((reinterpret_cast<uintptr_t>(span.first) & 3) == 0) {
        std::fill_n(reinterpret_cast<uint32_t*>(span.first), span.count, word);
        return;
    }
    for (int32_t i = 0; i < span.count; ++i)
        std::memcpy(span.first + 4 * i, &word, sizeof word);
}

// The arithmetic of reading the run, blending the colour over it with
// blendOverConstant and writing it back, on the bytes in place. Two
// channels per word there and one per byte here agree because a
// premultiplied colour over any byte stays within the byte: no channel
// carries into its neighbour. The colour and the forced alpha are laid out
// as long as a piece of the row, so that the loop is plain 16-bit lanes.
VYR_WIDE_VECTORS void blendWords32(RasterRowState& row, const WidePixel& color, int32_t x0, int32_t x1)
{
    constexpr int32_t kPieceBytes = 256;
    const RowSpan span = rowSpanOf(row, x0, x1, 4);
    // Alpha 0 gives 256, which keeps the destination exactly; alpha 255 gives 1, which shifts
    // every byte down to 0. Red 64 at alpha 128 over 200 gives 64 + (200 * 128 >> 8) = 164.
    const uint16_t keep = uint16_t(256 - (color.alpha & 0xff));
    // Raising the destination alpha to 255 before the blend keeps the result opaque: alpha 128
    // gives 128 + (255 * 128 >> 8) = 255.
    const uint8_t forcedAlpha = row.opaqueDestination && row.surfaceFormat != kDestinationAlpha32 ? 0xff : 0;
    const uint16_t channels[4] = {uint16_t(color.blue & 0xff), uint16_t(color.green & 0xff),
                                  uint16_t(color.red & 0xff), uint16_t(color.alpha & 0xff)};
    uint8_t* p = span.first;
    const int64_t bytes = int64_t(span.count) * 4;
    // Short runs lay out just the bytes they use; the rest of both arrays stays uninitialised, and
    // no piece is longer than this.
    const int32_t laidOut = int32_t(std::min<int64_t>(kPieceBytes, bytes));
    uint16_t source[kPieceBytes];
    uint8_t forced[kPieceBytes];
    for (int32_t i = 0; i < laidOut; ++i) {
        source[i] = channels[i & 3];
        forced[i] = (i & 3) == 3 ? forcedAlpha : 0;
    }
    // The piece size is a multiple of four, so each piece starts on a blue byte and matches the
    // layout.
    for (int64_t start = 0; start < bytes; start += kPieceBytes) {
        const int32_t length = int32_t(std::min<int64_t>(kPieceBytes, bytes - start));
        uint8_t* piece = p + start;
        for (int32_t i = 0; i < length; ++i)
            piece[i] = uint8_t(source[i] + uint16_t(uint16_t(piece[i] | forced[i]) * keep >> 8));
    }
}

// Formats 1 and 2 share a writer; any other value outside 0 to 2 gives null, which callers must
// not call.
RowWriter rowWriterFor(int32_t kind)
{
    static constexpr RowWriter kWriters[] = {writeRow16, writeRow32, writeRow32};
    return kind >= 0 && kind < 3 ? kWriters[kind] : nullptr;
}

// Both 32-bit formats share a reader too, which tells them apart by surfaceFormat.
RowReader rowReaderFor(int32_t kind)
{
    static constexpr RowReader kReaders[] = {readRow16, readRow32, readRow32};
    return kind >= 0 && kind < 3 ? kReaders[kind] : nullptr;
}

SolidFiller solidFillerFor(int32_t kind)
{
    static constexpr SolidFiller kFillers[] = {fillSolid16, fillSolid32, fillSolid32};
    return kind >= 0 && kind < 3 ? kFillers[kind] : nullptr;
}

// Without destination blending the source replaces the row as it is, alpha included.
void compositeRow(RasterRowState& row, int32_t x0, int32_t x1, const WidePixel* source)
{
    if (!row.blendWithDestination) {
        row.writeRow(row, x0, x1, source, 0);
        return;
    }
    // Longer runs than the scratch holds go through it piece by piece.
    ScratchRun<kCompositeChunk> storage;
    WidePixel* scratch = storage.data();
    for (int32_t start = x0; start < x1; start += kCompositeChunk) {
        const int32_t end = std::min(x1, start + kCompositeChunk);
        const int32_t count = end - start;
        // The reader may deliver fewer pixels than asked, so the scratch must not carry over those
        // of the previous piece.
        std::fill_n(scratch, count, WidePixel{});
        row.readRow(row, start, end, scratch);
        // Source starts at x0: with x0 at 10 the second piece begins at 266 and reads from source
        // + 256.
        blendOverRow(source + (start - x0), scratch, count);
        row.writeRow(row, start, end, scratch, 0);
    }
}

void blendOverRow(const WidePixel* source, WidePixel* destination, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        uint32_t sourceLow, sourceHigh, low, high;
        splitWords(source[i], sourceLow, sourceHigh);
        splitWords(destination[i], low, high);
        // Source alpha must not exceed 255, or the factor would drop to 0 or wrap around.
        const uint32_t keep = 256 - source[i].alpha;
        // The shift moves the upper channel's remainder into the gap above the lower one, and the
        // mask removes it: green 201 times 128 is 0x6480, of which 0x64 stays and 0x80 is cleared.
        low = (sourceLow + ((low * keep) >> 8)) & kChannelPairMask;
        high = (sourceHigh + ((high * keep) >> 8)) & kChannelPairMask;
        destination[i] = joinWords(low, high);
    }
}

} // namespace coreplayer
