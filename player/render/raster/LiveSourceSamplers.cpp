/*
 * Turns runs of 16.16 fixed-point positions into wide, 32-bit or 16-bit pixels read from a live
 * source. A run that steps rightwards along one row and starts inside the bitmap takes its pixels
 * from the slot's row buffer through coveredRow; other runs, and those whose row cannot be had,
 * are read pixel by pixel with clamped coordinates. The samplers leave position just past the run,
 * so that the next call continues it. Halving a row overwrites that buffer, so the slot must
 * forget its key as well.
 */
#include "player/render/raster/LiveSourceSamplers.h"

#include <algorithm>
#include <cstring>

#include "player/render/bitmap/LivePixelSource.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/raster/RasterContext.h"

namespace coreplayer {

namespace {

constexpr uint32_t kOpaqueAlpha = 0xff000000u;

// The size must be at least 1, since std::clamp needs an upper bound no lower than the lower one.
int32_t clampInto(int32_t value, int32_t size)
{
    return std::clamp(value, 0, size - 1);
}

// False, with transparent black, where the source has no frame.
bool pixelAt(const BitmapSamplerRecord& record, uint32_t x, uint32_t y, uint32_t& word)
{
    const SBitmapCore& core = *record.core;
    word = 0;
    // The size tests come first because clampInto depends on them. A position left of the bitmap,
    // such as -0x8000, shifts to -1 and reads column 0.
    if (record.source && core.width() > 0 && core.height() > 0
        && record.source->readPixel32(clampInto(int32_t(x) >> 16, core.width()),
                                      clampInto(int32_t(y) >> 16, core.height()), word))
        return true;
    word = 0;
    return false;
}

// emit(i, word, whether the source had it).
template <typename Emit>
void eachPixel(const BitmapSamplerRecord& record, int32_t position[2], int32_t count, Emit emit)
{
    // Unsigned sums wrap where signed ones would overflow with undefined behaviour. The caller's
    // position is not moved here, so callers follow up with advance.
    uint32_t x = uint32_t(position[0]);
    uint32_t y = uint32_t(position[1]);
    for (int32_t i = 0; i < count; ++i) {
        uint32_t word;
        const bool read = pixelAt(record, x, y, word);
        emit(i, word, read);
        x += uint32_t(record.a);
        y += uint32_t(record.b);
    }
}

void advance(const BitmapSamplerRecord& record, int32_t position[2], int32_t count)
{
    position[0] = int32_t(uint32_t(position[0]) + uint32_t(record.a) * uint32_t(count));
    position[1] = int32_t(uint32_t(position[1]) + uint32_t(record.b) * uint32_t(count));
}

// The source pixels the run covers along one row, read once into the
// slot's cache unless it already holds them.
struct CoveredRow {
    uint32_t* pixels = nullptr;
    int32_t first = 0;
    int32_t count = 0;
};

// With b at 0 the row stays the same, and with a not negative the first pixel is the leftmost one.
// Mirrored runs therefore go pixel by pixel.
bool readsAlongRow(const BitmapSamplerRecord& record)
{
    return record.b == 0 && record.a >= 0;
}

// Answers false when the run starts outside the bitmap or when the buffer or the row cannot be
// had; the callers then use eachPixel. A run that merely leaves at the right is accepted and cut
// at the width.
bool coveredRow(const BitmapSamplerRecord& record, int32_t slot, const int32_t position[2], int32_t count,
                CoveredRow& row)
{
    const SBitmapCore& core = *record.core;
    const int64_t x = position[0];
    const int32_t y = position[1] >> 16;
    row.first = int32_t(x >> 16);
    if (!record.source || row.first < 0 || row.first >= core.width() || y < 0 || y >= core.height())
        return false;
    // The end is rounded up and counts one step past the last sample, because sampleLiveDirect32
    // also looks at the next position. From 0x8000, four steps of 0x10000 give (0x48000 + 0xffff)
    // >> 16 = 5, so pixels 0 to 4 are covered.
    const int64_t end = std::min<int64_t>((x + int64_t(count) * record.a + 0xffff) >> 16, core.width());
    // A step of 0 from a whole position covers no pixels by this sum, yet one is still needed.
    row.count = int32_t(std::max<int64_t>(end - row.first, 1));
    LivePixelSource& source = *record.source;
    row.pixels = source.rowBuffer(row.count, slot);
    if (!row.pixels)
        return false;
    // The first column fills the high half and the row the low half; the length is passed beside
    // the key.
    const uint64_t key = uint64_t(uint32_t(row.first)) << 32 | uint32_t(y);
    if (source.needsRow(key, row.count, slot) && !source.readRow32(row.first, y, row.count, row.pixels)) {
        // After a failed read the buffer does not hold the row the key names, so the slot must not
        // keep it.
        source.forgetRow(slot);
        return false;
    }
    return true;
}

// The cached pixel under a position counted from the row's first pixel.
uint32_t under(const CoveredRow& row, int64_t offset)
{
    // The clamp repeats the last cached pixel for positions beyond the right edge.
    return row.pixels[std::clamp<int64_t>(offset >> 16, 0, row.count - 1)];
}

template <typename Emit>
void eachCovered(const BitmapSamplerRecord& record, int32_t slot, int32_t position[2], int32_t count, Emit emit)
{
    CoveredRow row;
    if (!readsAlongRow(record) || !coveredRow(record, slot, position, count, row)) {
        eachPixel(record, position, count, emit);
        advance(record, position, count);
        return;
    }
    // Positions now count from the buffer's first pixel: 0x28000 with first at 2 becomes 0x8000.
    const int64_t start = int64_t(position[0]) - (int64_t(row.first) << 16);
    for (int32_t i = 0; i < count; ++i)
        emit(i, under(row, start + int64_t(record.a) * i), true);
    advance(record, position, count);
}

// Averages all four bytes at once. Clearing the low bits keeps the shift from leaking into the
// next byte, and the last term restores the carry of two odd bytes: 3 and 5 give 1 + 2 + 1 = 4,
// while 3 and 4 round down to 3.
uint32_t averagePair(uint32_t p, uint32_t q)
{
    return ((p & 0xfefefefeu) >> 1) + ((q & 0xfefefefeu) >> 1) + (p & q & 0x01010101u);
}

// Fraction runs from 0, which gives from unchanged, to 0xffff: 100 and 200 at 0x8000 give 150.
uint32_t blend(uint32_t from, uint32_t to, uint32_t fraction)
{
    uint32_t out = 0;
    for (int32_t shift = 0; shift < 32; shift += 8) {
        const uint32_t a = from >> shift & 0xff;
        const uint32_t b = to >> shift & 0xff;
        out |= ((a * (0x10000 - fraction) + b * fraction) >> 16) << shift;
    }
    return out;
}

// Halving rewrites the cached row, which then holds no row of a key.
void reduceRow(CoveredRow& row, int32_t count, int64_t& start, int64_t& step, LivePixelSource& source, int32_t slot)
{
    // Returning here keeps the key, so an unreduced row can be reused.
    if (row.count < 2 * count)
        return;
    while (row.count >= 2 * count) {
        // Working in place is possible because pixel i is written after 2i and 2i + 1 are read.
        // Start and step halve along with the row: ten pixels for a count of four become five, and
        // a step of 0x28000 becomes 0x14000. An odd last pixel is dropped.
        row.count /= 2;
        for (int32_t i = 0; i < row.count; ++i)
            row.pixels[i] = averagePair(row.pixels[2 * i], row.pixels[2 * i + 1]);
        start /= 2;
        step /= 2;
    }
    source.forgetRow(slot);
}

} // namespace

int32_t liveRowSlot(const RasterContext& context)
{
    // A band index of -1 gets slot 0 and band 0 gets slot 1; the clamp keeps the result a valid
    // slot.
    return std::clamp(context.bandIndex() + 1, 0, LivePixelSource::kRowSlots - 1);
}

void sampleLiveWide(const BitmapSamplerRecord& record, int32_t slot, int32_t position[2], int32_t count,
                    WidePixel* out)
{
    eachCovered(record, slot, position, count,
                [&](int32_t i, uint32_t word, bool) { out[i] = WidePixel::fromWord(word); });
}

void sampleLiveDirect32(const BitmapSamplerRecord& record, int32_t slot, int32_t position[2], int32_t count,
                        uint32_t* out)
{
    CoveredRow row;
    if (!readsAlongRow(record) || !coveredRow(record, slot, position, count, row)) {
        // Opaque where the source had the pixel, transparent black where not.
        eachPixel(record, position, count,
                  [&](int32_t i, uint32_t word, bool read) { out[i] = read ? word | kOpaqueAlpha : 0; });
        advance(record, position, count);
        return;
    }
    int64_t start = int64_t(position[0]) - (int64_t(row.first) << 16);
    int64_t step = record.a;
    reduceRow(row, count, start, step, *record.source, slot);
    // One cached pixel per output pixel is copied straight, without regard to the fraction of
    // start.
    if (row.count == count) {
        for (int32_t i = 0; i < count; ++i)
            out[i] = row.pixels[i] | kOpaqueAlpha;
    } else {
        for (int32_t i = 0; i < count; ++i) {
            // The weight is the fraction of the position. From 0 with a step of 0x8000, the second
            // output mixes pixels 0 and 1 equally.
            const int64_t at = start + step * i;
            out[i] = blend(under(row, at), under(row, at + step), uint32_t(at & 0xffff)) | kOpaqueAlpha;
        }
    }
    advance(record, position, count);
}

void sampleLiveDirect16(const BitmapSamplerRecord& record, int32_t slot, int32_t position[2], int32_t count,
                        uint8_t* out)
{
    eachCovered(record, slot, position, count, [&](int32_t i, uint32_t word, bool) {
        // Keeps the top five bits of each channel and leaves bit 15 clear: 0xff804020 becomes
        // 0x4104.
        const auto pixel = uint16_t((word >> 9 & 0x7c00) | (word >> 6 & 0x03e0) | (word >> 3 & 0x001f));
        std::memcpy(out + 2 * i, &pixel, sizeof pixel);
    });
}

// Leaves the row cache alone and hence needs no slot.
void sampleLivePixels(const BitmapSamplerRecord& record, int32_t position[2], int32_t count, WidePixel* out)
{
    eachPixel(record, position, count, [&](int32_t i, uint32_t word, bool) { out[i] = WidePixel::fromWord(word); });
    advance(record, position, count);
}

} // namespace coreplayer
