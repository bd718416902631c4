#pragma once

// The first image of a GIF file, decoded into an 8-bit palette core the size
// of the file's logical screen. Animation, later frames and most extensions
// are ignored.

#include <cstdint>

namespace coreplayer {

class BitmapDecodeHost;
class SBitmapCore;
struct BitsBuilder;

class GifDecoder {
public:
    // core may be null when only the header is wanted; host gives the
    // player's size rule (none without one).
    GifDecoder(const uint8_t* data, uint32_t length, SBitmapCore* core, BitmapDecodeHost* host);

    // Signature, logical screen and global colour table.
    bool readHeader();
    bool readFirstImage();

    int32_t screenWidth() const { return m_screenWidth; }
    int32_t screenHeight() const { return m_screenHeight; }
    int32_t transparentIndex() const { return m_transparentIndex; }

private:
    static constexpr int32_t kMaxCodes = 4096;

    struct ImageFrame {
        int32_t left, top, width, height;
        bool interlaced;
    };

    bool read(void* out, uint32_t count);
    bool readByte(uint8_t& out) { return read(&out, 1); }
    bool readU16(uint16_t& out);
    bool readColorTable(uint32_t* table, int32_t count);
    bool skipSubBlocks();
    bool readExtension();
    bool readImage();
    bool prepareCore(uint32_t* table, int32_t count);
    bool decodeLzw(const ImageFrame& frame, int32_t colorCount);
    // The next code, -1 when the data ended cleanly, -2 when it was cut.
    int32_t nextCode(int32_t width);
    void storePixel(const ImageFrame& frame, int32_t& x, int32_t& y, int32_t& pass, uint8_t index);

    const uint8_t* m_data;
    uint32_t m_position = 0;
    uint32_t m_length;
    SBitmapCore* m_core;
    BitmapDecodeHost* m_host;
    uint16_t m_screenWidth = 0;
    uint16_t m_screenHeight = 0;
    int32_t m_backgroundIndex = 0;
    int32_t m_globalColorCount = 0;
    bool m_hasGlobalTable = false;
    int16_t m_transparentIndex = -1;
    uint32_t m_globalColors[256] = {};

    uint8_t m_block[255] = {};
    int32_t m_blockLength = 0;
    int32_t m_blockPosition = 0;
    uint32_t m_bitBuffer = 0;
    int32_t m_bitCount = 0;
    bool m_dataEnded = false;
    uint16_t m_prefix[kMaxCodes] = {};
    uint8_t m_suffix[kMaxCodes] = {};
    uint8_t m_stack[kMaxCodes + 1] = {};
};

// The adapter of the bits builder.
void decodeGifBits(BitsBuilder& builder);

} // namespace coreplayer
