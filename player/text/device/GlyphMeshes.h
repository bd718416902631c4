#pragma once

// An embedded font's glyph drawn on the GPU as a mesh the renderer
// tessellates once and keeps beside the font, coloured at each draw.

#include <cstdint>

#include "player/geom/Matrix.h"

namespace coreplayer {

class DisplayList;
class GpuDrawing;
struct ColorTransform;
struct SCharacter;

// The glyph under the matrix in the colour (ARGB as the text gives it)
// under the colour transform. False when its outline is malformed; a glyph
// without one draws nothing.
bool drawGlyphMesh(GpuDrawing& gpu, DisplayList* list, const SCharacter& font, uint16_t glyph, const MATRIX& matrix,
                   uint32_t argb, const ColorTransform& colors);

// The same for a DefineFont4 record's glyph, whose outline the font engine
// reads from the record's font data (twips, 20480 to the em, y down).
// Callers hold the glyph renderer's lock, as for any use of the face.
bool drawEngineGlyphMesh(GpuDrawing& gpu, const SCharacter& font, uint32_t glyph, const MATRIX& matrix,
                         uint32_t argb, const ColorTransform& colors);

} // namespace coreplayer
