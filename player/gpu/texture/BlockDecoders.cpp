/*
 * Turns compressed texture blocks into 32-bit pixels. For S3TC and ETC, the image functions at the
 * end clear the output, step through the blocks row by row and write through forBlockPixels, which
 * clips edge blocks. S3TC pixels come straight from a palette, while ETC blocks first fill a 4 x 4
 * array that writeColours stores. PVRTC goes pixel by pixel instead, because one pixel blends the
 * colours of up to four blocks. Where a block has its own alpha half, colour is written first,
 * since a colour write replaces the whole pixel and the alpha decoders then change only the top
 * byte.
 */
#include "player/gpu/texture/BlockDecoders.h"

#include <algorithm>
#include <cstring>

namespace coreplayer {
namespace {

struct Rgba {
    int32_t r, g, b, a;
};

// Nothing is masked here, so the channels must already lie in 0 to 255: a negative or larger value
// would spill into the neighbouring bytes.
uint32_t packed(const Rgba& c) { return uint32_t(c.b) | uint32_t(c.g) << 8 | uint32_t(c.r) << 16 | uint32_t(c.a) << 24; }

int32_t clamped(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
// The expand functions repeat a value's top bits in the low bits left free, so 0 stays 0 and full
// scale reaches 255. On 5 bits, 31 gives 248 | 7 = 255 and 16 gives 128 | 4 = 132. For 4 bits, v *
// 17 equals v << 4 | v.
int32_t expand4(int32_t v) { return v * 17; }
int32_t expand5(int32_t v) { return v << 3 | v >> 2; }
int32_t expand6(int32_t v) { return v << 2 | v >> 4; }
int32_t expand7(int32_t v) { return v << 1 | v >> 6; }

uint32_t littleEndian32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint32_t bigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Alpha-only decoding keeps the colour bytes it finds, so they end up as the zeros written here.
// The sides are widened before they are multiplied, which keeps the product out of int32_t;
// neither may be negative.
void clear(uint32_t* output, int32_t width, int32_t height)
{
    std::memset(output, 0, size_t(width) * size_t(height) * sizeof(uint32_t));
}

// Calls paint (column, row, pixel x, pixel y) for the pixels of the block at
// (bx, by) that lie inside the level.
template <typename Paint>
void forBlockPixels(int32_t bx, int32_t by, int32_t width, int32_t height, Paint paint)
{
    for (int32_t row = 0; row < 4 && by * 4 + row < height; ++row) {
        for (int32_t column = 0; column < 4 && bx * 4 + column < width; ++column)
            paint(column, row, bx * 4 + column, by * 4 + row);
    }
}

// ---- S3TC ---------------------------------------------------------------------

Rgba colour565(uint32_t c) { return {expand5(int32_t(c >> 11 & 31)), expand6(int32_t(c >> 5 & 63)), expand5(int32_t(c & 31)), 255}; }

// The weights must add up to divisor, which keeps each channel in 0 to 255. Channels 255 and 0
// with weights 2 and 1, divisor 3 and rounding 1 give 511 / 3 = 170.
Rgba mixed(const Rgba& a, const Rgba& b, int32_t wa, int32_t wb, int32_t divisor, int32_t rounding)
{
    return {(wa * a.r + wb * b.r + rounding) / divisor, (wa * a.g + wb * b.g + rounding) / divisor,
            (wa * a.b + wb * b.b + rounding) / divisor, 255};
}

// The colour half of a block; fourColours always interpolates entries 2
// and 3 (the DXT5 colour block).
void colourPalette(const uint8_t* block, bool fourColours, uint32_t palette[4])
{
    const uint32_t c0 = uint32_t(block[0] | block[1] << 8);
    const uint32_t c1 = uint32_t(block[2] | block[3] << 8);
    const Rgba a = colour565(c0);
    const Rgba b = colour565(c1);
    palette[0] = packed(a);
    palette[1] = packed(b);
    // The raw 16-bit values are compared, not the widened colours: the order in which the
    // endpoints are stored selects the mode. Equal endpoints take the second branch.
    if (fourColours || c0 > c1) {
        palette[2] = packed(mixed(a, b, 2, 1, 3, 1));
        palette[3] = packed(mixed(a, b, 1, 2, 3, 1));
    } else {
        palette[2] = packed(mixed(a, b, 1, 1, 2, 0));
        palette[3] = packed({0, 0, 0, 255});
    }
}

void decodeColourBlock(const uint8_t* block, bool fourColours, uint32_t* output, int32_t bx, int32_t by,
                       int32_t width, int32_t height)
{
    uint32_t palette[4];
    colourPalette(block, fourColours, palette);
    const uint32_t indices = littleEndian32(block + 4);
    forBlockPixels(bx, by, width, height, [&](int32_t l, int32_t k, int32_t x, int32_t y) {
        // Indices take two bits a pixel, row by row from the lowest bit: column 1 of row 2 is at
        // bit 2 * (4 * 2 + 1) = 18. Palette entries carry alpha 255, so this overwrites any alpha
        // already stored.
        output[size_t(y) * size_t(width) + size_t(x)] = palette[indices >> (2 * (4 * k + l)) & 3];
    });
}

void decodeDxtAlphaBlock(const uint8_t* block, uint32_t* output, int32_t bx, int32_t by, int32_t width, int32_t height)
{
    const int32_t a0 = block[0];
    const int32_t a1 = block[1];
    int32_t alphas[8] = {a0, a1};
    // The order of the endpoints picks the mode here too. Endpoints 255 and 0 give six steps
    // between them, the first (6 * 255 + 3) / 7 = 219. With 0 and 255 there are four steps, the
    // first 257 / 5 = 51, and the last two entries are fixed at 0 and 255.
    if (a0 > a1) {
        for (int32_t i = 1; i <= 6; ++i)
            alphas[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
    } else {
        for (int32_t i = 1; i <= 4; ++i)
            alphas[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
        alphas[6] = 0;
        alphas[7] = 255;
    }
    // The six bytes are joined into one number because 3-bit indices cross byte borders: the third
    // pixel uses bits 6 to 8.
    uint64_t indices = 0;
    for (int32_t i = 0; i < 6; ++i)
        indices |= uint64_t(block[2 + i]) << (8 * i);
    forBlockPixels(bx, by, width, height, [&](int32_t l, int32_t k, int32_t x, int32_t y) {
        const int32_t alpha = alphas[indices >> (3 * (4 * k + l)) & 7];
        uint32_t& pixel = output[size_t(y) * size_t(width) + size_t(x)];
        pixel = (pixel & 0x00FFFFFFu) | uint32_t(alpha) << 24;
    });
}

// ---- ETC ----------------------------------------------------------------------

constexpr int32_t kEtc1Modifiers[8][4] = {
    {2, 8, -2, -8},       {5, 17, -5, -17},     {9, 29, -9, -29},     {13, 42, -13, -42},
    {18, 60, -18, -60},   {24, 80, -24, -80},   {33, 106, -33, -106}, {47, 183, -47, -183},
};
constexpr int32_t kEtc2Distances[8] = {3, 6, 11, 16, 23, 32, 41, 64};
constexpr int32_t kEacModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11}, {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10}, {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},  {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},  {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8},
};

// The two-bit index of pixel (x, y): its low bit from bit 4x + y, its high
// bit from bit 4x + y + 16 of the big-endian index word.
int32_t etcIndex(uint32_t indices, int32_t x, int32_t y)
{
    // ETC numbers its pixels down the columns, unlike S3TC: pixel (1, 2) reads bits 6 and 22. In a
    // row of kEtc1Modifiers the high index bit selects the sign and the low bit the larger step.
    const int32_t bit = 4 * x + y;
    return int32_t((indices >> (bit + 16) & 1) << 1 | (indices >> bit & 1));
}

Rgba plus(const Rgba& c, int32_t amount) { return {clamped(c.r + amount), clamped(c.g + amount), clamped(c.b + amount), 255}; }

// Reads three bits as two's complement: 3 stays 3, 4 becomes -4 and 7 becomes -1.
int32_t signed3(int32_t v) { return v >= 4 ? v - 8 : v; }

// The colour of each pixel of a block in the individual or differential
// mode, as ETC1 defines it.
void etc1Colours(const uint8_t* block, Rgba colours[4][4])
{
    const bool differential = block[3] & 2;
    const bool flip = block[3] & 1;
    const int32_t tables[2] = {block[3] >> 5 & 7, block[3] >> 2 & 7};
    Rgba bases[2];
    if (differential) {
        int32_t first[3], second[3];
        for (int32_t c = 0; c < 3; ++c) {
            first[c] = block[c] >> 3;
            // The mask wraps a sum that leaves 5 bits, so 30 + 3 becomes 1, and keeps expand5 in
            // range. Blocks that arrive through etc2Colours never wrap, as such sums have been
            // sent to another mode there.
            second[c] = (first[c] + signed3(block[c] & 7)) & 31;
        }
        bases[0] = {expand5(first[0]), expand5(first[1]), expand5(first[2]), 255};
        bases[1] = {expand5(second[0]), expand5(second[1]), expand5(second[2]), 255};
    } else {
        bases[0] = {expand4(block[0] >> 4), expand4(block[1] >> 4), expand4(block[2] >> 4), 255};
        bases[1] = {expand4(block[0] & 15), expand4(block[1] & 15), expand4(block[2] & 15), 255};
    }
    const uint32_t indices = bigEndian32(block + 4);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            // The flip bit splits the block into an upper and a lower half, otherwise into a left
            // and a right one. Each half has its own base colour and modifier row.
            const int32_t sub = flip ? (y >= 2) : (x >= 2);
            colours[y][x] = plus(bases[sub], kEtc1Modifiers[tables[sub]][etcIndex(indices, x, y)]);
        }
    }
}

// Both ends are included, so (60, 59) takes two bits. Bit 63 of the word is the top bit of the
// block's first byte, and bit 33 is the differential flag that etc2Colours tests.
int32_t bits(uint64_t word, int32_t high, int32_t low) { return int32_t(word >> low & ((uint64_t(1) << (high - low + 1)) - 1)); }

// Here an index selects a finished colour instead of a modifier, so the order of the four paints
// is part of the format.
void paintIndexed(const uint8_t* block, const Rgba paints[4], Rgba colours[4][4])
{
    const uint32_t indices = bigEndian32(block + 4);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x)
            colours[y][x] = paints[etcIndex(indices, x, y)];
    }
}

void etc2TColours(const uint8_t* block, uint64_t word, Rgba colours[4][4])
{
    // Red is read in two pieces around bit 58. That bit and bits 63 to 61 carry no colour: they
    // are free to push the red sum out of range, which is what marks this mode.
    const Rgba first = {expand4(bits(word, 60, 59) << 2 | bits(word, 57, 56)), expand4(bits(word, 55, 52)),
                        expand4(bits(word, 51, 48)), 255};
    const Rgba second = {expand4(bits(word, 47, 44)), expand4(bits(word, 43, 40)), expand4(bits(word, 39, 36)), 255};
    // Bit 33 is skipped, being the differential flag, which is set in every block that gets here.
    const int32_t distance = kEtc2Distances[bits(word, 35, 34) << 1 | bits(word, 32, 32)];
    const Rgba paints[4] = {first, plus(second, distance), second, plus(second, -distance)};
    paintIndexed(block, paints, colours);
}

void etc2HColours(const uint8_t* block, uint64_t word, Rgba colours[4][4])
{
    const int32_t r1 = bits(word, 62, 59), g1 = bits(word, 58, 56) << 1 | bits(word, 52, 52);
    const int32_t b1 = bits(word, 51, 51) << 3 | bits(word, 49, 47);
    const int32_t r2 = bits(word, 46, 43), g2 = bits(word, 42, 39), b2 = bits(word, 38, 35);
    // The order of the two colours supplies the lowest bit of the distance index. They compare as
    // 12-bit numbers with red on top, and a tie counts as 1: (1, 0, 0) is 256 against 255 for (0,
    // 15, 15), so with both stored bits 0 the index is 1 and the distance 6.
    const int32_t lowest = (r1 << 8 | g1 << 4 | b1) >= (r2 << 8 | g2 << 4 | b2) ? 1 : 0;
    const int32_t distance = kEtc2Distances[bits(word, 34, 34) << 2 | bits(word, 32, 32) << 1 | lowest];
    const Rgba first = {expand4(r1), expand4(g1), expand4(b1), 255};
    const Rgba second = {expand4(r2), expand4(g2), expand4(b2), 255};
    const Rgba paints[4] = {plus(first, distance), plus(first, -distance), plus(second, distance),
                            plus(second, -distance)};
    paintIndexed(block, paints, colours);
}

void etc2PlanarColours(uint64_t word, Rgba colours[4][4])
{
    // The three colours belong to the pixel positions (0, 0), (4, 0) and (0, 4), so the last two
    // lie just outside the block. Green has 7 bits, red and blue 6, and the gaps between the
    // pieces hold the bits that force the blue sum out of range.
    const int32_t origin[3] = {expand6(bits(word, 62, 57)), expand7(bits(word, 56, 56) << 6 | bits(word, 54, 49)),
                               expand6(bits(word, 48, 48) << 5 | bits(word, 44, 43) << 3 | bits(word, 41, 39))};
    const int32_t horizontal[3] = {expand6(bits(word, 38, 34) << 1 | bits(word, 32, 32)), expand7(bits(word, 31, 25)),
                                   expand6(bits(word, 24, 19))};
    const int32_t vertical[3] = {expand6(bits(word, 18, 13)), expand7(bits(word, 12, 6)), expand6(bits(word, 5, 0))};
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            int32_t c[3];
            // Works in quarters, with 2 added for rounding. An origin of 0 and a horizontal value
            // of 255 give (3 * 255 + 2) >> 2 = 191 at x = 3, y = 0. The corner at (3, 3)
            // extrapolates: with vertical also 255 it reaches 383, hence the clamp.
            for (int32_t i = 0; i < 3; ++i)
                c[i] = clamped((x * (horizontal[i] - origin[i]) + y * (vertical[i] - origin[i]) + 4 * origin[i] + 2) >> 2);
            colours[y][x] = {c[0], c[1], c[2], 255};
        }
    }
}

// The ETC2 colour block: T, H or planar when a differential base colour
// leaves its range, else as ETC1.
void etc2Colours(const uint8_t* block, Rgba colours[4][4])
{
    const uint64_t word = uint64_t(bigEndian32(block)) << 32 | bigEndian32(block + 4);
    if (block[3] & 2) {
        const auto outside = [&](int32_t high) {
            const int32_t sum = bits(word, high, high - 4) + signed3(bits(word, high - 5, high - 7));
            return sum < 0 || sum > 31;
        };
        // Red, green and blue must be tested in this order, because the first sum out of range
        // decides the mode and the later fields then have another meaning. A red base of 31 with a
        // delta of 1 gives 32 and selects T.
        if (outside(63))
            return etc2TColours(block, word, colours);
        if (outside(55))
            return etc2HColours(block, word, colours);
        if (outside(47))
            return etc2PlanarColours(word, colours);
    }
    etc1Colours(block, colours);
}

void decodeEacAlphaBlock(const uint8_t* block, uint32_t* output, int32_t bx, int32_t by, int32_t width, int32_t height)
{
    const int32_t base = block[0];
    const int32_t multiplier = block[1] >> 4;
    const int32_t* modifiers = kEacModifiers[block[1] & 15];
    uint64_t indices = 0;
    // The first byte ends up on top, the reverse of the DXT alpha block.
    for (int32_t i = 0; i < 6; ++i)
        indices = indices << 8 | block[2 + i];
    forBlockPixels(bx, by, width, height, [&](int32_t l, int32_t k, int32_t x, int32_t y) {
        // Indices run down the columns from the top bits: column 1, row 2 is at bit 45 - 3 * 6 =
        // 27.
        const int32_t index = int32_t(indices >> (45 - 3 * (4 * l + k)) & 7);
        // With base 100, multiplier 2 and modifier row 0, index 7 gives 100 + 28 = 128 and index 3
        // gives 100 - 30 = 70. A multiplier of 0 leaves the base for the whole block.
        const int32_t alpha = clamped(base + multiplier * modifiers[index]);
        uint32_t& pixel = output[size_t(y) * size_t(width) + size_t(x)];
        pixel = (pixel & 0x00FFFFFFu) | uint32_t(alpha) << 24;
    });
}

// ---- PVRTC --------------------------------------------------------------------

// The Morton index of block (x, y) on a grid of blocksX by blocksY.
uint32_t mortonIndex(uint32_t x, uint32_t y, uint32_t blocksX, uint32_t blocksY)
{
    // Bits of y and x alternate, y lowest, for as many bits as the shorter side has; the rest of
    // the longer side's coordinate goes on top. On an 8 x 4 grid, block (5, 2) gives 2 + 4 + 16 =
    // 22. The indices fill the grid without gaps when both sides are powers of two.
    const uint32_t least = std::min(blocksX, blocksY);
    uint32_t index = 0;
    uint32_t k = 0;
    for (; (1u << k) < least; ++k) {
        index |= (y >> k & 1) << (2 * k);
        index |= (x >> k & 1) << (2 * k + 1);
    }
    index |= (blocksX > blocksY ? x >> k : y >> k) << (2 * k);
    return index;
}

// A block's two colours, red, green and blue on 5 bits and alpha on 4.
struct PvrtcColours {
    int32_t a[4];
    int32_t b[4];
};

void unpackPvrtcColour(uint32_t colour, bool isA, int32_t out[4])
{
    // Bit 15 marks an opaque colour. Without it three bits go to alpha and the colour fields
    // shrink. Colour A has one blue bit less than B in both layouts, because its bit 0 is the
    // block's modulation flag.
    if (colour & 0x8000) {
        out[0] = int32_t(colour >> 10 & 31);
        out[1] = int32_t(colour >> 5 & 31);
        out[2] = isA ? int32_t((colour >> 1 & 15) << 1 | (colour >> 4 & 1)) : int32_t(colour & 31);
        out[3] = 15;
        return;
    }
    const auto widen4 = [](int32_t v) { return v << 1 | v >> 3; };
    out[0] = widen4(int32_t(colour >> 8 & 15));
    out[1] = widen4(int32_t(colour >> 4 & 15));
    if (isA) {
        const int32_t blue = int32_t(colour >> 1 & 7);
        out[2] = blue << 2 | blue >> 1;
    } else {
        out[2] = widen4(int32_t(colour & 15));
    }
    // Doubling reaches 14 at most, so a colour in this layout never becomes fully opaque: blended
    // turns 14 into 224 + 14 = 238, but 15 into 255.
    out[3] = int32_t(colour >> 12 & 7) << 1;
}

// The blend of four blocks' channel values with the weights of a pixel, and
// its widening to 8 bits.
int32_t blended(int32_t p, int32_t q, int32_t r, int32_t s, int32_t u, int32_t v, bool alpha)
{
    // The weights add up to 16, so value is 16 times the blend. Alpha 15 gives 240 + 15 = 255; a
    // colour channel of 31 gives 496, halved to 248, plus 7 = 255.
    const int32_t upper = (q - p) * u + 4 * p;
    const int32_t lower = (s - r) * u + 4 * r;
    const int32_t value = (lower - upper) * v + 4 * upper;
    if (alpha)
        return value + (value >> 4);
    const int32_t halved = value >> 1;
    return halved + (halved >> 5);
}

// Decodes single pixels of a level and keeps the unpacked colours of the last four blocks used.
// The cache makes pixel change the object, so threads can't share one, and it pays off when x
// advances along a row. The block data is not copied and must outlive the object.
class PvrtcLevel {
public:
    PvrtcLevel(const uint8_t* blocks, int32_t width, int32_t height)
        : m_blocks(blocks), m_blocksX(std::max(2, width / 4)), m_blocksY(std::max(2, height / 4))
    {
    }

    uint32_t pixel(int32_t x, int32_t y)
    {
        // A block's colours apply in full at its pixel (2, 2), so the blocks to blend are found
        // two pixels back. At x = 6, x0 is 1 with weight 0, block 1 alone; at x = 5, x0 is 0 with
        // weight 3, a quarter of block 0 and three of block 1.
        const int32_t x0 = std::max(0, x - 2) / 4, y0 = std::max(0, y - 2) / 4;
        // In the last column or row the neighbour is the block itself, and blending equal values
        // changes nothing.
        const int32_t x1 = std::min(m_blocksX - 1, x0 + 1), y1 = std::min(m_blocksY - 1, y0 + 1);
        // The initial -1 matches no block, so the first call loads the corners.
        if (x0 != m_x0 || y0 != m_y0) {
            m_x0 = x0;
            m_y0 = y0;
            m_corners[0] = colours(x0, y0);
            m_corners[1] = colours(x1, y0);
            m_corners[2] = colours(x0, y1);
            m_corners[3] = colours(x1, y1);
        }
        static constexpr int32_t kWeights[4] = {2, 3, 0, 1};
        const int32_t u = kWeights[x & 3], v = kWeights[y & 3];
        int32_t a[4], b[4];
        for (int32_t c = 0; c < 4; ++c) {
            a[c] = blended(m_corners[0].a[c], m_corners[1].a[c], m_corners[2].a[c], m_corners[3].a[c], u, v, c == 3);
            b[c] = blended(m_corners[0].b[c], m_corners[1].b[c], m_corners[2].b[c], m_corners[3].b[c], u, v, c == 3);
        }
        // A level whose side is no multiple of 4 has pixels past the grid's
        // last block: they take the last block's modulation.
        const uint8_t* own = block(std::min(x / 4, m_blocksX - 1), std::min(y / 4, m_blocksY - 1));
        // Modulation comes from the block that contains the pixel, not from the four blended ones:
        // its first word holds two bits a pixel, row by row.
        const int32_t modulation = int32_t(littleEndian32(own) >> (2 * (4 * (y & 3) + (x & 3))) & 3);
        const bool punchThrough = littleEndian32(own + 4) & 1;
        static constexpr int32_t kStandard[4] = {0, 3, 5, 8};
        static constexpr int32_t kPunchThrough[4] = {0, 4, 4, 8};
        const int32_t weight = punchThrough ? kPunchThrough[modulation] : kStandard[modulation];
        int32_t out[4];
        // Weights are eighths of the way from a to b: 80 and 160 with weight 3 give (640 + 240) >>
        // 3 = 110. No weight exceeds 8, so the result stays between the two and packed needs no
        // clamp.
        for (int32_t c = 0; c < 4; ++c)
            out[c] = (8 * a[c] + (b[c] - a[c]) * weight) >> 3;
        // In punch-through mode values 1 and 2 both mix half and half; 2 also makes the pixel
        // transparent while keeping its colour.
        if (punchThrough && modulation == 2)
            out[3] = 0;
        return packed({out[0], out[1], out[2], out[3]});
    }

private:
    const uint8_t* block(int32_t x, int32_t y) const
    {
        return m_blocks + 8 * size_t(mortonIndex(uint32_t(x), uint32_t(y), uint32_t(m_blocksX), uint32_t(m_blocksY)));
    }
    PvrtcColours colours(int32_t x, int32_t y) const
    {
        const uint32_t word = littleEndian32(block(x, y) + 4);
        PvrtcColours unpacked;
        // Clears the modulation flag, which shares the word with colour A.
        unpackPvrtcColour(word & 0xFFFE, true, unpacked.a);
        unpackPvrtcColour(word >> 16, false, unpacked.b);
        return unpacked;
    }

    const uint8_t* m_blocks;
    int32_t m_blocksX;
    int32_t m_blocksY;
    int32_t m_x0 = -1;
    int32_t m_y0 = -1;
    PvrtcColours m_corners[4];
};

void writeColours(const Rgba colours[4][4], uint32_t* output, int32_t bx, int32_t by, int32_t width, int32_t height,
                  bool alphaOnly)
{
    forBlockPixels(bx, by, width, height, [&](int32_t l, int32_t k, int32_t x, int32_t y) {
        uint32_t& pixel = output[size_t(y) * size_t(width) + size_t(x)];
        const Rgba& colour = colours[k][l];
        // Alpha-only output takes the green channel and leaves the colour bytes as they are.
        pixel = alphaOnly ? (pixel & 0x00FFFFFFu) | uint32_t(colour.g) << 24 : packed(colour);
    });
}

} // namespace

void decodeDxt1Image(const uint8_t* blocks, uint32_t* output, int32_t width, int32_t height)
{
    clear(output, width, height);
    // A side shorter than 4 still counts as one block, so a 2 x 2 level reads 8 bytes and keeps
    // four pixels. blocksX is also the row length of the source, so the data must be laid out with
    // the same count.
    const int32_t blocksX = std::max(1, width / 4), blocksY = std::max(1, height / 4);
    for (int32_t by = 0; by < blocksY; ++by) {
        for (int32_t bx = 0; bx < blocksX; ++bx)
            decodeColourBlock(blocks + 8 * (size_t(by) * size_t(blocksX) + size_t(bx)), false, output, bx, by, width,
                              height);
    }
}

void decodeDxt5Image(const uint8_t* blocks, uint32_t* output, int32_t width, int32_t height)
{
    clear(output, width, height);
    const int32_t blocksX = std::max(1, width / 4), blocksY = std::max(1, height / 4);
    for (int32_t by = 0; by < blocksY; ++by) {
        for (int32_t bx = 0; bx < blocksX; ++bx) {
            const uint8_t* block = blocks + 16 * (size_t(by) * size_t(blocksX) + size_t(bx));
            // The colour half must come first: it sets alpha to 255, which would erase decoded
            // alpha.
            decodeColourBlock(block + 8, true, output, bx, by, width, height);
            decodeDxtAlphaBlock(block, output, bx, by, width, height);
        }
    }
}

void decodeEtc1Image(const uint8_t* blocks, uint32_t* output, int32_t width, int32_t height, bool alphaOnly)
{
    clear(output, width, height);
    // Rounds up: a width of 6 gives two blocks a row, the second clipped to two columns.
    const int32_t blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    for (int32_t by = 0; by < blocksY; ++by) {
        for (int32_t bx = 0; bx < blocksX; ++bx) {
            Rgba colours[4][4];
            etc1Colours(blocks + 8 * (size_t(by) * size_t(blocksX) + size_t(bx)), colours);
            writeColours(colours, output, bx, by, width, height, alphaOnly);
        }
    }
}

void decodeEtc2Image(const uint8_t* blocks, uint32_t* output, int32_t width, int32_t height, bool withAlpha)
{
    clear(output, width, height);
    const int32_t blocksX = std::max(1, width / 4), blocksY = std::max(1, height / 4);
    const size_t blockSize = withAlpha ? 16 : 8;
    for (int32_t by = 0; by < blocksY; ++by) {
        for (int32_t bx = 0; bx < blocksX; ++bx) {
            const uint8_t* block = blocks + blockSize * (size_t(by) * size_t(blocksX) + size_t(bx));
            Rgba colours[4][4];
            // With alpha, the colour block is the second half of the 16 bytes; the EAC half is
            // applied after the colours are stored.
            etc2Colours(withAlpha ? block + 8 : block, colours);
            writeColours(colours, output, bx, by, width, height, false);
            if (withAlpha)
                decodeEacAlphaBlock(block, output, bx, by, width, height);
        }
    }
}

void decodePvrtcImage(const uint8_t* blocks, uint32_t* output, int32_t width, int32_t height, bool alphaOnly)
{
    clear(output, width, height);
    PvrtcLevel level(blocks, width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t pixel = level.pixel(x, y);
            uint32_t& out = output[size_t(y) * size_t(width) + size_t(x)];
            // Bits 8 to 15 of a packed pixel are its green channel.
            out = alphaOnly ? (out & 0x00FFFFFFu) | (pixel >> 8 & 0xFF) << 24 : pixel;
        }
    }
}

void convertYCoCgImage(const uint32_t* source, uint32_t* destination, int32_t width, int32_t height)
{
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i) {
        // The whole word is read before the write to the same index, which is what allows
        // conversion in place.
        const uint32_t word = source[i];
        const int32_t alpha = int32_t(word & 0xFF), cg = int32_t(word >> 8 & 0xFF);
        const int32_t co = int32_t(word >> 16 & 0xFF), y = int32_t(word >> 24);
        // Co and Cg are centred on 128. In red the two offsets cancel, in green one is subtracted
        // and in blue both are added back as 256. Y 100, Co 148 and Cg 128 give red 120, green 100
        // and blue 80.
        destination[i] = packed({clamped(y + co - cg), clamped(y + cg - 128), clamped(y - co - cg + 256), alpha});
    }
}

} // namespace coreplayer
