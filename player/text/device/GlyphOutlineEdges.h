#pragma once

// The outline of an embedded font's glyph as edges of one colour under the
// non-zero rule, for the software renderer.

#include <cstdint>

#include "player/geom/Matrix.h"
#include "player/geom/SRect.h"

namespace coreplayer {

class CorePlayer;
class DisplayList;
class RColor;
struct REdge;
struct SCharacter;

// Where the glyph's outline starts in the font's data; -1 when its offset
// entry or the offset lies outside, or the offset is negative.
int64_t glyphOutlineOffset(const SCharacter& font, uint32_t glyph);

// The glyph under the matrix pushed onto edges, every piece filled with
// color; with a clip, pieces above or below it are dropped and pieces
// beside it pinned to its side. False when the outline is malformed.
bool buildGlyphOutlineEdges(CorePlayer* player, DisplayList* list, const SCharacter& font, uint32_t glyph,
                            const MATRIX& matrix, RColor* color, const SRECT* clip, REdge** edges);

} // namespace coreplayer
