#pragma once

#include <cstdint>

namespace fontengine {

class FontTableReader;

constexpr uint32_t openTypeTag(const char (&t)[5])
{
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 |
           uint8_t(t[3]);
}

constexpr uint32_t kGsubTag = openTypeTag("GSUB");
constexpr uint32_t kGposTag = openTypeTag("GPOS");
constexpr uint32_t kNotCovered = 0xFFFF;

enum GdefClass : uint32_t { kGdefBase = 1, kGdefLigature = 2, kGdefMark = 3, kGdefComponent = 4 };

// A glyph's index in a coverage table, or kNotCovered.
uint32_t coverageIndex(FontTableReader* table, int32_t* error, int64_t offset, uint32_t glyph);
// A glyph's class in a class definition table; 0 when it has none.
uint32_t glyphClass(FontTableReader* table, int32_t* error, int64_t offset, uint32_t glyph);

// The glyph classes of 'GDEF', with the first range of a format 2
// GlyphClassDef answered without a search.
class GdefClasses {
public:
    GdefClasses(FontTableReader* gdef, int32_t* error);
    bool present() const { return m_gdef != nullptr; }
    uint32_t classOf(int32_t* error, uint32_t glyph) const;
    FontTableReader* table() const { return m_gdef; }

private:
    FontTableReader* m_gdef;
    bool m_summary = false;
    uint32_t m_first = 0, m_last = 0, m_class = 0;
};

// The offset of the script's table in the ScriptList at scriptList, with the
// last 'DFLT' record in its place when allowed; 0 when none.
int64_t findScript(FontTableReader* table, int32_t* error, int64_t scriptList, uint32_t script, bool allowDefault);

} // namespace fontengine
