/*
 * Looks up baseline coordinates in an OpenType BASE table and fills one row of baselines for each
 * of two axes. baseCoord follows the table's offsets from axis to tag list, script, values and
 * coordinate; build asks it for the default script and derives what the font does not give from
 * ascender, descender and em size.
 */
#include "player/text/fontengine/font/BaselineTable.h"

#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/FontTableReader.h"

namespace fontengine {
namespace {

constexpr ErrorOrigin kOrigin{ErrorModule::kBaseline, 0};
constexpr uint32_t kDefaultScript = makeTag('D', 'F', 'L', 'T');

// The position is the result that counts: baseCoord uses it to pick the coordinate offset, which
// stands in the same order as the tags. A missing tag gives -1.
int64_t tagIndex(int32_t* error, FontTableReader* base, int64_t tagList, uint32_t baselineTag)
{
    const uint32_t count = base->readU16(error, tagList);
    for (uint32_t k = 0; k < count && !hasError(error); ++k) {
        if (base->readU32(error, tagList + 2 + 4 * int64_t(k)) == baselineTag)
            return k;
    }
    return -1;
}

// The default script takes the first record; another script its own, else
// the last record tagged 'DFLT'.
int64_t scriptTable(int32_t* error, FontTableReader* base, int64_t scriptList, uint32_t script)
{
    const uint32_t count = base->readU16(error, scriptList);
    int64_t fallback = 0;
    for (uint32_t i = 0; i < count && !hasError(error); ++i) {
        const int64_t record = scriptList + 2 + 6 * int64_t(i);
        const uint32_t tag = base->readU32(error, record);
        const int64_t offset = base->readU16(error, record + 4);
        // A matching record with offset zero ends the search with 0, meaning no table, and 'DFLT'
        // is not tried in its place.
        if (script == kDefaultScript || tag == script)
            return offset ? scriptList + offset : 0;
        if (tag == kDefaultScript)
            fallback = offset ? scriptList + offset : 0;
    }
    return fallback;
}

} // namespace

bool BaselineTable::baseCoord(int32_t* error, FontTableReader* base, uint32_t script, uint32_t baselineTag,
                              int32_t axis, int32_t& value)
{
    value = 0;
    if (!base) {
        raiseError(error, kOrigin, ErrorKind::kInvalidArgument);
        return false;
    }
    if (base->readU16(error, 0) != 1) {
        raiseError(error, kOrigin, ErrorKind::kMalformed);
        return false;
    }
    // Offsets count from the table that holds them: the axis from the start, both lists from the
    // axis, the values from the script. Zero means absent and returns false without raising an
    // error.
    const int64_t axisOffset = base->readU16(error, axis == 0 ? 4 : 6);
    if (axisOffset == 0 || hasError(error))
        return false;
    const int64_t tagListOffset = base->readU16(error, axisOffset);
    if (tagListOffset == 0)
        return false;
    const int64_t k = tagIndex(error, base, axisOffset + tagListOffset, baselineTag);
    const int64_t scriptListOffset = base->readU16(error, axisOffset + 2);
    if (k < 0 || scriptListOffset == 0 || hasError(error))
        return false;
    const int64_t scriptAt = scriptTable(error, base, axisOffset + scriptListOffset, script);
    if (scriptAt == 0)
        return false;
    const int64_t valuesOffset = base->readU16(error, scriptAt);
    if (valuesOffset == 0 || hasError(error))
        return false;
    const int64_t values = scriptAt + valuesOffset;
    // The 4 skips the default index and the count, so k = 2 reads its offset at values + 8.
    const int64_t coordOffset = base->readU16(error, values + 4 + 2 * k);
    if (coordOffset == 0) {
        raiseError(error, kOrigin, ErrorKind::kMalformed);
        return false;
    }
    const int64_t coord = values + coordOffset;
    const uint32_t format = base->readU16(error, coord);
    if (format < 1 || format > 3) {
        raiseError(error, kOrigin, ErrorKind::kMalformed);
        return true;
    }
    // The three formats share a signed coordinate at byte 2; what formats 2 and 3 add to it is not
    // used.
    value = base->readS16(error, coord + 2);
    return !hasError(error);
}

void BaselineTable::build(int32_t* error, FontTableReader* base, int32_t ascender, int32_t descender,
                          int32_t unitsPerEm)
{
    const auto coord = [&](uint32_t tag, int32_t axis, int32_t& value) {
        // Testing base first lets a font without the table take the fallbacks without baseCoord's
        // invalid-argument error.
        return base && baseCoord(error, base, kDefaultScript, tag, axis, value);
    };
    for (int32_t axis = 0; axis < 2; ++axis) {
        int32_t* row = m_rows[axis];
        int32_t found = 0;
        // Roman comes first because the later rows build on it. With ascender 800, descender -200
        // and no table, axis 0 gets roman 0, ascent 800, descent -200 and centre 300; axis 1 gets
        // 200, 1000, 0 and 500.
        row[kRoman] = coord(makeTag('r', 'o', 'm', 'n'), axis, found) ? found : (axis == 0 ? 0 : -descender);
        row[kAscentLine] = ascender + row[kRoman];
        row[kDescentLine] = row[kRoman] + descender;
        int32_t ideo = 0;
        const bool hasIdeo = coord(makeTag('i', 'd', 'e', 'o'), axis, ideo);
        // An own top coordinate wins; else the top lies one em above the bottom: ideo -120 with
        // 1000 units gives 880 and a centre of 380.
        if (coord(makeTag('i', 'd', 't', 'p'), axis, found))
            row[kIdeographicTop] = found;
        else
            row[kIdeographicTop] = hasIdeo ? unitsPerEm + ideo : row[kAscentLine];
        row[kIdeographicBottom] = hasIdeo ? ideo : row[kDescentLine];
        row[kIdeographicCentre] = (row[kIdeographicBottom] + row[kIdeographicTop]) / 2;
    }
}

} // namespace fontengine
