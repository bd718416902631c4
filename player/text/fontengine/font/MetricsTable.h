#pragma once

#include <cstdint>

namespace fontengine {

class FontTableReader;

// Advances and side bearings of 'hmtx' or 'vmtx': long records for the first
// glyphs, then side bearings alone that share the last long advance.
class MetricsTable {
public:
    // Takes the reader; numLongMetrics comes from 'hhea' or 'vhea'.
    void build(int32_t* error, FontTableReader* reader, uint32_t numLongMetrics);
    void destroy();

    bool exists() const { return m_reader != nullptr; }
    uint32_t advance(int32_t* error, uint32_t glyph) const;
    int32_t sideBearing(int32_t* error, uint32_t glyph) const;
    FontTableReader* reader() const { return m_reader; }

private:
    FontTableReader* m_reader = nullptr;
    uint32_t m_numLongMetrics = 0;
    uint32_t m_lastLongAdvance = 0;
};

} // namespace fontengine
