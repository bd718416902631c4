#pragma once

// Paints a glyph run row by row: the glyphs that touch the current row,
// found again only when the row leaves the stretch in which no glyph starts
// or ends its visit, composited over spans of that row. Each painting
// thread (each band) has its own painter over the shared list.

#include <cstdint>
#include <vector>

#include "player/render/bitmap/WidePixel.h"
#include "player/render/raster/GlyphRunList.h"

namespace coreplayer {

class GlyphRowPainter {
public:
    static constexpr int32_t kNoRow = 0x7fff;
    static constexpr int32_t kRightmostSpan = 32766;

    explicit GlyphRowPainter(GlyphRunList& list);

    void selectRow(int32_t row);
    // Over span[0 .. x1 - x0) of the row, which holds what lies below.
    void compositeGrey(int32_t row, int32_t x0, int32_t x1, WidePixel* span);
    void compositeLcd(int32_t row, int32_t x0, int32_t x1, WidePixel* span);

    int32_t visibleCount() const { return int32_t(m_visible.size()); }
    int32_t windowStart() const { return m_windowStart; }
    int32_t windowEnd() const { return m_windowEnd; }
    // How often the visible glyphs were gathered.
    int32_t rebuilds() const { return m_rebuilds; }

private:
    struct Visible {
        int32_t key;
        GlyphEntry* entry;
        GlyphRunImage image;
    };
    // One glyph's share of a span.
    struct Piece {
        const GlyphEntry* entry;
        const GlyphRunImage* image;
        int32_t column;
        int32_t offset;
        int32_t count;
    };
    template <typename Composite>
    void forEachPiece(int32_t row, int32_t x0, int32_t x1, Composite composite);
    void gatherVisible(int32_t row);

    GlyphRunList& m_list;
    std::vector<Visible> m_visible;
    int32_t m_row = kNoRow;
    int32_t m_windowStart = -kNoRow;
    int32_t m_windowEnd = -kNoRow;
    int32_t m_cursor = 0;
    int32_t m_visibleCursor = 0;
    int32_t m_previousX0 = 0;
    int32_t m_rebuilds = 0;
};

} // namespace coreplayer
