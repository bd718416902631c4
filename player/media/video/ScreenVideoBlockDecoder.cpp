/*
 * Decodes FLV screen video into a grid of lasting blocks and paints that grid as a picture.
 * decodePicture reads the geometry, configure sizes the store, and decode walks the message's
 * blocks in index order, row by row. A block is inflated into one shared scratch buffer, checked
 * for its exact pixel count and written to its own slot. Second-version key frames also keep the
 * inflated data, which later blocks may be inflated against. Messages must therefore be decoded in
 * stream order, and a new geometry drops the blocks and that data but not the palette.
 */
#include "player/media/video/ScreenVideoBlockDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "player/media/StreamSample.h"

namespace coreplayer {

namespace {

// The frame byte, then two 16-bit fields that each hold a 4-bit block size and a 12-bit picture
// size.
constexpr int32_t kScreenHeaderBytes = 5;
// The block flags of the second version.
constexpr uint8_t kBlockPrimedByKeyFrame = 0x01;
constexpr uint8_t kBlockPrimedByCurrent = 0x02;
constexpr uint8_t kBlockHasDiffRows = 0x04;
// A two-bit field: flags of 0x10 give 0x10 >> 3 = 2, palette codes.
constexpr uint8_t kBlockColourDepth = 0x18;
constexpr int kColourDepthShift = 3;
constexpr uint8_t kDepthBgr24 = 0;
constexpr uint8_t kDepthPaletteCoded = 2;
// The image flags of the second version.
constexpr uint8_t kImageHasPalette = 0x01;
// A palette-coded pixel: one byte naming a palette entry, or two bytes with
// this bit set in the first holding a 15-bit R, G, B colour.
constexpr uint8_t kFifteenBitCode = 0x80;

// The colours of streams that send no palette of their own, which encoders
// assume when they code pixels as palette entries.
constexpr uint32_t kDefaultPalette[ScreenVideoBlockDecoder::kPaletteEntries] = {
    0x000000, 0x333333, 0x666666, 0x999999, 0xCCCCCC, 0xFFFFFF, 0x330000, 0x660000,
    0x990000, 0xCC0000, 0xFF0000, 0x003300, 0x006600, 0x009900, 0x00CC00, 0x00FF00,
    0x000033, 0x000066, 0x000099, 0x0000CC, 0x0000FF, 0x333300, 0x666600, 0x999900,
    0xCCCC00, 0xFFFF00, 0x003333, 0x006666, 0x009999, 0x00CCCC, 0x00FFFF, 0x330033,
    0x660066, 0x990099, 0xCC00CC, 0xFF00FF, 0xFFFF33, 0xFFFF66, 0xFFFF99, 0xFFFFCC,
    0xFF33FF, 0xFF66FF, 0xFF99FF, 0xFFCCFF, 0x33FFFF, 0x66FFFF, 0x99FFFF, 0xCCFFFF,
    0xCCCC33, 0xCCCC66, 0xCCCC99, 0xCCCCFF, 0xCC33CC, 0xCC66CC, 0xCC99CC, 0xCCFFCC,
    0x33CCCC, 0x66CCCC, 0x99CCCC, 0xFFCCCC, 0x999933, 0x999966, 0x9999CC, 0x9999FF,
    0x993399, 0x996699, 0x99CC99, 0x99FF99, 0x339999, 0x669999, 0xCC9999, 0xFF9999,
    0x666633, 0x666699, 0x6666CC, 0x6666FF, 0x663366, 0x669966, 0x66CC66, 0x66FF66,
    0x336666, 0x996666, 0xCC6666, 0xFF6666, 0x333366, 0x333399, 0x3333CC, 0x3333FF,
    0x336633, 0x339933, 0x33CC33, 0x33FF33, 0x663333, 0x993333, 0xCC3333, 0xFF3333,
    0x003366, 0x336600, 0x660033, 0x006633, 0x330066, 0x663300, 0x336699, 0x669933,
    0x993366, 0x339966, 0x663399, 0x996633, 0x6699CC, 0x99CC66, 0xCC6699, 0x66CC99,
    0x9966CC, 0xCC9966, 0x99CCFF, 0xCCFF99, 0xFF99CC, 0x99FFCC, 0xCC99FF, 0xFFCC99,
    0x111111, 0x222222, 0x444444, 0x555555, 0xAAAAAA, 0xBBBBBB, 0xDDDDDD, 0xEEEEEE,
};

int32_t bigEndian16(const uint8_t* p) {
    return (p[0] << 8) | p[1];
}

// Also serves as a byte offset to a row: width 64 and 10 rows give 1,920.
int64_t blockBytes(int32_t width, int32_t height) {
    return static_cast<int64_t>(width) * height * 3;
}

// Room for a block's decompressed data whatever its colour coding.
int64_t scratchBytes(int32_t blockWidth, int32_t blockHeight) {
    // A 64 x 64 block needs 12,288 bytes as B, G, R; this gives 12,779 + 64, rounded down to
    // 12,832. A 16 x 16 block gives 848 and is raised to 1,024.
    const int64_t wanted = (static_cast<int64_t>(blockWidth) * blockHeight * 312 / 100 + 64) & ~int64_t(15);
    return std::max<int64_t>(1024, wanted);
}

// Five bits a channel, widened so that 31 gives 255.
uint32_t fifteenBitColour(int32_t code) {
    // The top three bits are repeated at the bottom, so 16 becomes 128 | 4 = 132.
    const auto widen = [](int32_t five) { return static_cast<uint32_t>(five << 3 | five >> 2); };
    return widen(code >> 10 & 31) << 16 | widen(code >> 5 & 31) << 8 | widen(code & 31);
}

// The pixels palette codes give, or -1 when the last code is cut short.
int64_t codedPixels(const uint8_t* codes, int64_t length) {
    // The bytes 05 80 1F are two pixels, one of one byte and one of two. With 05 80 alone the
    // position runs to 3, past the length of 2, and the result is -1.
    int64_t pixels = 0;
    int64_t at = 0;
    for (; at < length; ++pixels)
        at += codes[at] & kFifteenBitCode ? 2 : 1;
    return at == length ? pixels : -1;
}

// Blue goes first, the order in which blocks are stored and paint reads them.
void putBgr(uint8_t* target, uint32_t rgb) {
    target[0] = static_cast<uint8_t>(rgb);
    target[1] = static_cast<uint8_t>(rgb >> 8);
    target[2] = static_cast<uint8_t>(rgb >> 16);
}

} // namespace

ScreenVideoBlockDecoder::ScreenVideoBlockDecoder(BlockInflater& inflater) : m_inflater(inflater) {
    std::copy(std::begin(kDefaultPalette), std::end(kDefaultPalette), m_palette);
}

ScreenVideoBlockDecoder::~ScreenVideoBlockDecoder() {
    release();
}

void ScreenVideoBlockDecoder::release() {
    // The priming buffers are freed first, while the grid's size and the array that points to them
    // still exist.
    if (m_priming) {
        for (int64_t index = 0; index < static_cast<int64_t>(m_rows) * m_columns; ++index)
            std::free(m_priming[index].bytes);
    }
    std::free(m_pixels);
    std::free(m_received);
    std::free(m_priming);
    std::free(m_scratch);
    m_pixels = nullptr;
    m_received = nullptr;
    m_priming = nullptr;
    m_scratch = nullptr;
    m_scratchSize = 0;
    m_rows = 0;
    m_columns = 0;
}

// A changed size of picture or block throws away the received pixels and the priming data, since
// the block indexes then mean other places. The block sides are divisors and must not be 0.
bool ScreenVideoBlockDecoder::configure(int32_t width, int32_t height, int32_t blockWidth, int32_t blockHeight) {
    if (m_pixels && width == m_width && height == m_height && blockWidth == m_blockWidth &&
        blockHeight == m_blockHeight)
        return true;
    release();
    m_width = width;
    m_height = height;
    m_blockWidth = blockWidth;
    m_blockHeight = blockHeight;
    // Rounded up so that a partial block gets its own cell: 320 x 240 with blocks of 64 gives 5
    // columns and 4 rows.
    m_columns = (width + blockWidth - 1) / blockWidth;
    m_rows = (height + blockHeight - 1) / blockHeight;
    const int64_t blocks = static_cast<int64_t>(m_rows) * m_columns;
    m_scratchSize = scratchBytes(blockWidth, blockHeight);
    m_pixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(blocks * blockBytes(blockWidth, blockHeight))));
    // These two arrays must start zeroed: no block counts as received, and release may free each
    // priming pointer even if it was never set. The pixels need no clearing because m_received
    // guards them.
    m_received = static_cast<bool*>(std::calloc(static_cast<size_t>(blocks), sizeof(bool)));
    m_priming = static_cast<PrimingData*>(std::calloc(static_cast<size_t>(blocks), sizeof(PrimingData)));
    m_scratch = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(m_scratchSize)));
    // release copes with any mix of null and allocated arrays, and leaves m_pixels null so that
    // the next configure call tries again.
    if (!m_pixels || !m_received || !m_priming || !m_scratch) {
        release();
        return false;
    }
    return true;
}

bool ScreenVideoBlockDecoder::decodePicture(const uint8_t* bytes, int32_t length) {
    // A first byte of 15 or less has frame type 0 in its high nibble.
    if (length <= 6 || bytes[0] <= 15)
        return false;
    // The low 12 bits of each field are the picture size and the high nibble the block size: 0x41
    // 0x40 would be 320 wide with blocks of 16 * (4 + 1) = 80.
    const int32_t width = ((bytes[1] & 0x0F) << 8) | bytes[2];
    const int32_t height = ((bytes[3] & 0x0F) << 8) | bytes[4];
    if (width == 0 || height == 0)
        return false;
    if (!configure(width, height, 16 * ((bytes[1] >> 4) + 1), 16 * ((bytes[3] >> 4) + 1)))
        return false;
    return decode(bytes, length, bytes[0] & 0x0F, bytes[0] >> 4) >= 0;
}

// Block rows count up from the bottom of the picture and so do the lines within a block, while y
// counts down from the top. Blocks are clipped to the given width and height, which may be smaller
// than the picture.
void ScreenVideoBlockDecoder::paint(uint8_t* pixels, int64_t rowBytes, bool bottomUp, int32_t width,
                                    int32_t height) const {
    constexpr uint32_t kOpaqueBlack = 0xFF000000u;
    for (int32_t row = 0; row < m_rows; ++row) {
        for (int32_t column = 0; column < m_columns; ++column) {
            const ScreenBlock shown = block(row, column);
            const int32_t left = column * m_blockWidth;
            // With a height of 240 and blocks of 64, row 1 starts at y = 240 - 1 - 64 = 175.
            const int32_t bottom = height - 1 - row * m_blockHeight;
            for (int32_t line = 0; line < shown.height && bottom - line >= 0; ++line) {
                const int32_t y = bottom - line;
                // For a bottom-up bitmap y = 175 of 240 is stored as row 64.
                const int64_t stored = bottomUp ? height - 1 - y : y;
                auto* out = reinterpret_cast<uint32_t*>(pixels + stored * rowBytes) + left;
                const uint8_t* in =
                    shown.pixels ? shown.pixels + static_cast<int64_t>(line) * shown.width * 3 : nullptr;
                for (int32_t x = 0; x < shown.width && left + x < width; ++x)
                    out[x] = in ? kOpaqueBlack | in[3 * x + 2] << 16 | in[3 * x + 1] << 8 | in[3 * x] : kOpaqueBlack;
            }
        }
    }
}

// The last column and the last row take what remains: a width of 100 with blocks of 64 leaves 36
// for column 1. Positions outside the grid give an empty block.
ScreenBlock ScreenVideoBlockDecoder::block(int32_t row, int32_t column) const {
    ScreenBlock result;
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return result;
    result.width = column == m_columns - 1 ? m_width - column * m_blockWidth : m_blockWidth;
    result.height = row == m_rows - 1 ? m_height - row * m_blockHeight : m_blockHeight;
    // Every slot has the size of a full block, whatever the block's shape, but the rows inside it
    // are packed at the block's own width.
    const int64_t index = static_cast<int64_t>(row) * m_columns + column;
    if (m_received[index])
        result.pixels = m_pixels + index * blockBytes(m_blockWidth, m_blockHeight);
    return result;
}

// The palette arrives as 128 R, G, B triples and stays until another
// replaces it. Anything else in its place is passed over: a size of 0 or one
// past the message takes just the two size bytes, and data that does not
// inflate to exactly one palette leaves the palette before it.
int32_t ScreenVideoBlockDecoder::readPalette(const uint8_t* message, int32_t length, int32_t at) {
    // Missing size bytes are the one failure reported; the other paths return the position where
    // the blocks go on.
    if (at + 2 > length)
        return -1;
    const int32_t size = bigEndian16(message + at);
    at += 2;
    if (size == 0 || size > length - at)
        return at;
    // One byte more than a palette holds, so that a longer one fails to
    // inflate rather than passing for a palette.
    uint8_t triples[kPaletteEntries * 3 + 1];
    int64_t produced = sizeof(triples);
    if (!m_inflater.inflate(triples, produced, message + at, size) || produced != kPaletteEntries * 3)
        return at + size;
    for (int32_t entry = 0; entry < kPaletteEntries; ++entry) {
        const uint8_t* rgb = triples + 3 * entry;
        m_palette[entry] = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    }
    return at + size;
}

// A block primed by the current frame names the block it is compressed
// against in bytes whose layout is not settled: it is refused.
bool ScreenVideoBlockDecoder::readBlockHeader(const uint8_t* data, int32_t length, int32_t index,
                                              BlockHeader& header) const {
    // At least this byte exists, because decode handles blocks of size 0 itself.
    header.flags = data[0];
    header.bytes = 1;
    const int32_t depth = (header.flags & kBlockColourDepth) >> kColourDepthShift;
    if ((header.flags & kBlockPrimedByCurrent) || (depth != kDepthBgr24 && depth != kDepthPaletteCoded))
        return false;
    // Two more bytes name a band of rows, counted from the block's bottom like the stored rows.
    if (header.flags & kBlockHasDiffRows) {
        if (length < 3)
            return false;
        header.firstRow = data[1];
        header.rowCount = data[2];
        header.bytes = 3;
        // The band must end within the block: first row 40 with 30 rows makes 70 and is refused at
        // a height of 64. The block must also have pixels already, since the rows outside the band
        // keep theirs.
        if (header.firstRow + header.rowCount > block(index / m_columns, index % m_columns).height ||
            !m_received[index])
            return false;
    }
    return true;
}

// A key frame is where decoding may start, so its blocks stand alone; the
// blocks after it may be compressed against what it sent.
bool ScreenVideoBlockDecoder::inflateBlock(uint8_t flags, const uint8_t* data, int32_t length, int32_t index,
                                           bool keyFrame, int64_t& produced) {
    // First-version blocks have flags of 0 and take this path.
    if (!(flags & kBlockPrimedByKeyFrame))
        return m_inflater.inflate(m_scratch, produced, data, length);
    const PrimingData& priming = m_priming[index];
    // A length of 0 means that no key frame data is kept for this place.
    if (keyFrame || priming.length == 0)
        return false;
    return m_inflater.inflatePrimed(m_scratch, produced, priming.bytes, priming.length, data, length);
}

// The exact size check comes before the copy, so a block of the wrong size changes no pixels and
// cannot run past its slot.
bool ScreenVideoBlockDecoder::paintBgrRows(uint8_t* target, int64_t pixels, int64_t produced) const {
    if (produced != pixels * 3)
        return false;
    std::memcpy(target, m_scratch, static_cast<size_t>(produced));
    return true;
}

bool ScreenVideoBlockDecoder::paintPaletteCodes(uint8_t* target, int64_t pixels, int64_t produced) const {
    // This pass over the codes proves both that the second byte of each two-byte code is there and
    // that the loop below writes exactly the expected pixels.
    if (codedPixels(m_scratch, produced) != pixels)
        return false;
    for (int64_t at = 0; at < produced; target += 3) {
        const uint8_t code = m_scratch[at++];
        // The low seven bits are the high part of the colour: FC 00 gives 0x7C00, which is full
        // red.
        if (code & kFifteenBitCode)
            putBgr(target, fifteenBitColour((code & 0x7F) << 8 | m_scratch[at++]));
        else
            putBgr(target, m_palette[code]);
    }
    return true;
}

// Called while the scratch buffer still holds this block's data. It is kept as inflated, palette
// codes included, because later data refers back to those bytes and not to the painted pixels.
bool ScreenVideoBlockDecoder::keepPrimingData(int32_t index, int64_t produced) {
    PrimingData& priming = m_priming[index];
    if (produced > priming.length) {
        // realloc leaves the old buffer valid when it fails, so the pointer is replaced only on
        // success.
        auto* grown = static_cast<uint8_t*>(std::realloc(priming.bytes, static_cast<size_t>(produced)));
        if (!grown)
            return false;
        priming.bytes = grown;
    }
    std::memcpy(priming.bytes, m_scratch, static_cast<size_t>(produced));
    priming.length = static_cast<int32_t>(produced);
    return true;
}

// The block keeps its pixels; a key frame that sends nothing for it leaves
// nothing for later blocks to be compressed against.
void ScreenVideoBlockDecoder::blockSentEmpty(int32_t index, bool version2, bool keyFrame) {
    if (version2 && keyFrame)
        m_priming[index].length = 0;
}

int32_t ScreenVideoBlockDecoder::decodeBlock(const uint8_t* data, int32_t length, int32_t index, bool version2,
                                             bool keyFrame) {
    const ScreenBlock shape = block(index / m_columns, index % m_columns);
    BlockHeader header;
    // Without a band the data covers the whole block; readBlockHeader narrows this when the flags
    // name one.
    header.rowCount = shape.height;
    if (version2 && !readBlockHeader(data, length, index, header))
        return -1;
    data += header.bytes;
    length -= header.bytes;
    // A block of header bytes alone counts as empty too.
    if (length == 0) {
        blockSentEmpty(index, version2, keyFrame);
        return 0;
    }
    int64_t produced = m_scratchSize;
    if (!inflateBlock(header.flags, data, length, index, keyFrame, produced))
        return -1;
    // The start of the block's slot plus the rows below the band, at the block's own width.
    uint8_t* target = m_pixels + static_cast<int64_t>(index) * blockBytes(m_blockWidth, m_blockHeight) +
                      blockBytes(shape.width, header.firstRow);
    const int64_t pixels = static_cast<int64_t>(shape.width) * header.rowCount;
    const bool paletteCoded = (header.flags & kBlockColourDepth) >> kColourDepthShift == kDepthPaletteCoded;
    if (!(paletteCoded ? paintPaletteCodes(target, pixels, produced) : paintBgrRows(target, pixels, produced)))
        return -1;
    // Only key frames replace the priming data, so every later block refers to the last key frame
    // and not to the frame just before it.
    if (version2 && keyFrame && !keepPrimingData(index, produced))
        return -1;
    // Set only once the pixels are in place, since block hands out the slot from then on.
    m_received[index] = true;
    return 0;
}

// Stops at the first malformed block, and the blocks before it keep their new contents. The result
// is the position after the last block, which may lie before the end of the message.
int32_t ScreenVideoBlockDecoder::decode(const uint8_t* message, int32_t length, int32_t codecId, int32_t frameType) {
    if (!m_pixels || length < kScreenHeaderBytes)
        return -1;
    const bool version2 = codecId == 6;
    const bool keyFrame = frameType == kVideoKeyFrame;
    int32_t at = kScreenHeaderBytes;
    if (version2) {
        if (at >= length)
            return -1;
        const uint8_t imageFlags = message[at++];
        // Read before the blocks, whose palette codes may name the new colours.
        if ((imageFlags & kImageHasPalette) && (at = readPalette(message, length, at)) < 0)
            return -1;
    }
    const int32_t blocks = m_rows * m_columns;
    for (int32_t index = 0; index < blocks; ++index) {
        // Every block in the grid has its two size bytes, even when nothing is sent for it.
        if (at + 2 > length)
            return -1;
        const int32_t size = bigEndian16(message + at);
        at += 2;
        // Compared with what remains, so a block never reads beyond the message.
        if (size > length - at)
            return -1;
        if (size == 0)
            blockSentEmpty(index, version2, keyFrame);
        else if (decodeBlock(message + at, size, index, version2, keyFrame) < 0)
            return -1;
        at += size;
    }
    return at;
}

} // namespace coreplayer
