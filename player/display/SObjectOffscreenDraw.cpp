// A subtree painted into a bitmap rather than onto the stage: the stage's
// own render update runs over it in the bitmap's space, and what that
// leaves on the nodes is put back as the stage had it.

#include <unordered_map>
#include <vector>

#include "player/core/player/CorePlayer.h"
#include "player/display/RenderTransform.h"
#include "player/display/SObject.h"
#include "player/display/SubtreeWalk.h"
#include "player/render/cache/BitmapCacheTarget.h"
#include "player/render/raster/RasterContext.h"

namespace coreplayer {

namespace {

struct KeptNode {
    SObject* node;
    SRECT bounds;
    uint32_t flags;
};

} // namespace

void SObject::drawOffscreen(RasterContext& context, const RenderTransform& transform)
{
    std::vector<KeptNode> kept;
    // The update meets what its clip holds by the nodes' bounds: each gets
    // its bounds in the bitmap's space for the draw.
    std::unordered_map<const SObject*, MATRIX> device;
    walkSubtreeParentsFirst(this, [&](SObject* node) {
        kept.push_back({node, node->m_bounds, node->m_flags});
        MATRIX placed = transform.matrix;
        if (node != this) {
            MATRIX own = node->m_matrix;
            MATRIX parent = device.at(node->m_parent);
            MATRIX::concat(own, parent, placed);
        }
        node->getBounds(placed, node->m_bounds);
        device.emplace(node, placed);
    });
    m_flags |= kVisible;
    // The drawings kept on the nodes are the stage's; the draw builds its own.
    releaseSubtreeRenderData();
    RenderTransform content = transform;
    drawVisible(context, content, nullptr, nullptr);
    updateChildren(context, content, nullptr, nullptr, false);
    if (!m_player->life().aborting)
        context.paintDirtyBits();
    context.resetEdges();
    releaseSubtreeRenderData();
    for (const KeptNode& node : kept) {
        node.node->m_bounds = node.bounds;
        node.node->m_flags = node.flags;
        if (BitmapCacheTarget* cache = node.node->ownBitmapCache())
            cache->setState(BitmapCacheTarget::kForceRedraw, true);
    }
}

} // namespace coreplayer
