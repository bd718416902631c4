/*
 * Inflates the pixels of a lossless bitmap tag, either at full size in the tag's own pixel format
 * or averaged straight into a smaller 32-bit level. Both entry points read the same header from
 * the builder's reader, then draw the palette and the rows from one RowInflater. That inflater's
 * position carries over from step to step, so the palette must be consumed before the first row.
 * The full-size path keeps the rows it got from a damaged stream, while the reduced path gives up
 * its level.
 */
#include "player/render/bitmap/decode/LosslessBits.h"

#include <cstring>
#include <vector>

#include "player/render/bitmap/BitmapDecodeHost.h"
#include "player/render/bitmap/BitmapFormat.h"
#include "player/render/bitmap/BitsBuilder.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/bitmap/decode/RowInflater.h"

namespace coreplayer {

namespace {

// colorCount stays 0 for formats without a palette.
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
    // The byte holds the count less one, so 0 means one colour and 255 means 256. It exists only
    // for palette formats; reading it for others would swallow the first byte of the zlib stream.
    if (header.format <= bmIndexed8)
        header.colorCount = reader.readU8() + 1;
    return header;
}

bool readPalette(RowInflater& inflater, bool withAlpha, int32_t count, BitmapPalette& palette)
{
    // Entries come from the same zlib stream as the pixels, three bytes each or four with alpha. A
    // short stream returns false with the palette partly filled.
    palette.count = uint32_t(count);
    const int32_t entryBytes = withAlpha ? 4 : 3;
    for (int32_t i = 0; i < count; ++i) {
        // The preset 255 survives when only three bytes are read, which makes colours without
        // alpha opaque: 10 20 30 in hex becomes 0xff102030.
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
    // Other formats pass through unchanged. For 32 bits the stored bytes 80 11 22 33 (hex) end up
    // as 33 22 11 80, which a little-endian machine reads as 0x80112233. memcpy spares the row any
    // alignment requirement.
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
    // A failed read still reports in produced how many bytes arrived, and those are put to use
    // below.
    if (!inflater.read(core.pixels(), uint32_t(int64_t(rowBytes) * height), produced))
        builder.failed = true;
    // Whole rows only: 250 bytes at a stride of 100 make 2 rows, and the started third one is left
    // unswapped.
    const int64_t completeRows = rowBytes > 0 ? produced / uint32_t(rowBytes) : 0;
    for (int64_t y = 0; y < completeRows; ++y)
        swapRow(core.pixels() + y * rowBytes, format, width);
    core.unlockBits();
}

// A row's words halved in both directions within a block of rows.
void halveBlock(std::vector<uint32_t>& words, int32_t width, int32_t rows)
{
    // Works in place. Results are packed from the front at width / 2 words a row, and the write
    // position never passes the words already read, so no input is lost. Width and rows must both
    // be even.
    for (int32_t y = 0; y < rows / 2; ++y) {
        const uint32_t* top = words.data() + size_t(2 * y) * size_t(width);
        const uint32_t* bottom = top + width;
        uint32_t* out = words.data() + size_t(y) * size_t(width / 2);
        for (int32_t x = 0; x < width / 2; ++x)
            out[x] = SBitmapCore::averageOfFour(top[2 * x], top[2 * x + 1], bottom[2 * x], bottom[2 * x + 1]);
    }
}

bool reducible(uint32_t format, int32_t reduction)
{
    // decodeLosslessReduced relies on this being tested first: it rules out a reduction of 0
    // before anything is divided by it.
    const bool sampled = format == bmIndexed8 || format == bmRgb555 || format == bmArgb32;
    return sampled && (reduction == 2 || reduction == 4 || reduction == 8);
}

} // namespace

bool decodeLosslessReduced(BitsBuilder& builder, SBitmapCore& level, int32_t reduction)
{
    const bool withAlpha = builder.tagCode == kTagLosslessWithAlpha;
    const LosslessHeader header = readLosslessHeader(builder.reader);
    // The size must divide exactly: with reduction 4 a width of 200 fits a level of 50, while 203
    // is refused. That also keeps every halving step even.
    if (!reducible(header.format, reduction) || !builder.host.isBitmapSizeAllowed(header.width, header.height) ||
        header.width / reduction != level.width() || header.height / reduction != level.height() ||
        header.width % reduction || header.height % reduction)
        return false;
    const SwfStream& reader = builder.reader;
    RowInflater inflater(reader.data() + reader.position(), reader.tagEnd() - reader.position());
    BitmapPalette palette;
    // The other palette formats were refused above, so bmIndexed8 is the only one that can have
    // entries in front of its rows.
    if (header.format == bmIndexed8 && !readPalette(inflater, withAlpha, header.colorCount, palette))
        return false;
    if (!level.createBits(bmArgb32, level.width(), level.height(), nullptr, false, false))
        return false;
    level.setHasAlpha(withAlpha);
    const int32_t rowBytes = int32_t(rowBytesFor(header.format, header.width));
    // One block of source rows is held at a time, as stored bytes and as 32-bit words, so the
    // full-size image never has to be in memory.
    std::vector<uint8_t> rows(size_t(rowBytes) * size_t(reduction));
    std::vector<uint32_t> words(size_t(header.width) * size_t(reduction));
    level.lockBits();
    // Missing pixel memory is handled like a damaged stream: the loop does not run and the level
    // is released.
    bool intact = level.pixels() != nullptr;
    for (int32_t y = 0; intact && y < level.height(); ++y) {
        for (int32_t r = 0; r < reduction && intact; ++r) {
            uint8_t* row = rows.data() + size_t(r) * size_t(rowBytes);
            intact = inflater.readRow(row, rowBytes);
            // Swapped before wordOf, so that it gets the same byte order as rows stored in a core.
            swapRow(row, header.format, header.width);
            for (int32_t x = 0; x < header.width; ++x)
                words[size_t(r) * size_t(header.width) + size_t(x)] =
                    SBitmapCore::wordOf(header.format, row, x, &palette);
        }
        // Repeated halving leaves one finished row at the front of words: with reduction 4 and
        // width 8, the block goes from 8 x 4 to 4 x 2 to 2 x 1.
        for (int32_t width = header.width, height = reduction; height > 1; width /= 2, height /= 2)
            halveBlock(words, width, height);
        std::memcpy(level.pixels() + int64_t(y) * level.rowBytes(), words.data(), size_t(level.width()) * 4);
    }
    level.unlockBits();
    // A block cut short by an error may have been averaged with stale rows, so the whole level is
    // given up and not shown in part.
    if (!intact)
        level.releaseBits(false);
    return intact;
}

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
    // A header-only call returns before anything is inflated, so it does not notice a damaged
    // palette or damaged rows.
    if (builder.headerOnly) {
        core.setHeader(header.format, header.width, header.height, 0, withAlpha, false);
        return;
    }
    BitmapPalette palette;
    // Without its complete palette the image fails here, before any pixel memory is requested.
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
