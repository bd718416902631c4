/*
 * Answers glyph and script questions by reading font table bytes as they are asked. coverageIndex
 * and glyphClass each read a format word first, then index an array directly or search sorted
 * records, sharing findRange for their range formats. A failed read or unknown format is latched
 * in the caller's error and gives the same answer as an absent glyph, so callers tell the two
 * apart by checking the error. GdefClasses keeps one class range from construction, and classOf
 * goes back to the table for glyphs outside it.
 */
#include "player/text/fontengine/layout/opentype/OpenTypeTables.h"

#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/FontTableReader.h"

namespace fontengine {

namespace {

constexpr ErrorOrigin kOrigin{ErrorModule::kLayoutLookups, 0};
constexpr uint32_t kDefaultScript = openTypeTag("DFLT");

// The index of the record whose [start, end] holds the glyph in a table of
// count records of `size` bytes at `records`, or -1.
int64_t findRange(FontTableReader* table, int32_t* error, int64_t records, uint32_t count, uint32_t size,
                  uint32_t glyph)
{
    // The halving relies on records sorted by start that do not overlap. A count of 0 makes hi -1,
    // so nothing is read.
    int64_t lo = 0, hi = int64_t(count) - 1;
    while (lo <= hi && !hasError(error)) {
        int64_t mid = (lo + hi) / 2;
        int64_t at = records + mid * size;
        if (glyph < table->readU16(error, at))
            hi = mid - 1;
        else if (glyph > table->readU16(error, at + 2))
            lo = mid + 1;
        else
            return at;
    }
    return -1;
}

} // namespace

uint32_t coverageIndex(FontTableReader* table, int32_t* error, int64_t offset, uint32_t glyph)
{
    uint32_t format = table->readU16(error, offset);
    uint32_t count = table->readU16(error, offset + 2);
    if (hasError(error))
        return kNotCovered;
    if (format == 1) {
        // The position in the sorted glyph array is itself the coverage index: in 5, 9, 12, glyph
        // 9 is met at mid 1 and answers 1.
        int64_t lo = 0, hi = int64_t(count) - 1;
        while (lo <= hi && !hasError(error)) {
            int64_t mid = (lo + hi) / 2;
            uint32_t value = table->readU16(error, offset + 4 + 2 * mid);
            if (glyph < value)
                hi = mid - 1;
            else if (glyph > value)
                lo = mid + 1;
            else
                return uint32_t(mid);
        }
        return kNotCovered;
    }
    if (format == 2) {
        int64_t at = findRange(table, error, offset + 4, count, 6, glyph);
        if (at < 0)
            return kNotCovered;
        // A range record is start, end and the index of its start. For glyphs 20 to 30 with index
        // 7, glyph 23 gives 7 + 23 - 20 = 10.
        return table->readU16(error, at + 4) + glyph - table->readU16(error, at);
    }
    raiseError(error, kOrigin, ErrorKind::kUnsupportedFormat);
    return kNotCovered;
}

uint32_t glyphClass(FontTableReader* table, int32_t* error, int64_t offset, uint32_t glyph)
{
    uint32_t format = table->readU16(error, offset);
    if (hasError(error))
        return 0;
    if (format == 1) {
        uint32_t start = table->readU16(error, offset + 2);
        uint32_t count = table->readU16(error, offset + 4);
        // The start is compared first because the unsigned subtraction would wrap for a lower
        // glyph. Start 10 and count 5 cover glyphs 10 to 14.
        return glyph >= start && glyph - start < count ? table->readU16(error, offset + 6 + 2 * (glyph - start)) : 0;
    }
    if (format == 2) {
        int64_t at = findRange(table, error, offset + 4, table->readU16(error, offset + 2), 6, glyph);
        return at < 0 ? 0 : table->readU16(error, at + 4);
    }
    raiseError(error, kOrigin, ErrorKind::kUnsupportedFormat);
    return 0;
}

GdefClasses::GdefClasses(FontTableReader* gdef, int32_t* error) : m_gdef(gdef)
{
    if (!gdef)
        return;
    uint32_t classDef = gdef->readU16(error, 4);
    // An offset of 0 means there is no class definition; testing it first keeps the header of the
    // table from being read as one.
    if (classDef != 0 && gdef->readU16(error, classDef) == 2 && gdef->readU16(error, classDef + 2) > 0) {
        m_summary = true;
        m_first = gdef->readU16(error, classDef + 4);
        m_last = gdef->readU16(error, classDef + 6);
        m_class = gdef->readU16(error, classDef + 8);
    }
}

uint32_t GdefClasses::classOf(int32_t* error, uint32_t glyph) const
{
    if (!m_gdef)
        return 0;
    // The kept range is only the first, so a glyph outside it may still have a class and takes the
    // full lookup.
    if (m_summary && glyph >= m_first && glyph <= m_last)
        return m_class;
    uint32_t classDef = m_gdef->readU16(error, 4);
    return classDef ? glyphClass(m_gdef, error, classDef, glyph) : 0;
}

int64_t findScript(FontTableReader* table, int32_t* error, int64_t scriptList, uint32_t script, bool allowDefault)
{
    uint32_t count = table->readU16(error, scriptList);
    int64_t fallback = 0;
    for (uint32_t i = 0; i < count && !hasError(error); ++i) {
        int64_t record = scriptList + 2 + 6 * int64_t(i);
        uint32_t tag = table->readU32(error, record);
        // An exact tag ends the scan even after a default was noted. Script offsets count from the
        // ScriptList, hence the addition.
        if (tag == script)
            return scriptList + table->readU16(error, record + 4);
        if (allowDefault && tag == kDefaultScript)
            fallback = scriptList + table->readU16(error, record + 4);
    }
    return fallback;
}

} // namespace fontengine
