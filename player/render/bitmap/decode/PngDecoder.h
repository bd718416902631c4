#pragma once

// PNG files read chunk by chunk, the image data inflated with zlib and every
// pixel converted into a premultiplied 32-bit core, with the file's gamma,
// palette and transparency applied.

#include <cstdint>

namespace coreplayer {

class BitmapDecodeHost;
class SBitmapCore;
struct BitsBuilder;

class PngDecoder {
public:
    // core may be null for a header read; host gives the size rule and the
    // SWF version (none and the newest without one).
    PngDecoder(const uint8_t* data, int32_t length, SBitmapCore* core, BitmapDecodeHost* host);

    bool readHeader();
    // False on any failure; the core keeps what was written.
    bool decode();

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    bool hasAlpha() const { return m_hasAlpha; }

private:
    struct Pass {
        int32_t pixelsPerRow = 0;
        int32_t rows = 0;
        // Without the filter byte.
        int64_t rowBytes = 0;
    };

    // The data length of the chunk at the position, which moves to its data;
    // -1 at IEND, at a bad CRC or past the data.
    int32_t nextChunk(uint32_t& type);
    void skipChunk(int32_t length) { m_position += length + 4; }
    uint32_t readU32At(int64_t offset) const;
    bool validColorTypeAndDepth() const;
    Pass passOf(int32_t pass) const;
    int32_t bitsPerPixel() const;
    bool readChunks(uint8_t* buffer, int64_t size, bool& sawImageData);
    bool readPalette(int32_t length);
    bool readGamma(int32_t length);
    bool readTransparency(int32_t length);
    bool writePixels(uint8_t* buffer);
    void unfilterRow(uint8_t* row, const uint8_t* previous, int64_t rowBytes, int32_t bytesPerPixel);
    uint32_t pixelAt(const uint8_t* row, int32_t x) const;
    void convertRow(const uint8_t* row, uint8_t* out, int32_t count, int32_t pass) const;
    void convertPlainRow(const uint8_t* row, uint8_t* out, int32_t count) const;
    uint32_t finishPixel(uint32_t argb) const;

    SBitmapCore* m_core;
    BitmapDecodeHost* m_host;
    int32_t m_position = 0;
    int32_t m_length;
    const uint8_t* m_data;
    uint32_t m_colorKey = 0;
    bool m_hasAlpha = false;
    int32_t m_interlace = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_colorType = 0;
    int32_t m_bitDepth = 0;
    int32_t m_firstChunk = 0;
    uint32_t m_palette[256] = {};
    bool m_hasPalette = false;
    uint8_t m_gammaTable[256] = {};
};

// The adapter of the bits builder.
void decodePngBits(BitsBuilder& builder);

} // namespace coreplayer
