#pragma once

#include <cstdint>

namespace fontengine {

class FontTableReader;

// The six baselines of each axis, from 'BASE' where it gives them and from
// the line metrics elsewhere.
class BaselineTable {
public:
    enum Baseline : int32_t {
        kIdeographicTop = 0,
        kIdeographicCentre,
        kIdeographicBottom,
        kRoman,
        kAscentLine,
        kDescentLine,
        kBaselineCount
    };

    // base may be null (no 'BASE' table).
    void build(int32_t* error, FontTableReader* base, int32_t ascender, int32_t descender, int32_t unitsPerEm);

    int32_t value(int32_t axis, int32_t baseline) const { return m_rows[axis][baseline]; }

    // One coordinate of the default script's baseline; false when 'BASE' has
    // none. A coordinate of an unknown format is found with value 0 (kind 7).
    static bool baseCoord(int32_t* error, FontTableReader* base, uint32_t script, uint32_t baselineTag, int32_t axis,
                          int32_t& value);

private:
    int32_t m_rows[2][kBaselineCount] = {};
};

} // namespace fontengine
