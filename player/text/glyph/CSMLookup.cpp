/*
 * Leads from a font to the cutoff rows of one glyph. findCSMFontRecord reads the name from the tag
 * data and settles on a record; lookupCSMRows then brackets the size in that record, with the
 * built-in record and the other colour class as fallbacks. The results point into the tables, so
 * these must outlive them.
 */
#include "player/text/glyph/CSMLookup.h"

namespace coreplayer {

namespace {

constexpr size_t kBytesBeforeName = 2;

int32_t styleOf(const CSMFontSource& font)
{
    if (font.bold && font.italic)
        return CSMFontRecord::kBoldItalic;
    if (font.italic)
        return CSMFontRecord::kItalic;
    return font.bold ? CSMFontRecord::kBold : CSMFontRecord::kRegular;
}

std::string_view familyFallbackName(int32_t familyClass)
{
    switch (familyClass) {
    case 2:
        return "Arial Black";
    case 1:
        return "Arial";
    case 0:
        return "Courier New";
    default:
        return "default";
    }
}

// A custom bold-italic record, which find() returns for any styled request, wins over a built-in
// record of the exact style.
const CSMFontRecord* findInTables(std::string_view name, int32_t style, const CSMTable* custom,
                                  const CSMTable& builtin)
{
    if (custom) {
        if (const CSMFontRecord* record = custom->find(name, style))
            return record;
    }
    return builtin.find(name, style);
}

// Rows of one colour class, or of the built-in record when the font's own
// rows give none.
CSMRows bracketClass(const CSMFontRecord& record, const CSMFontRecord* builtinRecord, bool overrideSet,
                     int32_t colorType, float size)
{
    CSMRows rows;
    if (!overrideSet)
        record.bracket(colorType, size, rows.lower, rows.upper);
    if (!rows.lower && !rows.upper && builtinRecord)
        builtinRecord->bracket(colorType, size, rows.lower, rows.upper);
    return rows;
}

} // namespace

int32_t textColorClass(uint32_t argb)
{
    const uint32_t red = argb >> 16 & 0xFF;
    const uint32_t green = argb >> 8 & 0xFF;
    const uint32_t blue = argb & 0xFF;
    // The weights add up to 100, so grey 200 gives exactly 20000 and is dark, while 201 is light.
    // Alpha plays no part.
    return red * 30 + green * 59 + blue * 11 > 20000 ? CSMEntry::kLight : CSMEntry::kDark;
}

CSMFontRecordSearch findCSMFontRecord(const CSMFontSource& font, const CSMTable* custom, const CSMTable& builtin)
{
    if (font.engineFont)
        return {builtin.find("Arial", CSMFontRecord::kRegular), false};
    if (!font.tagData || font.tagLength <= kBytesBeforeName)
        return {nullptr, true};
    // One length byte precedes the name: a 5 byte name needs at least 8 bytes of tag data.
    const size_t length = font.tagData[kBytesBeforeName];
    if (font.tagLength < kBytesBeforeName + 1 + length)
        return {nullptr, true};
    const std::string_view name(reinterpret_cast<const char*>(font.tagData + kBytesBeforeName + 1), length);
    const int32_t style = styleOf(font);
    const CSMFontRecord* record = findInTables(name, style, custom, builtin);
    if (!record)
        record = findInTables(name, CSMFontRecord::kRegular, custom, builtin);
    // Still null if the built-in table has not been filled, so callers have to check the record.
    if (!record)
        record = builtin.find(familyFallbackName(font.familyClass), CSMFontRecord::kRegular);
    return {record, false};
}

CSMRows lookupCSMRows(const CSMFontRecord& record, const CSMTable& builtin, bool overrideSet, int32_t colorType,
                      float size)
{
    const CSMFontRecord* builtinRecord = builtin.find(record.name(), record.style());
    CSMRows rows = bracketClass(record, builtinRecord, overrideSet, colorType, size);
    // The other class is tried only when neither record has a row of the wanted one, since a
    // single row is enough to interpolate from.
    if (!rows.lower && !rows.upper)
        rows = bracketClass(record, builtinRecord, overrideSet, 1 - colorType, size);
    if (!rows.lower && !rows.upper)
        rows.lower = &CSMEntry::kFallback;
    return rows;
}

} // namespace coreplayer
