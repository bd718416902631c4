/*
 * Finds the rows around a size in one pass over unsorted rows, handing out pointers that last
 * until the rows change.
 */
#include "player/text/glyph/CSMFontRecord.h"

namespace coreplayer {

void CSMFontRecord::bracket(int32_t colorType, float size, const CSMEntry*& lower, const CSMEntry*& upper) const
{
    // Both pointers must come in null, or their old rows would compete.
    for (const CSMEntry& row : m_rows) {
        if (row.colorType != colorType)
            continue;
        if (row.fontSize <= size) {
            if (!lower || row.fontSize >= lower->fontSize)
                lower = &row;
        } else if (!upper || row.fontSize < upper->fontSize) {
            upper = &row;
        }
    }
}

} // namespace coreplayer
