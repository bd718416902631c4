#include "player/render/bitmap/decode/LosslessBits.h"

#include <cstring>

#include "player/render/bitmap/BitmapDecodeHost.h"
#include "player/render/bitmap/BitsBuilder.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/bitmap/decode/RowInflater.h"

namespace coreplayer {

namespace {

struct LosslessHeader {
    uint32_t format = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t colorCount = 0;
};

LosslessHeader readLosslessHeader(SwfStream& reader)
{
    LosslessHeader header;
    header.format = reader.readU8();
    header.width = reader.readU16();
    header.height = reader.readU16();
    if (header.format <= bmIndexed8)
        header.colorCount = reader.readU8() + 1;
    return header;
}

bool readPalette(RowInflater& inflater, bool withAlpha, int32_t count, BitmapPalette& palette)
{
    palette.count = uint32_t(count);
    const int32_t entryBytes = withAlpha ? 4 : 3;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t entry[4] = {0, 0, 0, 255};
        if (!inflater.readRow(entry, entryBytes))
            return false;
        palette.colors[i] = uint32_t(entry[3]) << 24 | uint32_t(entry[0]) << 16 | uint32_t(entry[1]) << 8 | entry[2];
    }
    return true;
}

// The tag stores 16-bit pixels big-endian and 32-bit pixels as the bytes
// alpha, red, green, blue.
void swapRow(uint8_t* row, uint32_t format, int32_t width)
{
    if (format == bmRgb555) {
        for (int32_t x = 0; x < width; ++x) {
            uint16_t half;
            std::memcpy(&half, row + 2 * x, 2);
            half = __builtin_bswap16(half);
            std::memcpy(row + 2 * x, &half, 2);
        }
    } else if (format == bmArgb32) {
        for (int32_t x = 0; x < width; ++x) {
            uint32_t word;
            std::memcpy(&word, row + 4 * x, 4);
            word = __builtin_bswap32(word);
            std::memcpy(row + 4 * x, &word, 4);
        }
    }
}

// The tag's rows have the core's own stride, so the pixels inflate in one
// piece; after an error the rows complete before it are swapped and kept.
void inflateRows(BitsBuilder& builder, RowInflater& inflater, uint32_t format)
{
    SBitmapCore& core = builder.core;
    core.lockBits(true);
    const int32_t width = core.width();
    const int32_t rowBytes = core.rowBytes();
    const int32_t height = core.height();
    uint32_t produced = 0;
    if (!inflater.read(core.pixels(), uint32_t(int64_t(rowBytes) * height), produced))
        builder.failed = true;
    const int64_t completeRows = rowBytes > 0 ? produced / uint32_t(rowBytes) : 0;
    for (int64_t y = 0; y < completeRows; ++y)
        swapRow(core.pixels() + y * rowBytes, format, width);
    core.unlockBits();
}

} // namespace

void decodeLosslessBits(BitsBuilder& builder)
{
    SBitmapCore& core = builder.core;
    const bool withAlpha = builder.tagCode == kTagLosslessWithAlpha;
    const LosslessHeader header = readLosslessHeader(builder.reader);
    // The player's size rule bounds every other kind of image; without it a
    // small tag could ask for two gigabytes of pixels.
    if (header.format > bmPlatform32 || !builder.host.isBitmapSizeAllowed(header.width, header.height)) {
        builder.failed = true;
        return;
    }
    const SwfStream& reader = builder.reader;
    RowInflater inflater(reader.data() + reader.position(), reader.tagEnd() - reader.position());
    if (builder.headerOnly) {
        core.setHeader(header.format, header.width, header.height, 0, withAlpha, false);
        return;
    }
    BitmapPalette palette;
    if (header.format <= bmIndexed8 && !readPalette(inflater, withAlpha, header.colorCount, palette)) {
        builder.failed = true;
        return;
    }
    core.createBits(header.format, header.width, header.height, header.format <= bmIndexed8 ? &palette : nullptr,
                    false, false);
    core.setHasAlpha(withAlpha);
    if (core.hasBits())
        inflateRows(builder, inflater, header.format);
}

} // namespace coreplayer
