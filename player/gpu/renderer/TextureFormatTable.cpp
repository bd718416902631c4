/*
 * Builds the per-renderer format rows from a constant table and adapts them to the driver in three
 * ordered steps: 16-bit upload rows, BGRA formats, then flags copied from upload rows. Lookups
 * index the result directly, so the row order must match the Row enum.
 */
#include "player/gpu/renderer/TextureFormatTable.h"

#include <GLES2/gl2.h>

#include <cstddef>

namespace coreplayer {

namespace {

constexpr uint32_t kFlag = 0x100;

constexpr std::array<TextureFormat, TextureFormatTable::kRows> kInitialRows = {{
    {GL_RGBA, 0, 0, 11, 1 | kFlag},
    {GL_RGBA, 0, 0, 11, 2 | kFlag},
    {GL_RGBA, 0, 0, 11, 4 | kFlag},
    {GL_RGBA, 0, 0, 11, 8 | kFlag},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 4, 16},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 5, 16},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 6, 16},
    {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 8, 16},
    {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 8, 16},
    {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 9, 24},
    {GL_RGB, GL_RGBA, GL_UNSIGNED_BYTE, 10, 32 | kFlag},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 11, 32 | kFlag},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 12, 32 | kFlag},
    {GL_RGB, GL_RGBA, GL_UNSIGNED_BYTE, 13, 32},
    {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 14, 8},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 15, 32},
    {0, 0, 0, 16, 0},
}};

} // namespace

TextureFormatTable::TextureFormatTable() : m_rows(kInitialRows) {}

// Starts from the constant table again, so a second call with other settings inherits nothing from
// the first.
void TextureFormatTable::initialize(bool sixteenBitTextures, bool bgraTextures)
{
    m_rows = kInitialRows;
    if (sixteenBitTextures) {
        for (int32_t index : {kPalette1, kPalette2, kPalette4, kPalette8, kBgra8888, kBgra8888Other})
            m_rows[std::size_t(index)].uploadRow = kRgba4444;
    }
    if (bgraTextures) {
        for (TextureFormat& entry : m_rows) {
            // Matches rows 10, 11 and 12; the palette rows are flagged too, but their type is 0.
            if (entry.type == GL_UNSIGNED_BYTE && entry.flag() && entry.format == GL_RGBA) {
                entry.internalFormat = kBgraExt;
                entry.format = kBgraExt;
                entry.bitsAndFlag &= ~kFlag;
            }
        }
    }
    // Has to run last, once flags and upload rows are settled. Under sixteenBitTextures row 11
    // uploads as row 4, which is unflagged, so its 0x120 becomes 0x20; the bit count stays.
    for (std::size_t index = 0; index < m_rows.size(); ++index) {
        TextureFormat& entry = m_rows[index];
        if (entry.uploadRow != index)
            entry.bitsAndFlag = (entry.bitsAndFlag & ~kFlag) | (m_rows[entry.uploadRow].bitsAndFlag & kFlag);
    }
}

const TextureFormat& TextureFormatTable::row(int32_t index) const
{
    if (index < 0 || index >= kRows)
        return m_rows[kNone];
    return m_rows[std::size_t(index)];
}

} // namespace coreplayer
