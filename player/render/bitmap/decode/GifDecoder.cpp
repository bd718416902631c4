/*
 * Decodes a GIF's first image into a palette core with one byte per pixel. readHeader must run
 * first, for the screen size and global colours; readFirstImage then walks the blocks, noting a
 * transparent index on the way, until an image descriptor leads to readImage. That prepares the
 * core, and decodeLzw turns the codes from nextCode into pixels for storePixel. All reads share
 * one position that moves only forward, so a decoder serves a single pass.
 */
#include "player/render/bitmap/decode/GifDecoder.h"

#include <cstring>

#include "player/render/bitmap/BitmapDecodeHost.h"
#include "player/render/bitmap/BitsBuilder.h"
#include "player/render/bitmap/SBitmapCore.h"

namespace coreplayer {

namespace {

constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kImageSeparator = 0x2c;
constexpr uint8_t kGraphicControlLabel = 0xf9;

constexpr int32_t kInterlaceStart[4] = {0, 4, 2, 1};
constexpr int32_t kInterlaceStep[4] = {8, 8, 4, 2};

} // namespace

GifDecoder::GifDecoder(const uint8_t* data, uint32_t length, SBitmapCore* core, BitmapDecodeHost* host)
    : m_data(data), m_length(length), m_core(core), m_host(host)
{
}

bool GifDecoder::read(void* out, uint32_t count)
{
    // The sum is taken in 64 bits so that it cannot wrap round and pass the test. A failed read
    // leaves the position alone.
    if (uint64_t(m_position) + count > m_length)
        return false;
    std::memcpy(out, m_data + m_position, count);
    m_position += count;
    return true;
}

bool GifDecoder::readU16(uint16_t& out)
{
    uint8_t bytes[2];
    if (!read(bytes, 2))
        return false;
    out = uint16_t(bytes[0] | bytes[1] << 8);
    return true;
}

bool GifDecoder::readColorTable(uint32_t* table, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        uint8_t rgb[3];
        if (!read(rgb, 3))
            return false;
        table[i] = 0xff000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    }
    return true;
}

bool GifDecoder::readHeader()
{
    char signature[6];
    if (!read(signature, 6)
        || (std::memcmp(signature, "GIF87a", 6) != 0 && std::memcmp(signature, "GIF89a", 6) != 0))
        return false;
    uint8_t packed, background, aspect;
    if (!readU16(m_screenWidth) || !readU16(m_screenHeight) || !readByte(packed) || !readByte(background)
        || !readByte(aspect))
        return false;
    m_backgroundIndex = background;
    m_globalColorCount = 2 << (packed & 7);
    m_hasGlobalTable = packed & 0x80;
    // The screen becomes the bitmap's size: the player's size rule applies
    // as it does to every other image.
    if (m_host && !m_host->isBitmapSizeAllowed(m_screenWidth, m_screenHeight))
        return false;
    return !m_hasGlobalTable || readColorTable(m_globalColors, m_globalColorCount);
}

bool GifDecoder::skipSubBlocks()
{
    for (;;) {
        uint8_t length;
        if (!readByte(length))
            return false;
        if (length == 0)
            return true;
        if (uint64_t(m_position) + length > m_length)
            return false;
        m_position += length;
    }
}

bool GifDecoder::readExtension()
{
    uint8_t label;
    if (!readByte(label))
        return false;
    if (label == kGraphicControlLabel) {
        uint8_t block[5];
        if (!read(block, 5) || block[0] != 4)
            return false;
        // Bit 0 of the flags says that the block's last byte is a transparent index. The
        // terminator is still unread here; skipSubBlocks consumes it, as it does the whole body of
        // other extensions.
        if (block[1] & 1)
            m_transparentIndex = block[4];
    }
    return skipSubBlocks();
}

bool GifDecoder::readFirstImage()
{
    for (;;) {
        uint8_t introducer;
        if (!readByte(introducer))
            return false;
        if (introducer == kExtensionIntroducer) {
            if (!readExtension())
                return false;
        } else if (introducer == kImageSeparator) {
            return readImage();
        } else {
            return false;
        }
    }
}

bool GifDecoder::readImage()
{
    uint16_t left, top, width, height;
    uint8_t packed;
    if (!readU16(left) || !readU16(top) || !readU16(width) || !readU16(height) || !readByte(packed))
        return false;
    uint32_t localColors[256] = {};
    uint32_t* table = m_globalColors;
    int32_t colorCount = m_globalColorCount;
    if (packed & 0x80) {
        colorCount = 2 << (packed & 7);
        if (!readColorTable(localColors, colorCount))
            return false;
        table = localColors;
    }
    if (!prepareCore(table, colorCount))
        return false;
    const ImageFrame frame{left, top, width, height, bool(packed & 0x40)};
    return decodeLzw(frame, colorCount);
}

bool GifDecoder::prepareCore(uint32_t* table, int32_t count)
{
    if (!m_core)
        return false;
    if (m_core->hasBits())
        return true;
    // A zero entry makes the pixels with that index fully transparent. It has to be cleared before
    // the palette is copied, and after any local table was read, which would overwrite it.
    if (m_transparentIndex >= 0)
        table[m_transparentIndex] = 0;
    BitmapPalette palette;
    palette.count = uint32_t(count);
    std::memcpy(palette.colors, table, sizeof(uint32_t) * size_t(count));
    if (!m_core->createBits(bmIndexed8, m_screenWidth, m_screenHeight, &palette, false, false))
        return false;
    m_core->setHasAlpha(m_transparentIndex >= 0);
    m_core->lockBits(true);
    for (int32_t y = 0; y < m_screenHeight; ++y)
        std::memset(m_core->pixels() + int64_t(y) * m_core->rowBytes(), m_backgroundIndex, m_screenWidth);
    m_core->unlockBits();
    return true;
}

// Codes are packed from the lowest bit up and may run across bytes and sub-blocks. New bytes go
// above the bits left over: with 3 bits left and a width of 9, one byte makes 11, the code takes 9
// and 2 remain for the next call.
int32_t GifDecoder::nextCode(int32_t width)
{
    while (m_bitCount < width) {
        if (m_blockPosition == m_blockLength) {
            uint8_t length;
            if (!readByte(length))
                return -2;
            if (length == 0) {
                m_dataEnded = true;
                return -1;
            }
            if (!read(m_block, length))
                return -2;
            m_blockLength = length;
            m_blockPosition = 0;
        }
        m_bitBuffer |= uint32_t(m_block[m_blockPosition++]) << m_bitCount;
        m_bitCount += 8;
    }
    const int32_t code = int32_t(m_bitBuffer & ((1u << width) - 1));
    m_bitBuffer >>= width;
    m_bitCount -= width;
    return code;
}

// x and y count within the frame, not the screen. A pixel outside the screen or below the frame is
// dropped, yet the position still advances, so that the pixels after it land where they belong.
void GifDecoder::storePixel(const ImageFrame& frame, int32_t& x, int32_t& y, int32_t& pass, uint8_t index)
{
    const int32_t column = frame.left + x;
    const int32_t row = frame.top + y;
    if (column < m_screenWidth && row < m_screenHeight && y < frame.height)
        m_core->pixels()[int64_t(row) * m_core->rowBytes() + column] = index;
    if (++x < frame.width)
        return;
    x = 0;
    if (!frame.interlaced) {
        ++y;
        return;
    }
    // Ten interlaced rows are filled in the order 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. The
    // loop passes over passes that have no row in a low frame.
    y += kInterlaceStep[pass];
    while (y >= frame.height && pass < 3) {
        ++pass;
        y = kInterlaceStart[pass];
    }
}

bool GifDecoder::decodeLzw(const ImageFrame& frame, int32_t colorCount)
{
    uint8_t minimumSize;
    if (!readByte(minimumSize) || minimumSize < 1 || minimumSize > 11)
        return false;
    // With a minimum size of 8, codes 0 to 255 are the pixels themselves, 256 clears the table,
    // 257 ends the data and 258 is the first free entry; codes start 9 bits wide.
    const int32_t clear = 1 << minimumSize;
    const int32_t end = clear + 1;
    int32_t width = minimumSize + 1;
    int32_t nextFree = clear + 2;
    int32_t oldCode = -1;
    uint8_t firstByte = 0;
    uint16_t* prefix = m_prefix;
    uint8_t* suffix = m_suffix;
    uint8_t* stack = m_stack;
    // Colour counts are powers of two, so the mask keeps each index inside the palette: with 16
    // colours, 0x1f becomes 0x0f.
    const uint8_t mask = uint8_t(colorCount - 1);
    int32_t x = 0, y = 0, pass = 0;
    m_core->lockBits(true);
    bool ok = true;
    for (;;) {
        const int32_t code = nextCode(width);
        if (code < 0) {
            ok = code == -1;
            break;
        }
        if (code == clear) {
            width = minimumSize + 1;
            nextFree = clear + 2;
            oldCode = -1;
            continue;
        }
        if (code == end) {
            // What follows the end code is read and ignored.
            while (!m_dataEnded && nextCode(8) >= 0) {
            }
            break;
        }
        int32_t depth = 0;
        int32_t walk = code;
        if (oldCode < 0) {
            if (code >= clear) {
                ok = false;
                break;
            }
            firstByte = uint8_t(code);
            stack[depth++] = firstByte;
        } else {
            if (code > nextFree) {
                ok = false;
                break;
            }
            // The code names the entry about to be made: the previous string followed by its own
            // first byte. That byte is pushed first because the stack empties from the top, which
            // makes it the last pixel drawn.
            if (code == nextFree) {
                stack[depth++] = firstByte;
                walk = oldCode;
            }
            while (walk > end) {
                if (depth >= kMaxCodes) {
                    ok = false;
                    break;
                }
                stack[depth++] = suffix[walk];
                walk = prefix[walk];
            }
            if (!ok)
                break;
            firstByte = uint8_t(walk);
            stack[depth++] = firstByte;
            if (nextFree >= kMaxCodes) {
                ok = false;
                break;
            }
            prefix[nextFree] = uint16_t(oldCode);
            suffix[nextFree] = firstByte;
            ++nextFree;
            // Codes widen as soon as the next entry needs another bit: when nextFree reaches 512,
            // they go from 9 to 10 bits. They stop growing at 12.
            if (nextFree >= (1 << width) && width < 12)
                ++width;
        }
        oldCode = code;
        while (depth > 0)
            storePixel(frame, x, y, pass, stack[--depth] & mask);
    }
    m_core->unlockBits();
    return ok;
}

void decodeGifBits(BitsBuilder& builder)
{
    SBitmapCore& core = builder.core;
    GifDecoder decoder(builder.imageData(), uint32_t(builder.imageLength), &core, &builder.host);
    if (!decoder.readHeader()) {
        builder.failed = true;
        return;
    }
    // The header pass ends before any extension is read, so whether a colour is transparent is not
    // known yet and alpha is given as true.
    if (builder.headerOnly) {
        core.setHeader(bmIndexed8, decoder.screenWidth(), decoder.screenHeight(), 0, true, true);
        return;
    }
    if (!decoder.readFirstImage()) {
        builder.failed = true;
        return;
    }
    builder.skipImageData();
}

} // namespace coreplayer
