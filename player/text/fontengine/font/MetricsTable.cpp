/*
 * Reads glyph metrics from the table on demand and keeps only the last long advance in memory, so
 * glyphs past the long records need no read for their advance.
 */
#include "player/text/fontengine/font/MetricsTable.h"

#include "player/text/fontengine/font/FontTableReader.h"

namespace fontengine {

void MetricsTable::build(int32_t* error, FontTableReader* reader, uint32_t numLongMetrics)
{
    m_reader = reader;
    m_numLongMetrics = numLongMetrics;
    // Without long records the shared advance is 0, and the bare side bearings start at byte 0.
    m_lastLongAdvance = numLongMetrics ? reader->readU16(error, 4 * (int64_t(numLongMetrics) - 1)) : 0;
}

void MetricsTable::destroy()
{
    if (m_reader)
        m_reader->destroy();
    m_reader = nullptr;
}

uint32_t MetricsTable::advance(int32_t* error, uint32_t glyph) const
{
    return glyph < m_numLongMetrics ? m_reader->readU16(error, 4 * int64_t(glyph)) : m_lastLongAdvance;
}

int32_t MetricsTable::sideBearing(int32_t* error, uint32_t glyph) const
{
    if (glyph < m_numLongMetrics)
        return m_reader->readS16(error, 4 * int64_t(glyph) + 2);
    // With three long records, glyph 5 reads byte 12 + 2 * 2 = 16.
    return m_reader->readS16(error, 4 * int64_t(m_numLongMetrics) + 2 * int64_t(glyph - m_numLongMetrics));
}

} // namespace fontengine
