/*
 * Walks the engine's flat word array once, one command per call to next: a command word, then one
 * or two x, y pairs. The cursor and the last point carry over between calls, so the edges join up.
 */
#include "player/text/glyph/OutlineEdgeReader.h"

#include "player/text/fontengine/scaler/GlyphOutline.h"

namespace coreplayer {

namespace {

enum EngineCommand : int32_t { kMoveTo = 1, kLineTo = 2, kQuadTo = 3 };

} // namespace

OutlineEdgeReader::OutlineEdgeReader(const fontengine::GlyphOutline& outline)
    : m_cursor(outline.words), m_end(outline.words ? outline.words + outline.wordCount : nullptr)
{
}

SPOINT OutlineEdgeReader::pointAt(const int32_t* xy, const MATRIX* matrix) const
{
    // One pixel, 65536, becomes (256 * 20 + 128) >> 8 = 20 twips.
    const SPOINT twips{toTwips(xy[0]), toTwips(xy[1])};
    if (!matrix)
        return twips;
    SPOINT out;
    MATRIX::transformPoint(*matrix, twips, out);
    return out;
}

int32_t OutlineEdgeReader::next(const MATRIX* matrix, CURVE& out)
{
    if (!m_cursor || m_cursor >= m_end)
        return kEnd;
    const int32_t command = *m_cursor;
    const int32_t points = command == kQuadTo ? 2 : 1;
    // The cursor stays on a command that is unknown or cut short, so later calls return kEnd
    // again.
    if ((command != kMoveTo && command != kLineTo && command != kQuadTo) || m_end - m_cursor - 1 < points * 2)
        return kEnd;
    const int32_t* xy = m_cursor + 1;
    m_cursor = xy + points * 2;
    if (command == kMoveTo) {
        // Kept already transformed, so one outline needs the same matrix throughout.
        m_last = pointAt(xy, matrix);
        return kMove;
    }
    if (command == kLineTo) {
        const SPOINT to = pointAt(xy, matrix);
        CURVE::setLine(out, m_last, to);
        m_last = to;
        return kEdge;
    }
    const SPOINT to = pointAt(xy + 2, matrix);
    CURVE::set(out, m_last, pointAt(xy, matrix), to);
    m_last = to;
    return kEdge;
}

} // namespace coreplayer
