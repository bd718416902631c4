#pragma once

// Reads a glyph outline from the font engine as edges in twips: the
// engine's 16.16 pixels become twips, each line gets its midpoint as the
// control point, and a move only sets where the next edge starts.

#include <cstdint>

#include "player/geom/Curve.h"
#include "player/geom/Matrix.h"
#include "player/geom/SPoint.h"

namespace fontengine {
struct GlyphOutline;
} // namespace fontengine

namespace coreplayer {

class OutlineEdgeReader {
public:
    enum Result : int32_t { kEdge = 0, kMove = 1, kEnd = 128 };

    explicit OutlineEdgeReader(const fontengine::GlyphOutline& outline);

    // The next edge through matrix (none: the twips as they are); kEnd once
    // the commands run out or one is not a move, line or quadratic.
    int32_t next(const MATRIX* matrix, CURVE& out);

    // 16.16 pixels to twips, rounded.
    static int32_t toTwips(int32_t v) { return ((v >> 8) * 20 + 128) >> 8; }

private:
    SPOINT pointAt(const int32_t* xy, const MATRIX* matrix) const;

    const int32_t* m_cursor;
    const int32_t* m_end;
    SPOINT m_last{0, 0};
};

} // namespace coreplayer
