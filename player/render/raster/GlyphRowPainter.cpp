/*
 * Paints the glyphs of a run list onto spans of wide pixels, with grey or sub-pixel coverage. Both
 * composite methods go through forEachPiece, which selects the row, finds the glyphs that meet the
 * span and hands each overlap to the blending code. The glyphs gathered for one row are kept for a
 * window of rows, and a cursor remembers how far along the row the spans have come. Rows in rising
 * order and spans from left to right reuse this state; going back resets it.
 */
#include "player/render/raster/GlyphRowPainter.h"

#include <algorithm>

#include "player/render/raster/GlyphGammaTables.h"

namespace coreplayer {

namespace {

struct Channels {
    int32_t alpha;
    int32_t red;
    int32_t green;
    int32_t blue;
};

Channels channelsOf(uint32_t argb)
{
    return {int32_t(argb >> 24), int32_t(argb >> 16 & 0xff), int32_t(argb >> 8 & 0xff), int32_t(argb & 0xff)};
}

uint16_t clampChannel(int32_t value) { return uint16_t(std::clamp(value, 0, 255)); }

// Coverage over a channel without gamma: the colour laid on by its share.
uint16_t linearBlend(int32_t colour, int32_t alpha, int32_t destination, int32_t coverage)
{
    // The colour must already be multiplied by its alpha. Colour and alpha 128 over 200 at
    // coverage 128: 128 - 100 = 28, 28 * 128 >> 8 = 14, so 214.
    return clampChannel(destination + ((colour - (alpha * destination >> 8)) * coverage >> 8));
}

// Coverage through gamma 1.8; a translucent colour is laid over the
// destination first.
uint16_t gammaBlend(int32_t colour, int32_t alpha, int32_t destination, int32_t coverage)
{
    // Here too the colour is premultiplied, so only the destination is scaled before the two are
    // added.
    const int32_t laid = alpha < 255 ? (colour + ((256 - alpha) * destination >> 8)) & 255 : colour;
    const int32_t source = glyphGammaDecode(uint8_t(laid));
    const int32_t below = glyphGammaDecode(uint8_t(clampChannel(destination)));
    return glyphGammaEncode(uint8_t(clampChannel(below + ((source - below) * coverage >> 8))));
}

void blendGrey(const GlyphEntry& entry, const Channels& c, int32_t coverage, WidePixel& d)
{
    // Gamma blending needs an opaque destination and leaves its alpha alone. On a translucent one
    // the coverage is bent by the curve of the text's luminance class and then laid on linearly,
    // alpha included.
    if (entry.throughGamma() && d.alpha > 254) {
        d.red = gammaBlend(c.red, c.alpha, d.red, coverage);
        d.green = gammaBlend(c.green, c.alpha, d.green, coverage);
        d.blue = gammaBlend(c.blue, c.alpha, d.blue, coverage);
        return;
    }
    if (entry.throughGamma())
        coverage = glyphCoverageCurve(entry.luminanceClass(), uint8_t(coverage));
    d.alpha = clampChannel(d.alpha + (coverage * (c.alpha - (c.alpha * d.alpha >> 8)) >> 8));
    d.red = linearBlend(c.red, c.alpha, d.red, coverage);
    d.green = linearBlend(c.green, c.alpha, d.green, coverage);
    d.blue = linearBlend(c.blue, c.alpha, d.blue, coverage);
}

struct SubpixelCoverage {
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;

    bool any() const { return red | green | blue; }
};

// Each colour channel has its own coverage, so there is no single value for alpha, and the
// destination's alpha stays as it was.
void blendLcd(const GlyphEntry& entry, const Channels& c, const SubpixelCoverage& k, WidePixel& d)
{
    if (entry.throughGamma()) {
        d.red = gammaBlend(c.red, c.alpha, d.red, k.red);
        d.green = gammaBlend(c.green, c.alpha, d.green, k.green);
        d.blue = gammaBlend(c.blue, c.alpha, d.blue, k.blue);
        return;
    }
    d.red = linearBlend(c.red, c.alpha, d.red, k.red);
    d.green = linearBlend(c.green, c.alpha, d.green, k.green);
    d.blue = linearBlend(c.blue, c.alpha, d.blue, k.blue);
}

uint32_t wordAt(const uint8_t* row, int32_t column)
{
    const uint8_t* p = row + size_t(column) * 4;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The three sub-pixel coverages of a covered word; none for a skip word.
struct LcdWord {
    int32_t left = 0;
    int32_t middle = 0;
    int32_t right = 0;
};

LcdWord lcdWord(uint32_t word)
{
    // A nonzero top byte marks a skip word, whose other bytes are not coverage.
    if (word >> 24)
        return {};
    return {int32_t(word >> 16 & 0xff), int32_t(word >> 8 & 0xff), int32_t(word & 0xff)};
}

// A pixel's coverages after the phase shifts them a third or two to the right.
SubpixelCoverage phased(int32_t phase, const LcdWord& previous, const LcdWord& current)
{
    // With phase 1, a lone pixel fully covered in all three thirds gives 0, 255, 255 here and 255,
    // 0, 0 on the pixel after it.
    switch (phase) {
    case 1:
        return {previous.right, current.left, current.middle};
    case 2:
        return {previous.middle, previous.right, current.left};
    default:
        return {current.left, current.middle, current.right};
    }
}

} // namespace

GlyphRowPainter::GlyphRowPainter(GlyphRunList& list) : m_list(list) { m_visible.reserve(8); }

void GlyphRowPainter::selectRow(int32_t row)
{
    if (row == m_row)
        return;
    // The cursor only moves forward past finished glyphs, so an earlier row has to start again
    // from the first key with an empty window.
    if (row < m_row) {
        m_windowStart = m_windowEnd = -kNoRow;
        m_cursor = 0;
    }
    m_row = row;
    if (row >= m_windowStart && row < m_windowEnd)
        return;
    gatherVisible(row);
}

void GlyphRowPainter::gatherVisible(int32_t row)
{
    ++m_rebuilds;
    m_visible.clear();
    m_visibleCursor = 0;
    const std::vector<GlyphRunList::RowKey>& keys = m_list.keys();
    const int32_t count = int32_t(keys.size());
    // Relies on the keys being in order of ymin. Only leading glyphs that have ended are passed;
    // one that ended behind a longer one stays and is rejected later by its height.
    while (m_cursor < count && m_list.entry(keys[size_t(m_cursor)].index).ymax < row)
        ++m_cursor;
    m_windowStart = m_cursor < count ? keys[size_t(m_cursor)].ymin : row;
    m_windowEnd = kNoRow;
    for (int32_t k = m_cursor; k < count; ++k) {
        GlyphEntry& entry = m_list.entry(keys[size_t(k)].index);
        if (entry.ymin > row) {
            // From this row on another glyph joins, so the gathered set holds only for rows before
            // it. If no glyph follows, kNoRow leaves the window open.
            m_windowEnd = entry.ymin;
            break;
        }
        const GlyphRunImage image = m_list.imageFor(entry);
        // The entry is kept by pointer, so the list's entries must stay in place while the set is
        // in use. The key orders by signed xmin first, which must fit 16 bits: xmin -2 gives a
        // negative key and sorts before 0.
        if (!image.empty())
            m_visible.push_back({int32_t(uint32_t(entry.xmin) << 16 | (uint32_t(entry.xmax) & 0xffff)), &entry, image});
    }
    std::sort(m_visible.begin(), m_visible.end(), [](const Visible& a, const Visible& b) { return a.key < b.key; });
}

template <typename Composite>
void GlyphRowPainter::forEachPiece(int32_t row, int32_t x0, int32_t x1, Composite composite)
{
    if (x0 > kRightmostSpan)
        return;
    selectRow(row);
    // The cursor has passed glyphs that end at or before the last span's start; a span further
    // left may still need them.
    if (x0 < m_previousX0)
        m_visibleCursor = 0;
    m_previousX0 = x0;
    const int32_t visible = int32_t(m_visible.size());
    while (m_visibleCursor < visible && m_visible[size_t(m_visibleCursor)].entry->xmax <= x0)
        ++m_visibleCursor;
    for (int32_t v = m_visibleCursor; v < visible; ++v) {
        const Visible& glyph = m_visible[size_t(v)];
        const GlyphEntry& entry = *glyph.entry;
        // Sorted by xmin, the remaining glyphs start at least as far right.
        if (entry.xmin > x1)
            break;
        const int32_t height = glyph.image.height;
        // The cursor stops at the first glyph that reaches the span, so later ones that end before
        // it are still tested here, as are those whose rows are over.
        if (entry.xmax <= x0 || row < entry.ymin || row - entry.ymin >= height)
            continue;
        // Either the offset into the span or the column into the glyph is zero. A glyph at 10, 8
        // wide, against span 12 to 30 gives offset 0, column 2 and 6 pixels; against 5 to 14 it
        // gives offset 5, column 0 and 4 pixels.
        const int32_t offset = std::max(entry.xmin - x0, 0);
        const int32_t column = std::max(x0 - entry.xmin, 0);
        const int32_t n = std::min(int32_t(glyph.image.width) - column, x1 - x0 - offset);
        if (n <= 0)
            continue;
        // Image rows run opposite to device rows: at ymin a glyph 10 high reads its row 9.
        composite(Piece{&entry, &glyph.image, column, offset, n}, height - 1 - (row - entry.ymin));
    }
}

void GlyphRowPainter::compositeGrey(int32_t row, int32_t x0, int32_t x1, WidePixel* span)
{
    forEachPiece(row, x0, x1, [span](const Piece& piece, int32_t glyphRow) {
        const Channels c = channelsOf(piece.entry->color);
        const uint8_t* coverage = piece.image->pixels + size_t(glyphRow) * piece.image->width + size_t(piece.column);
        for (int32_t i = 0; i < piece.count; ++i) {
            // Zero coverage must not be blended, since the trip through the gamma tables can
            // change a dark channel by itself.
            if (coverage[i])
                blendGrey(*piece.entry, c, coverage[i], span[piece.offset + i]);
        }
    });
}

void GlyphRowPainter::compositeLcd(int32_t row, int32_t x0, int32_t x1, WidePixel* span)
{
    const int32_t spanWidth = x1 - x0;
    forEachPiece(row, x0, x1, [span, spanWidth](const Piece& piece, int32_t glyphRow) {
        const GlyphEntry& entry = *piece.entry;
        const Channels c = channelsOf(entry.color);
        const int32_t width = piece.image->width;
        const uint8_t* words = piece.image->pixels + size_t(glyphRow) * size_t(width) * 4;
        // When the span starts inside the glyph, the word to its left supplies the sub-pixels that
        // the phase shifts in, so a glyph split between spans joins up.
        LcdWord previous = piece.column > 0 ? lcdWord(wordAt(words, piece.column - 1)) : LcdWord{};
        int32_t i = 0;
        while (i < piece.count) {
            const uint32_t word = wordAt(words, piece.column + i);
            if (word >> 24) {
                // The top byte counts the further pixels to skip: 4 moves on by five. The step may
                // pass the end of the piece, which just ends the loop.
                i += int32_t(word >> 24) + 1;
                previous = {};
                continue;
            }
            const LcdWord current = lcdWord(word);
            const SubpixelCoverage k = phased(entry.phase, previous, current);
            if (k.any())
                blendLcd(entry, c, k, span[piece.offset + i]);
            previous = current;
            ++i;
        }
        // The glyph's last sub-pixels land on the pixel after it.
        const int32_t after = piece.offset + piece.count;
        // The extra pixel is written only if the glyph's last column was reached and the span
        // still has room, which keeps the write inside the span's buffer.
        if (entry.phase != 0 && piece.column + piece.count == width && after < spanWidth) {
            const SubpixelCoverage k = phased(entry.phase, previous, LcdWord{});
            if (k.any())
                blendLcd(entry, c, k, span[after]);
        }
    });
}

} // namespace coreplayer
