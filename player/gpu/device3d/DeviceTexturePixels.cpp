/*
 * Turns rows of pixels into the layouts textures store. convertPixels picks a path by source kind
 * and target: 32-bit pixels are written one at a time as floats, halves or packed 16-bit values,
 * or handed to the block encoder, while packed pixels are widened to 32 bits. A successful path
 * returns a new buffer and sets rowBytes; check for an empty result before using rowBytes.
 * copyPixelRows and flipRows work instead on memory the caller supplies.
 */
#include "player/gpu/device3d/DeviceTexturePixels.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "player/gpu/device3d/DeviceTextureBase.h"
#include "player/gpu/device3d/DeviceTextureFormats.h"
#include "player/gpu/texture/BlockCompressor.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer::device3d {

namespace {

constexpr float kUnit = 1.0f / 255.0f;
constexpr uint64_t kLargestResult = 4294967294u;

// The buffer for rows of rowBytes; a size past the limit stops the process.
std::vector<uint8_t> resultBuffer(uint32_t rowBytes, int32_t height)
{
    // The operands are widened first so the product cannot wrap at 32 bits, and a negative height
    // counts as zero.
    const uint64_t size = uint64_t(rowBytes) * uint64_t(std::max(height, 0));
    if (size > kLargestResult)
        TVgc::GCHeap::failTooLarge();
    return std::vector<uint8_t>(size_t(size));
}

void store16(uint8_t* out, uint16_t value)
{
    std::memcpy(out, &value, 2);
}

void storeFloat(uint8_t* out, float value)
{
    std::memcpy(out, &value, 4);
}

uint16_t load16(const uint8_t* in)
{
    uint16_t value;
    std::memcpy(&value, in, 2);
    return value;
}

// Channels of a source pixel, bytes B, G, R, A.
struct Bgra {
    uint8_t b, g, r, a;
};

Bgra pixelAt(const uint8_t* row, int32_t x)
{
    return {row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]};
}

// Writes each source pixel as bytesPerPixel bytes through write.
template <typename Write>
std::vector<uint8_t> convertEach(const uint8_t* source, uint32_t sourceRowBytes, int32_t width, int32_t height,
                                 int32_t bytesPerPixel, uint32_t& rowBytes, Write write)
{
    rowBytes = uint32_t(width) * uint32_t(bytesPerPixel);
    std::vector<uint8_t> out = resultBuffer(rowBytes, height);
    for (int32_t y = 0; y < height; ++y) {
        // Source rows advance by the caller's stride, which may include padding, while output rows
        // are packed tight.
        const uint8_t* in = source + size_t(y) * sourceRowBytes;
        uint8_t* to = out.data() + size_t(y) * rowBytes;
        for (int32_t x = 0; x < width; ++x)
            write(pixelAt(in, x), to + size_t(x) * size_t(bytesPerPixel));
    }
    return out;
}

std::vector<uint8_t> compress(const uint8_t* source, uint32_t sourceRowBytes, int32_t width, int32_t height,
                              int32_t encoderKind, uint32_t& rowBytes, BackgroundWorkerPool* pool)
{
    uint8_t* blocks = nullptr;
    size_t size = 0;
    if (!compressBlocks(reinterpret_cast<const uint32_t*>(source), width, height, int32_t(sourceRowBytes),
                        encoderKind, &blocks, &size, pool))
        return {};
    // The encoder's buffer is owned here and has to be released with free, so its bytes are copied
    // into the vector first.
    std::vector<uint8_t> out(blocks, blocks + size);
    std::free(blocks);
    // Bytes in one row of 4 x 4 blocks, 16 each for DXT5 and 8 for DXT1: width 10 needs 3 blocks,
    // so 52 & ~15 = 48 or 26 & ~7 = 24.
    rowBytes = encoderKind == kBlockFormatDxt5 ? uint32_t(width * 4 + 12) & ~15u : uint32_t(width * 2 + 6) & ~7u;
    return out;
}

std::vector<uint8_t> fromBgra(const DeviceTextureBase& texture, const uint8_t* source, uint32_t sourceRowBytes,
                              int32_t width, int32_t height, int32_t target, uint32_t& rowBytes,
                              BackgroundWorkerPool* pool)
{
    // Sources hold blue first but the float and half targets store red first, so the writers
    // reorder the channels; targets with fewer channels drop the rest.
    switch (target) {
    case kRgbaFloat:
        return convertEach(source, sourceRowBytes, width, height, 16, rowBytes, [](Bgra p, uint8_t* out) {
            storeFloat(out, p.r * kUnit);
            storeFloat(out + 4, p.g * kUnit);
            storeFloat(out + 8, p.b * kUnit);
            storeFloat(out + 12, p.a * kUnit);
        });
    case kRFloat:
        return convertEach(source, sourceRowBytes, width, height, 4, rowBytes,
                           [](Bgra p, uint8_t* out) { storeFloat(out, p.r * kUnit); });
    case kRgFloat:
        return convertEach(source, sourceRowBytes, width, height, 8, rowBytes, [](Bgra p, uint8_t* out) {
            storeFloat(out, p.r * kUnit);
            storeFloat(out + 4, p.g * kUnit);
        });
    case kRgbaHalfFloat:
        return convertEach(source, sourceRowBytes, width, height, 8, rowBytes, [](Bgra p, uint8_t* out) {
            store16(out, halfFromUnit(p.r * kUnit));
            store16(out + 2, halfFromUnit(p.g * kUnit));
            store16(out + 4, halfFromUnit(p.b * kUnit));
            store16(out + 6, halfFromUnit(p.a * kUnit));
        });
    case kRgHalfFloat:
        return convertEach(source, sourceRowBytes, width, height, 4, rowBytes, [](Bgra p, uint8_t* out) {
            store16(out, halfFromUnit(p.r * kUnit));
            store16(out + 2, halfFromUnit(p.g * kUnit));
        });
    case kBgrPacked565:
        return convertEach(source, sourceRowBytes, width, height, 2, rowBytes, [](Bgra p, uint8_t* out) {
            // Drops low bits to fit 5, 6 and 5: red 255, green 128 and blue 8 give 31, 32 and 1,
            // packed as 0xfc01.
            store16(out, uint16_t((p.r / 8) << 11 | (p.g / 4) << 5 | p.b >> 3));
        });
    case kBgraPacked4444:
        return convertEach(source, sourceRowBytes, width, height, 2, rowBytes, [](Bgra p, uint8_t* out) {
            // Four bits a channel with alpha on top; green's high nibble is already in place, so
            // it is only masked. Alpha 255, red 128, green 64 and blue 32 give 0xf842.
            store16(out, uint16_t((p.a / 16) << 12 | (p.r / 16) << 8 | (p.g & 0xf0) | p.b >> 4));
        });
    case kCompressed:
    case kCompressedSrgb:
        // The encoder runs only when the texture's compression kind matches the target: 1 here, 16
        // for the alpha formats below.
        if (texture.compressionKind() != 1)
            return {};
        return compress(source, sourceRowBytes, width, height, kBlockFormatDxt1, rowBytes, pool);
    case kCompressedAlpha:
    case kCompressedAlphaSrgb:
        if (texture.compressionKind() != 16)
            return {};
        return compress(source, sourceRowBytes, width, height, kBlockFormatDxt5, rowBytes, pool);
    default:
        // A kBgra target ends here too: 32-bit pixels bound for it give an empty result rather
        // than a copy.
        return {};
    }
}

// 16-bit packed pixels to 32-bit ones through expand (a pixel to B, G, R, A).
template <typename Expand>
std::vector<uint8_t> fromPacked(const uint8_t* source, uint32_t sourceRowBytes, int32_t width, int32_t height,
                                uint32_t& rowBytes, Expand expand)
{
    const uint32_t step = sourceRowBytes & ~1u;
    rowBytes = uint32_t(width) * 4;
    std::vector<uint8_t> out = resultBuffer(rowBytes, height);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = source + size_t(y) * step;
        uint8_t* to = out.data() + size_t(y) * rowBytes;
        for (int32_t x = 0; x < width; ++x) {
            const Bgra p = expand(load16(in + size_t(x) * 2));
            to[x * 4] = p.b;
            to[x * 4 + 1] = p.g;
            to[x * 4 + 2] = p.r;
            to[x * 4 + 3] = p.a;
        }
    }
    return out;
}

Bgra expand565(uint16_t v)
{
    const uint32_t b = v & 0x1f;
    const uint32_t g = (v >> 5) & 0x3f;
    const uint32_t r = (v >> 11) & 0x1f;
    // The top bits are repeated in the low ones so that full scale stays full scale: 31 gives 248
    // | 7 = 255, and green 32 gives 128 | 2 = 130.
    return {uint8_t(b << 3 | b >> 2), uint8_t(g << 2 | g >> 4), uint8_t(r << 3 | r >> 2), 255};
}

Bgra expand4444(uint16_t v)
{
    // Each nibble moves to the high half with zeros below, so 15 becomes 240.
    return {uint8_t((v & 0xf) << 4), uint8_t(((v >> 4) & 0xf) << 4), uint8_t(((v >> 8) & 0xf) << 4),
            uint8_t(((v >> 12) & 0xf) << 4)};
}

} // namespace

uint16_t halfFromUnit(float value)
{
    // Zero has no exponent to rebase and would come out as 0x4000, the half for 2.0.
    if (value == 0)
        return 0;
    // The shift cuts the mantissa to 10 bits, and adding 0x4000 modulo 65536 moves the exponent
    // bias from 127 to 15: 0.5 is 0x3f000000, giving 0x1f800, then 0x23800, kept as 0x3800.
    // Nonzero values must be at least 2^-14, the smallest normal half; the smallest a byte channel
    // gives is 1/255.
    return uint16_t((std::bit_cast<uint32_t>(value) >> 13) + 0x4000);
}

std::vector<uint8_t> convertPixels(const DeviceTextureBase& texture, const uint8_t* source, int32_t sourceKind,
                                   uint32_t sourceRowBytes, int32_t width, int32_t height, int32_t targetFormat,
                                   uint32_t& rowBytes, BackgroundWorkerPool* pool)
{
    if (!source || width <= 0 || height <= 0)
        return {};
    if (sourceKind == kSourceBgra)
        return fromBgra(texture, source, sourceRowBytes, width, height, targetFormat, rowBytes, pool);
    if (sourceKind == kSourcePacked565 && targetFormat == kBgra)
        return fromPacked(source, sourceRowBytes, width, height, rowBytes, expand565);
    if (sourceKind == kSourcePacked4444 && targetFormat == kBgra)
        return fromPacked(source, sourceRowBytes, width, height, rowBytes, expand4444);
    return {};
}

void copyPixelRows(const uint8_t* source, int32_t bytesPerPixel, uint32_t sourceRowStep, uint32_t destinationRowBytes,
                   int32_t columns, int32_t rows, int32_t padColumns, int32_t padRows, uint8_t* destination,
                   bool swapRedBlue)
{
    const size_t rowCopy = size_t(columns) * size_t(bytesPerPixel);
    const size_t pad = size_t(padColumns) * size_t(bytesPerPixel);
    for (int32_t y = 0; y < rows; ++y) {
        uint8_t* to = destination + size_t(y) * destinationRowBytes;
        // Source and destination must not overlap. Any swap is done on the copied row, so the
        // source stays unchanged.
        std::memcpy(to, source + size_t(y) * sourceRowStep, rowCopy);
        if (swapRedBlue && bytesPerPixel == 4) {
            // Whole pixels at a time (bytes 0 and 2 are the low and third
            // bytes of a little-endian word), which the compiler vectorises.
            for (size_t x = 0; x < rowCopy; x += 4) {
                uint32_t pixel = 0;
                std::memcpy(&pixel, to + x, 4);
                // Bytes 1 and 3 stay while the other two trade places: 0x44332211 becomes
                // 0x44112233.
                pixel = (pixel & 0xff00ff00u) | (pixel >> 16 & 0xffu) | (pixel & 0xffu) << 16;
                std::memcpy(to + x, &pixel, 4);
            }
        }
        std::memset(to + rowCopy, 0, pad);
    }
    // Clears the copied width plus the padding; bytes between that and destinationRowBytes are
    // left as they were.
    for (int32_t y = 0; y < padRows; ++y)
        std::memset(destination + size_t(rows + y) * destinationRowBytes, 0, rowCopy + pad);
}

void flipRows(uint8_t* pixels, int32_t rows, uint32_t rowBytes)
{
    // Half the rows are enough, since each swap places two: with 5 rows, 0 trades with 4, 1 with
    // 3, and row 2 stays.
    for (int32_t y = 0; y < rows / 2; ++y)
        std::swap_ranges(pixels + size_t(y) * rowBytes, pixels + size_t(y + 1) * rowBytes,
                         pixels + size_t(rows - 1 - y) * rowBytes);
}

} // namespace coreplayer::device3d
