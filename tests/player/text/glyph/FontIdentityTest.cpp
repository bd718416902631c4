// Font identities: the glyph-data hash against its reference table, and the
// glyph shapes of a font found through its offsets, which may be cut short.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/text/glyph/FontIdentity.h"

namespace coreplayer::test {
namespace {

uint32_t hashOf(const std::string& bytes)
{
    return glyphDataHash(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(FontIdentityTest, HashMatchesTheReferenceTable)
{
    // From make_glyph_hash_vectors.py beside this file.
    const std::pair<std::string, uint32_t> cases[] = {
        {"", 0x00000000},
        {"\x61", 0x4866210B},
        {"\xff", 0xA5D9F42E},
        {"\x61\x62", 0x8D55535E},
        {std::string("\x80\xff\x01", 3), 0x6FBD6D21},
        {"\x61\x62\x63\x64", 0x1CB7712C},
        {"glyph shapes", 0x03F95EFC},
    };
    for (const auto& [bytes, hash] : cases)
        EXPECT_EQ(hashOf(bytes), hash) << bytes.size();
    std::string counting;
    for (int32_t i = 0; i < 256; ++i)
        counting.push_back(char(i));
    counting += "\xf0\xf1\xf2";
    EXPECT_EQ(hashOf(counting), 0xD45E9BDEu);
}

// Offsets of two glyphs, the code-table offset, the shapes, the code table.
std::vector<uint8_t> fontTables(bool wide, const std::string& shapes)
{
    const size_t width = wide ? 4 : 2;
    const size_t codeTable = 3 * width + shapes.size();
    std::vector<uint8_t> data;
    auto put = [&](size_t value) {
        for (size_t i = 0; i < width; ++i)
            data.push_back(uint8_t(value >> (8 * i)));
    };
    put(3 * width);
    put(3 * width + shapes.size() / 2);
    put(codeTable);
    data.insert(data.end(), shapes.begin(), shapes.end());
    data.push_back('A');
    data.push_back('B');
    return data;
}

TEST(FontIdentityTest, ShapesBetweenTheOffsetsAndTheCodeTable)
{
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide);
        const std::vector<uint8_t> data = fontTables(wide, "shape one two");
        const FontIdentityResult result = shapeFontIdentity(data.data(), data.size(), 2, wide);
        EXPECT_FALSE(result.unreadable);
        EXPECT_EQ(result.identity, hashOf("shape one two"));
        // The same shapes under other offsets and another code table: the same font.
        std::vector<uint8_t> other = fontTables(wide, "shape one two");
        other[0] ^= 1;
        other.back() = 'Z';
        EXPECT_EQ(shapeFontIdentity(other.data(), other.size(), 2, wide).identity, result.identity);
        // Cut before the code-table offset, or the code table beyond the data.
        for (const size_t cut : {size_t(0), 2 * (wide ? size_t(4) : size_t(2)), size_t(10)}) {
            const FontIdentityResult cutShort = shapeFontIdentity(data.data(), cut, 2, wide);
            EXPECT_TRUE(cutShort.unreadable) << cut;
            EXPECT_EQ(cutShort.identity, 0u);
        }
    }
}

} // namespace
} // namespace coreplayer::test
