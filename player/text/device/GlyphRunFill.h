#pragma once

// The glyphs a run context recorded, as one grey glyph-run fill above the
// other fills of a drawing, over the whole device pixels they cover.

#include <cstdint>

namespace coreplayer {

class CorePlayer;
class DisplayList;
class RColor;
class RasterContext;
class SGlyphfieldRenderer;
struct REdge;

// Takes the run out of the context; nothing is added for an empty run.
void addGlyphRunFill(SGlyphfieldRenderer& run, REdge*& edges, RColor*& fills, RasterContext* context,
                     int32_t antialiasFactor, DisplayList* list, CorePlayer& player);

} // namespace coreplayer
