#pragma once

// The pixel formats a texture is allocated in and uploaded from, one row a
// format code. Each renderer keeps its own copy, adjusted to what the
// driver offers: 16-bit textures to save memory, and BGRA uploads that spare
// the shader the red-blue swap of the player's pixels.

#include <array>
#include <cstdint>

namespace coreplayer {

struct TextureFormat {
    uint32_t internalFormat;
    uint32_t format;
    uint32_t type;
    // The row whose GL format the texture gets.
    uint32_t uploadRow;
    // Bits per pixel in the low byte; in the second, for the palette rows
    // that they need converting, for the others that red and blue are
    // swapped against GL's order.
    uint32_t bitsAndFlag;

    int32_t bits() const { return int32_t(bitsAndFlag & 0xff); }
    bool flag() const { return (bitsAndFlag & 0x100) != 0; }
};

class TextureFormatTable {
public:
    enum Row : int32_t {
        kPalette1 = 0,
        kPalette2 = 1,
        kPalette4 = 2,
        kPalette8 = 3,
        kRgba4444 = 4,
        kRgba5551 = 5,
        kRgba5551Other = 6,
        kRgb555 = 7,
        kRgb565 = 8,
        kRgb888 = 9,
        kBgrx8888 = 10,
        kBgra8888 = 11,
        kBgra8888Other = 12,
        kRgbx8888 = 13,
        kAlpha8 = 14,
        kRgba8888 = 15,
        kNone = 16,
    };
    static constexpr int32_t kRows = 17;
    static constexpr uint32_t kBgraExt = 0x80E1;

    // The table as it stands before any driver is known.
    TextureFormatTable();

    // Rows 0 to 3, 11 and 12 upload as RGBA 4444 under sixteenBitTextures;
    // with bgraTextures the swapped byte rows go to GL as BGRA unswapped;
    // then every row takes the swap flag of the row it uploads as.
    void initialize(bool sixteenBitTextures, bool bgraTextures);

    // Row kNone past the table.
    const TextureFormat& row(int32_t index) const;
    // Whether the shader must swap red and blue of textures of the row.
    bool formatNeedsSwizzle(int32_t index) const { return row(index).flag(); }

private:
    std::array<TextureFormat, kRows> m_rows;
};

} // namespace coreplayer
