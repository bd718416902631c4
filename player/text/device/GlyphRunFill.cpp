/*
 * Turns a recorded glyph run into one more fill on a drawing's list, with a rectangle of edges
 * over the pixels the run covers. addGlyphRunFill expects the other fills to be on the list
 * already, because it ranks the new one above them. chainMasksOrClips is the separate test a
 * caller makes before recording a run.
 */
#include "player/text/device/GlyphRunFill.h"

#include <algorithm>
#include <memory>
#include <new>

#include "player/display/RectangleEdges.h"
#include "player/display/SObject.h"
#include "player/geom/Matrix.h"
#include "player/geom/SRect.h"
#include "player/render/raster/GlyphRunList.h"
#include "player/render/raster/RColor.h"
#include "player/text/glyph/SGlyphfieldRenderer.h"

namespace coreplayer {

namespace {

// Fills order themselves within a node by the low half of their key.
constexpr int32_t kOrderMask = 0xffff;

} // namespace

bool chainMasksOrClips(const SObject& node)
{
    // The walk begins at the node itself, so its own clip depth or mask counts too.
    for (const SObject* at = &node; at; at = at->parent()) {
        if (at->aux().clipDepth != 0 || ((at->flags() & SObject::kIsMask) && at->mask()))
            return true;
    }
    return false;
}

void addGlyphRunFill(SGlyphfieldRenderer& run, REdge*& edges, RColor*& fills, RasterContext* context,
                     int32_t antialiasFactor, DisplayList* list, CorePlayer& player)
{
    SRECT pixels;
    std::unique_ptr<GlyphRunList> glyphs = run.takeRun(pixels);
    if (!glyphs || glyphs->count() == 0 || pixels.isEmpty())
        return;
    auto* fill = new (std::nothrow) RColor;
    if (!fill)
        return;
    // Until this release the unique_ptr owns the glyphs, so the early returns above free them.
    fill->setGlyphRun(glyphs.release(), false);
    int32_t highest = 0;
    for (RColor* other = fills; other; other = other->nextInList())
        highest = std::max(highest, other->depthKey() & kOrderMask);
    // With order values 1, 2 and 3 on the list the new fill gets 4; on an empty list it gets 1.
    fill->setDepthKey(highest + 1);
    fill->setNextInList(fills);
    fills = fill;
    if (context)
        fill->prepare(context);
    // Edges are in antialiased samples: at factor 4, pixels 10 to 20 become 40 to 80. They are
    // device positions already, hence the identity matrix.
    const SRECT area{pixels.xmin * antialiasFactor, pixels.xmax * antialiasFactor, pixels.ymin * antialiasFactor,
                     pixels.ymax * antialiasFactor};
    MATRIX identity;
    MATRIX::setIdentity(identity, &player);
    buildRectangleEdges(area, identity, fill, list, &edges, nullptr, player, nullptr);
}

} // namespace coreplayer
