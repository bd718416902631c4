/*
 * Compresses 32-bit pixels into 4x4 S3TC blocks, 8 bytes each for colour alone or 16 with an alpha
 * block in front. An image whose size, stride or alignment does not suit the block loop is first
 * copied into a padded buffer, then its block rows are divided into parts that write separate
 * ranges of one output buffer. Parts run on idle pool workers and on the calling thread, and all
 * of them finish before the padded copy is freed. Within a block, two endpoint colours are chosen
 * from the 8-bit pixels, and each pixel is then matched to one of four positions between them.
 */
#include "player/gpu/texture/BlockCompressor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "player/core/player/BackgroundWorkerPool.h"

namespace coreplayer {

namespace {

// Bounds both the parts array in compressBlocks and the result of partCount, so the two must
// change together.
constexpr int32_t kMaxParts = 15;

// Channels are signed 32-bit so that differences can go negative and sums over 16 pixels (at most
// 4080) fit.
struct Rgb {
    int32_t r, g, b;
};

Rgb channelsOf(uint32_t pixel)
{
    return Rgb{static_cast<int32_t>((pixel >> 16) & 0xff), static_cast<int32_t>((pixel >> 8) & 0xff),
               static_cast<int32_t>(pixel & 0xff)};
}

// Drops the low bits without rounding: (255, 128, 8) becomes 31, 32, 1, packed as 0xFC01.
uint16_t to565(const Rgb& c)
{
    return static_cast<uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
}

void putLittle16(uint8_t* out, uint32_t value)
{
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
}

void putLittle32(uint8_t* out, uint32_t value)
{
    putLittle16(out, value);
    putLittle16(out + 2, value >> 16);
}

// The stride counts bytes, so rows advance through a byte pointer. The top eight bits of each
// pixel, its alpha, are dropped here.
void gatherBlock(const uint32_t* block, int32_t stride, Rgb (&pixels)[16])
{
    const auto* row = reinterpret_cast<const uint8_t*>(block);
    for (int32_t y = 0; y < 4; ++y, row += stride) {
        const auto* words = reinterpret_cast<const uint32_t*>(row);
        for (int32_t x = 0; x < 4; ++x)
            pixels[y * 4 + x] = channelsOf(words[x]);
    }
}

int32_t channel(const Rgb& c, int32_t which)
{
    return which == 0 ? c.r : which == 1 ? c.g : c.b;
}

// e0 is palette position 0 and e1 position 3. Neither has to be the larger; encodeColorBlock puts
// them in the order the block needs.
struct Endpoints {
    Rgb e0, e1;
};

// The split channel: the widest, blue before green before red on ties.
int32_t widestChannel(const Rgb& low, const Rgb& high, int32_t& range)
{
    const int32_t ranges[3] = {high.r - low.r, high.g - low.g, high.b - low.b};
    int32_t widest = 2;
    if (ranges[1] > ranges[widest])
        widest = 1;
    if (ranges[0] > ranges[widest])
        widest = 0;
    range = ranges[widest];
    return widest;
}

// Pixels above the midpoint form the high group, the rest the low one. A narrow block takes the
// per-channel extremes of the groups, a wide one their averages, so that a single outlying pixel
// does not set an endpoint.
Endpoints splitEndpoints(const Rgb (&pixels)[16], int32_t split, int32_t midpoint, bool narrow)
{
    Rgb lowMin{255, 255, 255}, highMax{0, 0, 0}, lowSum{0, 0, 0}, highSum{0, 0, 0};
    int32_t lowCount = 0, highCount = 0;
    for (const Rgb& p : pixels) {
        if (channel(p, split) > midpoint) {
            highMax = Rgb{std::max(highMax.r, p.r), std::max(highMax.g, p.g), std::max(highMax.b, p.b)};
            highSum = Rgb{highSum.r + p.r, highSum.g + p.g, highSum.b + p.b};
            ++highCount;
        } else {
            lowMin = Rgb{std::min(lowMin.r, p.r), std::min(lowMin.g, p.g), std::min(lowMin.b, p.b)};
            lowSum = Rgb{lowSum.r + p.r, lowSum.g + p.g, lowSum.b + p.b};
            ++lowCount;
        }
    }
    if (narrow)
        return Endpoints{lowMin, highMax};
    // Neither count is zero: the caller splits only when the range exceeds 2, so the lowest pixel
    // is at or below the midpoint and the highest is above it.
    return Endpoints{Rgb{lowSum.r / lowCount, lowSum.g / lowCount, lowSum.b / lowCount},
                     Rgb{highSum.r / highCount, highSum.g / highCount, highSum.b / highCount}};
}

Endpoints chooseEndpoints(const Rgb (&pixels)[16])
{
    Rgb low{255, 255, 255}, high{0, 0, 0};
    for (const Rgb& p : pixels) {
        low = Rgb{std::min(low.r, p.r), std::min(low.g, p.g), std::min(low.b, p.b)};
        high = Rgb{std::max(high.r, p.r), std::max(high.g, p.g), std::max(high.b, p.b)};
    }
    int32_t range = 0;
    const int32_t split = widestChannel(low, high, range);
    // A nearly flat block is not split; its bounds serve as endpoints, which often become equal in
    // 565 and end as a single colour.
    if (range <= 2)
        return Endpoints{high, low};
    // With blue from 10 to 90 the midpoint is 50, a pixel at exactly 50 joins the low group, and
    // the range of 80 selects averages.
    const int32_t midpoint = (channel(low, split) + channel(high, split)) / 2;
    return splitEndpoints(pixels, split, midpoint, range < 65);
}

// The nearest of the four palette positions from E0 (0) to E1 (3), in the
// wrapping 32-bit arithmetic the position formula is defined by.
uint32_t paletteIndices(const Rgb (&pixels)[16], const Endpoints& ends)
{
    // The block format numbers the endpoints 0 and 1 and the colours between them 2 and 3, so
    // positions along the line need this remapping.
    static constexpr uint32_t kIndexOfPosition[4] = {0, 2, 3, 1};
    const Rgb d{ends.e1.r - ends.e0.r, ends.e1.g - ends.e0.g, ends.e1.b - ends.e0.b};
    // Must not be zero, as it divides below. encodeColorBlock calls this only when the 565
    // endpoints differ, which means the 8-bit ones do too.
    const int32_t lengthSquared = d.r * d.r + d.g * d.g + d.b * d.b;
    // 0x18000000 is three steps in units of 1 << 27. It is negative because the dot product below
    // is measured from the pixel back to e0 and so is negative towards e1.
    const uint32_t scale = static_cast<uint32_t>(-0x18000000 / lengthSquared);
    uint32_t indices = 0;
    for (int32_t i = 0; i < 16; ++i) {
        const Rgb& p = pixels[i];
        const int32_t dot = (ends.e0.r - p.r) * d.r + (ends.e0.g - p.g) * d.g + (ends.e0.b - p.b) * d.b;
        // The added half step rounds to the nearest position. With e0 black, e1 blue 90 and a
        // pixel of blue 30, scale is -49710 and dot -2700; the sum is about 1.5 steps, giving
        // position 1 and index 2.
        const auto scaled = static_cast<int32_t>(scale * static_cast<uint32_t>(dot) + 0x4000000u);
        // Averaged endpoints can leave pixels beyond either end, so the position is clamped before
        // it indexes the table.
        const int32_t position = std::clamp(scaled >> 27, 0, 3);
        indices |= kIndexOfPosition[position] << (2 * i);
    }
    return indices;
}

void writeColorBlock(uint8_t* out, uint32_t color0, uint32_t color1, uint32_t indices)
{
    putLittle16(out, color0);
    putLittle16(out + 2, color1);
    putLittle32(out + 4, indices);
}

void encodeAlphaBlock(const uint32_t* block, int32_t stride, uint8_t* out)
{
    // Steps run from low to high, while the format gives index 0 to the first alpha, 1 to the
    // second and 2 to 7 to the values descending between them.
    static constexpr uint64_t kIndexOfStep[8] = {1, 7, 6, 5, 4, 3, 2, 0};
    int32_t alphas[16];
    const auto* row = reinterpret_cast<const uint8_t*>(block);
    for (int32_t y = 0; y < 4; ++y, row += stride) {
        const auto* words = reinterpret_cast<const uint32_t*>(row);
        for (int32_t x = 0; x < 4; ++x)
            alphas[y * 4 + x] = static_cast<int32_t>(words[x] >> 24);
    }
    const int32_t low = *std::min_element(alphas, alphas + 16);
    const int32_t high = *std::max_element(alphas, alphas + 16);
    std::memset(out, 0, 8);
    out[0] = static_cast<uint8_t>(high);
    out[1] = static_cast<uint8_t>(low);
    // All index bits are already zero and select the first alpha, which is exact; returning here
    // also avoids dividing by zero.
    if (high == low)
        return;
    // Seven steps in units of 1 << 20. For alphas 0 to 255 the step is 28784, so alpha 100 rounds
    // to step 3 and index 5. The highest alpha reaches at most 7.5 steps, which keeps the table
    // index within 7.
    const int32_t step = 0x700000 / (high - low);
    uint64_t indices = 0;
    for (int32_t i = 0; i < 16; ++i)
        indices |= kIndexOfStep[((alphas[i] - low) * step + 0x80000) >> 20] << (3 * i);
    for (int32_t i = 0; i < 6; ++i)
        out[2 + i] = static_cast<uint8_t>(indices >> (8 * i));
}

// Copies the pixels into rows of a width and height rounded up to 4,
// 16-byte aligned, padded with the last column and the last row.
uint32_t* paddedCopy(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride, int32_t paddedWidth,
                     int32_t paddedHeight)
{
    const size_t rowBytes = static_cast<size_t>(paddedWidth) * 4;
    // The padded width is a multiple of 4, so the size is a multiple of 16, as aligned_alloc
    // requires. The caller frees the buffer.
    auto* copy = static_cast<uint32_t*>(std::aligned_alloc(16, rowBytes * static_cast<size_t>(paddedHeight)));
    if (!copy)
        return nullptr;
    const auto* source = reinterpret_cast<const uint8_t*>(pixels);
    for (int32_t y = 0; y < paddedHeight; ++y) {
        uint32_t* row = copy + static_cast<size_t>(y) * static_cast<size_t>(paddedWidth);
        if (y >= height) {
            // The row above already has its right padding, so it is copied whole. Row 0 never
            // comes here because height is positive.
            std::memcpy(row, row - paddedWidth, rowBytes);
            continue;
        }
        std::memcpy(row, source + static_cast<size_t>(y) * static_cast<size_t>(stride), static_cast<size_t>(width) * 4);
        std::fill(row + width, row + paddedWidth, row[width - 1]);
    }
    return copy;
}

// Without the copy, a width or height that is not a multiple of 4 would make the edge blocks read
// pixels outside the image.
bool needsPaddedCopy(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride)
{
    return stride % 16 != 0 || width % 4 != 0 || height % 4 != 0 || reinterpret_cast<uintptr_t>(pixels) % 16 != 0;
}

int32_t partCount(int32_t blockRows, int32_t blocksPerRow, BackgroundWorkerPool* pool)
{
    if (!pool)
        return 1;
    const int32_t idle = pool->acquireIdleThreads(kMaxParts, nullptr, false);
    // Two parts per idle worker, but never more than the block rows, so each part has at least
    // one. With 3 idle workers and 16x16 blocks this gives 6; with none idle it gives 1.
    return std::max(1, std::min(2 * idle, std::min({blockRows, blocksPerRow, kMaxParts})));
}

void runPartRows(void* data, int32_t, int32_t)
{
    runCompressionPart(*static_cast<const CompressionPart*>(data));
}

// The calling thread encodes a part of its own whenever the idle workers it
// claimed do not take all that remain, and waits for them before claiming
// again.
void runParts(CompressionPart* parts, int32_t count, BackgroundWorkerPool* pool)
{
    int32_t remaining = count;
    while (remaining > 0) {
        BackgroundWorker* workers[BackgroundWorkerPool::kMaxWorkers];
        RowBandRecord jobs[BackgroundWorkerPool::kMaxWorkers];
        // A lone part skips the pool. The request is capped at kMaxWorkers, the size of both local
        // arrays.
        const int32_t claimed =
            count > 1 && pool
                ? pool->acquireIdleThreads(std::min(remaining, BackgroundWorkerPool::kMaxWorkers), workers, false)
                : 0;
        for (int32_t i = 0; i < claimed; ++i) {
            jobs[i] = RowBandRecord{runPartRows, &parts[--remaining], 0, 0};
            workers[i]->startJob(kJobCompressionPart, &jobs[i]);
        }
        // This guarantees progress even when no worker was claimed. With 6 parts and 3 workers,
        // parts 5, 4 and 3 go to the workers and part 2 runs here, leaving two for the next pass.
        if (remaining > 0)
            runCompressionPart(parts[--remaining]);
        // The job records live on this pass's stack, so every started worker must finish before
        // the pass ends.
        for (int32_t i = 0; i < claimed; ++i)
            workers[i]->waitForJob();
    }
}

} // namespace

void encodeColorBlock(const uint32_t* block, int32_t stride, uint8_t* out)
{
    Rgb pixels[16];
    gatherBlock(block, stride, pixels);
    const Endpoints ends = chooseEndpoints(pixels);
    const uint16_t c0 = to565(ends.e0);
    const uint16_t c1 = to565(ends.e1);
    if (c0 == c1) {
        // Every index is 0 and picks the first colour, so the second one does not matter.
        writeColorBlock(out, c0, 0, 0);
        return;
    }
    const uint32_t indices = paletteIndices(pixels, ends);
    // The larger value goes first because that order selects the four-colour palette in a DXT1
    // block. Swapping the endpoints reverses the positions, and flipping the low bit of each index
    // follows suit: 0 trades with 1, and 2 with 3.
    if (c0 > c1)
        writeColorBlock(out, c0, c1, indices);
    else
        writeColorBlock(out, c1, c0, indices ^ 0x55555555u);
}

// Writes 16 bytes, the alpha block before the colour block as DXT5 lays them out.
void encodeAlphaColorBlock(const uint32_t* block, int32_t stride, uint8_t* out)
{
    encodeAlphaBlock(block, stride, out);
    encodeColorBlock(block, stride, out + 8);
}

void runCompressionPart(const CompressionPart& part)
{
    const size_t blockBytes = static_cast<size_t>(part.unit) * 8;
    uint8_t* out = part.out;
    for (int32_t row = 0; row < part.blockRows; ++row) {
        const auto* rowPixels = reinterpret_cast<const uint32_t*>(part.pixels + static_cast<size_t>(row) * 4 *
                                                                                 static_cast<size_t>(part.stride));
        for (int32_t column = 0; column < part.blocksPerRow; ++column, out += blockBytes)
            part.encoder(rowPixels + column * 4, part.stride, out);
    }
}

// The stride is in bytes. On success the caller owns the buffer, which comes from calloc; on
// failure neither output argument is written.
bool compressBlocks(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride, int32_t format,
                    uint8_t** outBuffer, size_t* outSize, BackgroundWorkerPool* pool)
{
    const bool dxt5 = format == kBlockFormatDxt5;
    if ((format != kBlockFormatDxt1 && format != kBlockFormatDxt1Alpha && !dxt5) || !pixels || !outBuffer ||
        !outSize || width <= 0 || height <= 0 || stride < 0 || stride / 4 < width)
        return false;
    const int32_t blocksPerRow = (width + 3) / 4;
    const int32_t blockRows = (height + 3) / 4;
    const int32_t unit = dxt5 ? 2 : 1;
    // A 10x6 image has 3x2 blocks, so it takes 48 bytes as DXT1 and 96 as DXT5.
    const size_t size = static_cast<size_t>(blocksPerRow) * static_cast<size_t>(blockRows) * 8 * static_cast<size_t>(unit);

    uint32_t* padded = nullptr;
    if (needsPaddedCopy(pixels, width, height, stride)) {
        padded = paddedCopy(pixels, width, height, stride, blocksPerRow * 4, blockRows * 4);
        if (!padded)
            return false;
        pixels = padded;
        // The copy's rows are packed tightly: four pixels of 4 bytes per block.
        stride = blocksPerRow * 16;
    }
    auto* out = static_cast<uint8_t*>(std::calloc(size, 1));
    if (out) {
        const int32_t count = partCount(blockRows, blocksPerRow, pool);
        CompressionPart parts[kMaxParts];
        const int32_t rowsPerPart = blockRows / count;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t firstRow = i * rowsPerPart;
            // The last part also takes the rows left by the division: 16 rows in 6 parts give five
            // parts of 2 rows and a last one of 6, starting at row 10.
            parts[i] = CompressionPart{dxt5 ? encodeAlphaColorBlock : encodeColorBlock,
                                       i == count - 1 ? blockRows - firstRow : rowsPerPart,
                                       blocksPerRow,
                                       unit,
                                       out + static_cast<size_t>(firstRow) * static_cast<size_t>(blocksPerRow) * 8 *
                                                 static_cast<size_t>(unit),
                                       reinterpret_cast<const uint8_t*>(pixels) +
                                           static_cast<size_t>(firstRow) * 4 * static_cast<size_t>(stride),
                                       stride};
        }
        runParts(parts, count, pool);
        *outBuffer = out;
        *outSize = size;
    }
    // runParts has waited for all workers by now, so none still reads the copy. This also runs
    // when the output allocation failed, and freeing null does nothing.
    std::free(padded);
    return out != nullptr;
}

} // namespace coreplayer
