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
class SObject;
struct REdge;

// A clipping layer or a mask on the way from the node to the root draws
// into coverage, which glyph images cannot give.
bool chainMasksOrClips(const SObject& node);

// Takes the run out of the context; nothing is added for an empty run.
void addGlyphRunFill(SGlyphfieldRenderer& run, REdge*& edges, RColor*& fills, RasterContext* context,
                     int32_t antialiasFactor, DisplayList* list, CorePlayer& player);

} // namespace coreplayer
