/*
 * Translates pixels between a buffer laid out in one texture format and plain 8-bit red, green,
 * blue and alpha. The factory checks the row number and the palette once, and the row functions
 * then find a line's start from the stride and go through it pixel by pixel, with one switch on
 * the format for reading and one for writing. Reading fills in channels the format lacks and
 * writing drops them, so a round trip can lose detail. The object keeps bare pointers to the
 * buffer and the palette, which must both outlive it.
 */
#include "player/gpu/renderer/PixelRowConverter.h"

#include <cstring>

#include "player/gpu/GLUtilities.h"
#include "player/gpu/renderer/TextureFormatTable.h"

namespace coreplayer {

namespace {

using Row = TextureFormatTable::Row;

// Goes through memcpy because the address need not be aligned for a 16-bit load.
uint16_t load16(const uint8_t* at)
{
    uint16_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void store16(uint8_t* at, uint16_t value) { std::memcpy(at, &value, sizeof value); }

// Widening repeats the top bits so that full scale stays full scale.
uint8_t widen5(uint32_t value) { return uint8_t(value << 3 | (value & 7)); }
uint8_t widen6(uint32_t value) { return uint8_t(value << 2 | (value & 3)); }

// Rows 0 to 3 give 1, 2, 4 and 8 bits, so the palette rows must keep these numbers.
int32_t paletteBits(int32_t row) { return 1 << row; }

uint32_t paletteIndex(const uint8_t* row, int32_t x, int32_t bits)
{
    const int32_t perByte = 8 / bits;
    // The leftmost pixel sits in the highest bits. With 2 bits and x = 5, perByte is 4, the byte
    // is row[1] and the shift is 8 - 2 * 2 = 4, which picks bits 5 and 4.
    const int32_t shift = 8 - bits * (x % perByte + 1);
    return uint32_t(row[x / perByte] >> shift) & ((1u << bits) - 1);
}

// The player's pixels keep blue, green, red, alpha from the lowest byte up.
void fromPlayerPixel(uint32_t pixel, uint8_t* rgba)
{
    rgba[0] = uint8_t(pixel >> 16);
    rgba[1] = uint8_t(pixel >> 8);
    rgba[2] = uint8_t(pixel);
    rgba[3] = uint8_t(pixel >> 24);
}

// Dithers a copy, so the caller's row stays as it was.
void dither(const uint8_t* rgba, int32_t x, int32_t y, uint8_t* out)
{
    uint32_t pixel = 0;
    std::memcpy(&pixel, rgba, 4);
    addOrderedDither(&pixel, x, y, 1);
    std::memcpy(out, &pixel, 4);
}

} // namespace

std::unique_ptr<PixelRowConverter> PixelRowConverter::make(int32_t row, uint8_t* base, int64_t rowBytes,
                                                           const uint32_t* palette)
{
    if (row < 0 || row >= TextureFormatTable::kNone)
        return nullptr;
    // readPixel indexes the palette without testing it, so a palette row is refused here when
    // there is none.
    if (row <= Row::kPalette8 && palette == nullptr)
        return nullptr;
    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<PixelRowConverter>(new PixelRowConverter(row, base, rowBytes, palette));
}

PixelRowConverter::PixelRowConverter(int32_t row, uint8_t* base, int64_t rowBytes, const uint32_t* palette)
    : m_row(row), m_base(base), m_rowBytes(rowBytes), m_palette(palette)
{
}

// Relies on the table listing the palette rows before the others.
bool PixelRowConverter::canWrite() const { return m_row > Row::kPalette8; }

void PixelRowConverter::readRgbaRow(int32_t x, int32_t y, uint8_t* rgba, int32_t count) const
{
    const uint8_t* row = rowStart(y);
    for (int32_t i = 0; i < count; ++i)
        readPixel(row, x + i, rgba + 4 * i);
}

void PixelRowConverter::writeRgbaRow(int32_t x, int32_t y, const uint8_t* rgba, int32_t count)
{
    if (!canWrite())
        return;
    uint8_t* row = rowStart(y);
    for (int32_t i = 0; i < count; ++i)
        writePixel(row, x + i, y, rgba + 4 * i);
}

void PixelRowConverter::readPixel(const uint8_t* row, int32_t x, uint8_t* rgba) const
{
    switch (m_row) {
    case Row::kPalette1:
    case Row::kPalette2:
    case Row::kPalette4:
    case Row::kPalette8:
        fromPlayerPixel(m_palette[paletteIndex(row, x, paletteBits(m_row))], rgba);
        return;
    case Row::kRgba4444: {
        const uint32_t v = load16(row + 2 * x);
        // Red is in the top four bits. Multiplying by 17 spreads 0 to 15 over 0 to 255: 8 becomes
        // 136 and 15 becomes 255.
        for (int32_t c = 0; c < 4; ++c)
            rgba[c] = uint8_t((v >> (12 - 4 * c) & 0xf) * 17);
        return;
    }
    case Row::kRgba5551:
    case Row::kRgba5551Other:
    case Row::kRgb555: {
        const uint32_t v = load16(row + 2 * x);
        rgba[0] = widen5(v >> 10 & 0x1f);
        rgba[1] = widen5(v >> 5 & 0x1f);
        rgba[2] = widen5(v & 0x1f);
        rgba[3] = m_row == Row::kRgb555 || (v & 0x8000) ? 255 : 0;
        return;
    }
    case Row::kRgb565: {
        const uint32_t v = load16(row + 2 * x);
        rgba[0] = widen5(v >> 11 & 0x1f);
        rgba[1] = widen6(v >> 5 & 0x3f);
        rgba[2] = widen5(v & 0x1f);
        rgba[3] = 255;
        return;
    }
    case Row::kRgb888:
        std::memcpy(rgba, row + 3 * x, 3);
        rgba[3] = 255;
        return;
    case Row::kBgrx8888:
    case Row::kBgra8888:
    case Row::kBgra8888Other: {
        const uint8_t* pixel = row + 4 * x;
        rgba[0] = pixel[2];
        rgba[1] = pixel[1];
        rgba[2] = pixel[0];
        rgba[3] = m_row == Row::kBgrx8888 ? 255 : pixel[3];
        return;
    }
    case Row::kRgbx8888:
        std::memcpy(rgba, row + 4 * x, 3);
        rgba[3] = 255;
        return;
    case Row::kAlpha8:
        // The single value goes to all four channels; writePixel takes it back from red.
        std::memset(rgba, row[x], 4);
        return;
    default:
        std::memcpy(rgba, row + 4 * x, 4);
        return;
    }
}

void PixelRowConverter::writePixel(uint8_t* row, int32_t x, int32_t y, const uint8_t* rgba) const
{
    switch (m_row) {
    case Row::kRgba4444: {
        uint8_t dithered[4];
        // Dithering comes before the cut to four bits, while the low bits still exist.
        dither(rgba, x, y, dithered);
        uint32_t v = 0;
        for (int32_t c = 0; c < 4; ++c)
            v |= uint32_t(dithered[c] >> 4) << (12 - 4 * c);
        store16(row + 2 * x, uint16_t(v));
        return;
    }
    case Row::kRgba5551:
    case Row::kRgba5551Other:
    case Row::kRgb555: {
        uint32_t v = uint32_t(rgba[0] >> 3) << 10 | uint32_t(rgba[1] >> 3) << 5 | uint32_t(rgba[2] >> 3);
        // Alpha of 128 or more sets the bit, 127 or less leaves it clear.
        if (m_row != Row::kRgb555 && (rgba[3] & 0x80))
            v |= 0x8000;
        store16(row + 2 * x, uint16_t(v));
        return;
    }
    case Row::kRgb565:
        store16(row + 2 * x, uint16_t(uint32_t(rgba[0] >> 3) << 11 | uint32_t(rgba[1] >> 2) << 5 | uint32_t(rgba[2] >> 3)));
        return;
    case Row::kRgb888:
        std::memcpy(row + 3 * x, rgba, 3);
        return;
    case Row::kBgrx8888:
    case Row::kBgra8888:
    case Row::kBgra8888Other: {
        uint8_t* pixel = row + 4 * x;
        pixel[0] = rgba[2];
        pixel[1] = rgba[1];
        pixel[2] = rgba[0];
        // The unused fourth byte keeps what the buffer held.
        if (m_row != Row::kBgrx8888)
            pixel[3] = rgba[3];
        return;
    }
    case Row::kRgbx8888:
        std::memcpy(row + 4 * x, rgba, 3);
        return;
    case Row::kAlpha8:
        row[x] = rgba[0];
        return;
    default:
        std::memcpy(row + 4 * x, rgba, 4);
        return;
    }
}

} // namespace coreplayer
