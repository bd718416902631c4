#pragma once

// Reads and writes the rows of a pixel buffer of one texture format as
// 8-bit red, green, blue and alpha, so that pixels GL cannot take as they
// are go through one common form on their way to a texture.

#include <cstdint>
#include <memory>

namespace coreplayer {

class PixelRowConverter {
public:
    // Null for a row past the table. palette: the entries of the palette
    // rows, 32-bit player pixels.
    static std::unique_ptr<PixelRowConverter> make(int32_t row, uint8_t* base, int64_t rowBytes,
                                                   const uint32_t* palette = nullptr);

    // Palette rows are read only.
    bool canWrite() const;
    // count pixels of row y from column x, four bytes each.
    void readRgbaRow(int32_t x, int32_t y, uint8_t* rgba, int32_t count) const;
    void writeRgbaRow(int32_t x, int32_t y, const uint8_t* rgba, int32_t count);

private:
    PixelRowConverter(int32_t row, uint8_t* base, int64_t rowBytes, const uint32_t* palette);

    uint8_t* rowStart(int32_t y) const { return m_base + int64_t(y) * m_rowBytes; }
    void readPixel(const uint8_t* row, int32_t x, uint8_t* rgba) const;
    void writePixel(uint8_t* row, int32_t x, int32_t y, const uint8_t* rgba) const;

    int32_t m_row;
    uint8_t* m_base;
    int64_t m_rowBytes;
    const uint32_t* m_palette;
};

} // namespace coreplayer
