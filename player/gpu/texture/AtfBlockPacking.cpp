/*
 * Packs bands of decoded samples into the bytes of one level. packAtfRows walks a band in tiles
 * and sends each pixel to packPlainPixel, which stores finished pixels, or to packEndpoint, which
 * finds the pixel's block and half and hands a Bytes view of it to the writer of that block
 * format. Most block fields are ORed in, so the target must start zeroed and a pixel must not be
 * packed twice. ETC1 and ETC2 also read back what lies in the block: the mode bits must be placed
 * before the image, and a block's first endpoint before its second.
 */
#include "player/gpu/texture/AtfBlockPacking.h"

#include <algorithm>
#include <cstring>

namespace coreplayer {
namespace {

constexpr int32_t kMacroblock = 16;

// A borrowed range of the target. Writes that do not fit are dropped and reads outside give 0, so
// callers compute offsets without checking them first. A view of a block runs on to the end of the
// level, so it does not stop a write from reaching the next block.
struct Bytes {
    uint8_t* data;
    uint64_t size;

    // Subtracts instead of adding, so a huge offset cannot wrap around: with size 10, offset 8 and
    // count 4 the test is 4 <= 2, which fails.
    bool holds(uint64_t offset, uint64_t count) const { return offset <= size && count <= size - offset; }
    void orByte(uint64_t offset, uint8_t value) const
    {
        if (holds(offset, 1))
            data[offset] |= value;
    }
    void storeByte(uint64_t offset, uint8_t value) const
    {
        if (holds(offset, 1))
            data[offset] = value;
    }
    uint8_t byteAt(uint64_t offset) const { return holds(offset, 1) ? data[offset] : 0; }
    void orWord16(uint64_t offset, uint32_t value) const
    {
        // Both bytes are written or neither, so a field is not left half packed at the end of the
        // level.
        if (holds(offset, 2)) {
            data[offset] |= uint8_t(value);
            data[offset + 1] |= uint8_t(value >> 8);
        }
    }
    void storeWord16(uint64_t offset, uint32_t value) const
    {
        if (holds(offset, 2)) {
            data[offset] = uint8_t(value);
            data[offset + 1] = uint8_t(value >> 8);
        }
    }
    void orWord32(uint64_t offset, uint32_t value) const
    {
        if (holds(offset, 4))
            for (int32_t i = 0; i < 4; ++i)
                data[offset + i] |= uint8_t(value >> (8 * i));
    }
};

// Bits high down to low, both included, moved to the bottom: bits(0xb4, 7, 4) is 0xb. The span
// must stay below 32 bits, as a shift by 32 is undefined.
uint32_t bits(uint32_t value, int32_t high, int32_t low)
{
    return (value >> low) & ((1u << (high - low + 1)) - 1);
}

// A sample's channels; absent ones read as 0.
struct Sample {
    uint32_t c0, c1, c2, c3;
};

Sample sampleAt(const AtfSampleRows& rows, int32_t x, int32_t y)
{
    // The buffer starts at firstRow, not at row 0: in a band 32 wide starting at row 16, pixel (2,
    // 17) lies at 4 * (1 * 32 + 2) = 136.
    const uint8_t* s = rows.samples + 4 * (int64_t(y - rows.firstRow) * rows.width + x);
    return Sample{s[0], s[1], s[2], s[3]};
}

// Rows are spaced by the level's width, not the image's, because the stored image may be smaller
// than its level. Codes other than 0, 1, 6 and 8 write nothing.
void packPlainPixel(const AtfReader::PackTarget& target, const Bytes& out, int32_t imageHeight, int32_t x, int32_t y,
                    const Sample& s)
{
    const uint64_t stride = uint64_t(target.levelWidth);
    switch (target.formatCode) {
    case 0:
    case 1: {
        const uint64_t offset = (uint64_t(y) * stride + uint64_t(x)) * 4;
        if (!out.holds(offset, 4))
            return;
        // The samples come blue first and the level takes red first, so c2 and c0 change places.
        out.data[offset] = uint8_t(s.c2);
        out.data[offset + 1] = uint8_t(s.c1);
        out.data[offset + 2] = uint8_t(s.c0);
        out.data[offset + 3] = target.formatCode == 0 ? 255 : uint8_t(s.c3);
        return;
    }
    case 6:
    case 8: {
        // Stored bottom row first.
        const int64_t row = int64_t(imageHeight) - 1 - y;
        if (row < 0)
            return;
        const uint64_t offset = (uint64_t(row) * stride + uint64_t(x)) * 2;
        // Code 6 keeps the top four bits of each channel: c2 0x80, c1 0x40, c0 0x20 and c3 0xf0
        // give 0x842f. The samples of code 8 are still 5, 6 and 5 bits wide and are only shifted
        // back together.
        const uint32_t value = target.formatCode == 6
                                   ? (s.c2 & 0xf0) << 8 | (s.c1 & 0xf0) << 4 | (s.c0 & 0xf0) | s.c3 >> 4
                                   : s.c2 << 11 | s.c1 << 5 | s.c0;
        out.storeWord16(offset, value);
        return;
    }
    default:
        return;
    }
}

// Codes 0 and 1 at whole macroblocks: one check per macroblock, and a
// macroblock that would not fit clears the whole level.
bool macroblockFits(const AtfReader::PackTarget& target, const Bytes& out, int32_t left, int32_t top)
{
    // The end of the tile's last row is the furthest byte it touches. For the tile at (16, 16) of
    // a level 32 wide that is (31 * 32 + 16 + 16) * 4 = 4096, exactly the size of a 32 x 32 level.
    const uint64_t lastRowEnd = (uint64_t(top + kMacroblock - 1) * uint64_t(target.levelWidth) + uint64_t(left) +
                                 kMacroblock) * 4;
    if (lastRowEnd <= out.size)
        return true;
    std::memset(out.data, 0, out.size);
    return false;
}

// Packs one 5-bit endpoint into bytes 0 to 2. Bit 1 of byte 3 selects the layout, so the stream
// that fills byte 3 must have been placed already. Without that bit the top four of the five bits
// are kept, the first endpoint in the high nibble and the second in the low: 22 becomes 0xb0 or
// 0x0b.
void packEtc1(const Bytes& block, bool second, const Sample& s)
{
    const bool differential = (block.byteAt(3) & 2) != 0;
    const uint32_t channels[3] = {s.c2, s.c1, s.c0};
    for (int32_t i = 0; i < 3; ++i) {
        const uint32_t v = channels[i] & 0x1f;
        if (differential) {
            if (!second) {
                block.orByte(uint64_t(i), uint8_t(v << 3));
            } else {
                // The second endpoint is a 3-bit signed difference from the first, which is read
                // back from the byte. First 20 and second 18 give -2, stored as 6, so the byte
                // becomes 0xa6. Larger differences are clamped to -4 to 3.
                const int32_t d = std::clamp(int32_t(v) - int32_t(block.byteAt(uint64_t(i)) >> 3), -4, 3);
                block.orByte(uint64_t(i), uint8_t(d & 7));
            }
        } else {
            block.orByte(uint64_t(i), uint8_t(second ? v >> 1 : (v >> 1) << 4));
        }
    }
}

// Both endpoints share the block's second word, the first in its low half and the second in its
// high half. Bit 0 is left clear because it belongs to the PvrFlags stream, and so are bits 15 and
// 31 when the image is not opaque.
void packPvrtc(const Bytes& block, bool second, bool opaque, const Sample& s)
{
    uint32_t word;
    if (!second)
        word = (s.c2 & 0x1f) << 10 | (s.c1 & 0x1f) << 5 | (s.c0 & 0x1e) | (opaque ? 1u << 15 : 0);
    else
        word = (s.c2 & 0x1f) << 26 | (s.c1 & 0x1f) << 21 | (s.c0 & 0x1f) << 16 | (opaque ? 1u << 31 : 0);
    block.orWord32(4, word);
}

enum class Etc2Mode { Individual, Differential, T, H, Planar };

// Picks the layout from what is already in the block and, for most codes, from the sample itself.
// Codes 12 and 13 keep the mode in the low bits of byte 7. The others hide it in the low bits of
// c2 and c0, which the colour fields of T and H do not use: c2 = 5 and c0 = 7 give Planar.
Etc2Mode etc2Mode(const Bytes& colour, int32_t formatCode, const Sample& s)
{
    if ((colour.byteAt(3) & 2) == 0)
        return Etc2Mode::Individual;
    if (formatCode == 12 || formatCode == 13) {
        static constexpr Etc2Mode kModes[4] = {Etc2Mode::T, Etc2Mode::H, Etc2Mode::Differential, Etc2Mode::Planar};
        return kModes[colour.byteAt(7) & 3];
    }
    if ((s.c2 & 3) == 0)
        return Etc2Mode::T;
    if ((s.c2 & 3) == 2)
        return Etc2Mode::Differential;
    return (s.c0 & 3) == 3 ? Etc2Mode::Planar : Etc2Mode::H;
}

// Takes the 8-byte colour half of a block. The low bits of byte 3 are left alone in all modes,
// since they came from a stream and hold the flag that etc2Mode tests.
void packEtc2(const Bytes& b, int32_t formatCode, bool second, const Sample& s)
{
    const bool fullModes = formatCode == 12 || formatCode == 13;
    const uint32_t r = s.c2, g = s.c1, bl = s.c0;
    switch (etc2Mode(b, formatCode, s)) {
    case Etc2Mode::Individual:
        if (!second) {
            b.orByte(0, uint8_t(bits(r, 7, 4) << 4));
            b.orByte(1, uint8_t(bits(g, 7, 4) << 4));
            b.orByte(2, uint8_t(bits(bl, 7, 4) << 4));
        } else {
            b.orByte(0, uint8_t(bits(r, 7, 4)));
            b.orByte(1, uint8_t(bits(g, 7, 4)));
            b.orByte(2, uint8_t(bits(bl, 7, 4)));
        }
        return;
    case Etc2Mode::Differential: {
        const uint32_t channels[3] = {r, g, bl};
        for (int32_t i = 0; i < 3; ++i) {
            if (!second) {
                b.orByte(uint64_t(i), uint8_t(bits(channels[i], 7, 3) << 3));
            } else if (fullModes) {
                // Codes 12 and 13 store the second colour in full, so its difference from the
                // first is worked out here. For the other codes the top three bits of the sample
                // already are that difference.
                const int32_t d = std::clamp(int32_t(channels[i] >> 3) - int32_t(b.byteAt(uint64_t(i)) >> 3), -4, 3);
                b.orByte(uint64_t(i), uint8_t(d & 7));
            } else {
                b.orByte(uint64_t(i), uint8_t(bits(channels[i], 7, 5)));
            }
        }
        return;
    }
    case Etc2Mode::T:
        if (!second) {
            // The two pairs of red bits go to bits 3-4 and 0-1, leaving bits 2 and 5-7 for the
            // forcing value. Red 0xb0 gives 0x13, and forcing makes it 0xf3: base 30 plus
            // difference 3 is 33, past 31, which is how a decoder recognises T.
            b.orByte(0, uint8_t(bits(r, 7, 6) << 3 | bits(r, 5, 4)));
            b.orByte(1, uint8_t(bits(g, 7, 4) << 4 | bits(bl, 7, 4)));
            b.orByte(0, etc2ForcingValue(bits(r, 7, 6), bits(r, 5, 4)));
        } else {
            b.orByte(2, uint8_t(bits(r, 7, 4) << 4 | bits(g, 7, 4)));
            b.orByte(3, uint8_t(bits(bl, 7, 4) << 4));
        }
        return;
    case Etc2Mode::H:
        if (!second) {
            // Red must not overflow here, or the block would read as T. Bit 7 therefore repeats
            // bit 2, the sign of the difference: a negative one meets a base of at least 16, a
            // positive one a base below 16. Green is then made to overflow through byte 1.
            b.orByte(0, uint8_t(bits(g, 7, 7) << 7 | bits(r, 7, 4) << 3 | bits(g, 7, 5)));
            b.orByte(1, uint8_t(bits(g, 4, 4) << 4 | bits(bl, 7, 7) << 3 | bits(bl, 6, 5)));
            b.orByte(2, uint8_t(bits(bl, 4, 4) << 7));
            b.orByte(1, etc2ForcingValue(bits(g, 4, 4) << 1 | bits(bl, 7, 7), bits(bl, 6, 5)));
        } else {
            b.orByte(2, uint8_t(bits(r, 7, 4) << 3 | bits(g, 7, 5)));
            b.orByte(3, uint8_t(bits(g, 4, 4) << 7 | bits(bl, 7, 4) << 3));
        }
        return;
    case Etc2Mode::Planar:
        // Codes 12 and 13 take the planar colour from the first half's sample alone. For the other
        // codes the second half's sample is ORed into the same fields.
        if (second && fullModes)
            return;
        // Bit 7 of bytes 0 and 1 copies their bit 2, which keeps red and green within range, so
        // that the overflow forced in byte 2 falls on blue alone and marks the block as planar.
        b.orByte(0, uint8_t(bits(r, 3, 3) << 7 | bits(r, 7, 2) << 1 | bits(g, 7, 7)));
        b.orByte(1, uint8_t(bits(g, 2, 2) << 7 | bits(g, 6, 1) << 1 | bits(bl, 7, 7)));
        b.orByte(2, uint8_t(bits(bl, 6, 5) << 3 | bits(bl, 4, 3)));
        b.orByte(3, uint8_t(bits(bl, 2, 2) << 7));
        b.orByte(2, etc2ForcingValue(bits(bl, 6, 5), bits(bl, 4, 3)));
        return;
    }
}

int32_t blockBytes(int32_t kind)
{
    return kind == kAtfPackDxtAlphaColour || kind == kAtfPackEtc2AlphaColour ? 16 : 8;
}

// Turns a pixel of an endpoint image into a block and a choice of first or second endpoint. In an
// image 16 rows high, row 10 is the second endpoint of block row 2.
void packEndpoint(const AtfReader::PackTarget& target, const Bytes& out, const AtfSampleRows& rows, int32_t channels,
                  int32_t x, int32_t y, const Sample& s)
{
    const int32_t kind = target.kind;
    const bool gray = channels == 1;
    const int32_t half = rows.imageHeight / 2;
    bool second = false;
    int32_t blockY = y;
    // The EAC alpha bases have one pixel a block; the other images hold the
    // first values above the second.
    if (!(kind == kAtfPackEtc2AlphaColour && gray)) {
        // The last row of an image with an odd height belongs to neither half.
        if (y >= 2 * half)
            return;
        second = y >= half;
        blockY = second ? y - half : y;
    }
    uint64_t index;
    // PVRTC blocks are stored in interleaved order, those of the other formats row by row.
    if (kind == kAtfPackPvrtcOpaque || kind == kAtfPackPvrtcAlpha)
        index = atfMortonIndex(uint32_t(x), uint32_t(blockY), uint32_t(rows.width), uint32_t(half));
    else
        index = uint64_t(blockY) * uint64_t(rows.width) + uint64_t(x);
    const uint64_t offset = index * uint64_t(blockBytes(kind));
    if (offset >= out.size)
        return;
    const Bytes block{out.data + offset, out.size - offset};
    switch (kind) {
    case kAtfPackDxtColour:
        block.orWord16(second ? 2 : 0, (s.c0 & 0x1f) | (s.c1 & 0x3f) << 5 | (s.c2 & 0x1f) << 11);
        return;
    case kAtfPackDxtAlphaColour:
        // The gray image carries the two alpha endpoints in bytes 0 and 1. The colour endpoints go
        // to bytes 8 to 11, in the colour half of the block.
        if (gray)
            block.storeByte(second ? 1 : 0, uint8_t(s.c0));
        else
            block.orWord16(second ? 10 : 8, (s.c0 & 0x1f) | (s.c1 & 0x3f) << 5 | (s.c2 & 0x1f) << 11);
        return;
    case kAtfPackEtc1:
        packEtc1(block, second, s);
        return;
    case kAtfPackPvrtcOpaque:
    case kAtfPackPvrtcAlpha:
        packPvrtc(block, second, kind == kAtfPackPvrtcOpaque, s);
        return;
    case kAtfPackEtc2Colour:
        packEtc2(block, target.formatCode, second, s);
        return;
    case kAtfPackEtc2AlphaColour:
        if (gray)
            block.orByte(0, uint8_t(s.c0));
        else if (block.size > 8)
            packEtc2(Bytes{block.data + 8, block.size - 8}, target.formatCode, second, s);
        return;
    default:
        return;
    }
}

} // namespace

// For a grid 8 x 4, block (5, 2) interleaves two bits of each coordinate to 6, and the remaining x
// bit, 5 >> 2 = 1, is added above them as 16, giving 22.
uint32_t atfMortonIndex(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    const uint32_t shorter = std::min(width, height);
    uint32_t index = 0;
    int32_t interleaved = 0;
    while (interleaved < 32 && (1u << interleaved) < shorter) {
        index |= ((y >> interleaved) & 1u) << (2 * interleaved);
        index |= ((x >> interleaved) & 1u) << (2 * interleaved + 1);
        ++interleaved;
    }
    const uint32_t rest = (width > height ? x : y) >> interleaved;
    return index | rest << (2 * interleaved);
}

// 224 makes the base 28 + a with difference below, which passes 31 once a + below is 4 or more. 4
// makes the base a with difference below - 4, which is negative for smaller sums. The cases pick
// whichever overflows; with a = 0 the sum cannot reach 4.
uint8_t etc2ForcingValue(uint32_t a, uint32_t below)
{
    switch (a & 3) {
    case 2:
        return (below & 2) ? 224 : 4;
    case 1:
        return (below & 3) == 3 ? 224 : 4;
    case 3:
        return (below & 3) != 0 ? 224 : 4;
    default:
        return 4;
    }
}

// Rows run top down within a tile, so a block whose two halves meet in one tile gets its first
// endpoint first.
void packAtfRows(const AtfReader::PackTarget& target, const AtfSampleRows& rows)
{
    const int32_t channels = rows.channels;
    const Bytes out{target.bytes, target.size};
    if (!out.data || rows.width <= 0)
        return;
    const bool plain = target.kind == kAtfPackPlain;
    // Images that are not whole macroblocks rely on the check in packPlainPixel alone.
    const bool wholeMacroblocks = plain && (target.formatCode == 0 || target.formatCode == 1) &&
                                  rows.width % kMacroblock == 0 && rows.imageHeight % kMacroblock == 0;
    const int32_t end = rows.firstRow + rows.rowCount;
    for (int32_t top = rows.firstRow; top < end; top += kMacroblock) {
        const int32_t bottom = std::min(end, top + kMacroblock);
        for (int32_t left = 0; left < rows.width; left += kMacroblock) {
            if (wholeMacroblocks && !macroblockFits(target, out, left, top))
                continue;
            const int32_t right = std::min(rows.width, left + kMacroblock);
            for (int32_t y = top; y < bottom; ++y)
                for (int32_t x = left; x < right; ++x) {
                    const Sample s = sampleAt(rows, x, y);
                    if (plain)
                        packPlainPixel(target, out, rows.imageHeight, x, y, s);
                    else
                        packEndpoint(target, out, rows, channels, x, y, s);
                }
        }
    }
}

} // namespace coreplayer
