// Masks and clip brackets in the render update: which mask applies to a
// node, a mask's subtree bound to a clip colour (software) or drawn into a
// stencil level (GPU), and the walk of a clip layer over the siblings up to
// its clip depth.

#include <new>

#include "player/core/player/CorePlayer.h"
#include "player/display/DevicePixels.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTarget.h"
#include "player/display/RenderTelemetry.h"
#include "player/display/RenderTransform.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/gpu/GpuDrawing.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"

namespace coreplayer {

namespace {

constexpr int32_t kOrderMask = 0xffff;

// Registers a clip colour (its edges registered already, or given) under
// the enclosing one.
bool registerClip(RasterContext& context, REdge* edges, RColor* clip, RColor* enclosing)
{
    // Only the low 16 bits of the depth key stay: 0x30005 becomes 0x0005.
    clip->setDepthKey(clip->depthKey() & kOrderMask);
    return context.addEdges(edges, clip, enclosing, nullptr);
}

// Relies on siblings being linked in rising depth. With depth 5 and siblings at 3, 5 and 8 it
// returns the one at 8, and null when none lies deeper.
SObject* firstSiblingAbove(SObject* node, int32_t depth)
{
    while (node && node->depth() <= depth)
        node = node->nextSibling();
    return node;
}

} // namespace

SObject* SObject::getActiveMask() const
{
    SObject* partner = aux().mask;
    // The mask field links both ways, so a node that is itself the mask finds a partner without
    // kIsMask and gets it back unchecked.
    if (!partner || !(partner->m_flags & kIsMask))
        return partner;
    // A mask that sits inside another mask's subtree does not apply, nor does one that contains
    // this very node.
    for (const SObject* a = partner->m_parent; a; a = a->m_parent) {
        if (a->m_flags & kIsMask)
            return nullptr;
    }
    return hasAncestor(partner) ? nullptr : partner;
}

// Returns the sibling at which the caller goes on, so a caller must not step forward by itself
// after the call. Null ends the walk.
SObject* SObject::updateClipBracket(RasterContext& context, const RenderTransform& parentTransform, RColor* clipColor,
                                    bool cachePass)
{
    if (m_player->seams().debuggerHalted)
        return nullptr;
    RenderTelemetry* telemetry = regionTelemetry();
    const uint64_t startTime = telemetry ? telemetry->clock() : 0;
    const RenderTarget* cache = aux().cacheTarget;
    // A clip layer with a cache surface of its own opens no bracket; the siblings it would clip go
    // back to the caller one by one.
    if (needsBitmapCache() && cache && cache->cacheSurface())
        return m_nextSibling;
    const int32_t clipDepth = aux().clipDepth;
    GpuDrawing* gpu = gpuDrawing();
    RColor* bracketClip = clipColor;
    bool levelPushed = false;
    bool drawn = false;
    if (!cachePass && m_firstChild) {
        // On the software path applyMask replaces bracketClip with the new clip colour. On the GPU
        // path it leaves bracketClip alone and keeps a mask level open, which is popped after the
        // sibling walk.
        applyMask(context, this, bracketClip, &parentTransform);
        levelPushed = gpu != nullptr;
        drawn = true;
    } else if (!cachePass) {
        // There is no shape to clip with, so the following siblings are left to the caller under
        // the enclosing clip.
        if ((gpu && m_kind == SCharacter::kEditText) || m_bounds.isEmpty())
            return m_nextSibling;
        // The layer lies wholly outside the current clip, so what it clips cannot show and is
        // skipped up to its clip depth.
        if (!context.intersectsClip(m_bounds))
            return firstSiblingAbove(m_nextSibling, clipDepth);
        if (gpu) {
            SRECT scissor = kUnlimitedPixels;
            SRECT content;
            content.setEmpty();
            bool known = true;
            // Unites the bounds of the plain siblings in the bracket; nested clip layers are
            // passed over. One sibling with unknown bounds ends the scan and leaves the scissor
            // unlimited.
            for (SObject* s = m_nextSibling; s && s->depth() <= clipDepth && known; s = s->m_nextSibling) {
                SRECT b;
                if (s->aux().clipDepth)
                    continue;
                known = s->deviceBounds(parentTransform, b);
                SRECT::unionWith(content, content, b);
            }
            if (known) {
                SRECT::intersect(scissor, content, m_bounds);
                // Returning here is balanced, because no mask level has been opened yet.
                if (scissor.isEmpty())
                    return firstSiblingAbove(m_nextSibling, clipDepth);
                scissor = devicePixels(scissor, context.factor());
            }
            RenderTransform transform = parentTransform;
            // The level takes only the layer's shape, so the inherited colour transform and blend
            // stack are dropped before its own matrix goes in.
            transform.colorTransform = ColorTransform();
            transform.blendStack.clear();
            transform.prependMatrix(m_matrix);
            gpu->setMaskMode(true, 0, 0);
            gpu->beginMaskLevel(scissor);
            buildObjectDisplay(&context, transform, nullptr, false, false);
            gpu->closeMaskLevel();
            gpu->setMaskMode(false, 0, 0);
            levelPushed = true;
        } else {
            RenderTransform transform = parentTransform;
            transform.concat(m_matrix, &aux().colorTransform);
            buildObjectDisplay(&context, transform, nullptr, false, false);
            // A clip layer that yields no clip area (a text field) clips nothing.
            if (!m_fills || m_fills->kind() != RColor::kClip)
                return m_nextSibling;
        }
        m_flags |= kDrawn;
        drawn = true;
        if (!gpu) {
            // The layer's clip is registered under the enclosing one before bracketClip is
            // switched to it, so nested brackets cut each other down.
            registerClip(context, m_edges, m_fills, clipColor);
            bracketClip = m_fills;
        }
    }
    SObject* sibling = m_nextSibling;
    // An abort stops the walk but still reaches the pop below, which keeps the mask levels paired.
    while (sibling && sibling->depth() <= clipDepth && !m_player->life().aborting) {
        if (sibling->aux().clipDepth) {
            // The nested bracket consumes its own siblings. With this layer clipping to depth 10
            // and a nested one at 4 clipping to 6, a sibling at 5 is drawn by the nested call,
            // which then returns the one at 8.
            sibling = sibling->updateClipBracket(context, parentTransform, bracketClip, cachePass);
            continue;
        }
        m_parent->updateChild(sibling, context, parentTransform, bracketClip, nullptr, cachePass);
        sibling = sibling->m_nextSibling;
    }
    if (gpu && !cachePass && levelPushed)
        gpu->popMaskLevel();
    if (telemetry && drawn)
        reportRegion(*telemetry, ".rend.update.object.clipbracket", context.factor(), startTime);
    return sibling;
}

// With a GPU the mask level is left pushed and the caller has to pop it. In software clipColor is
// an in-out value: the enclosing clip on entry, the mask's clip on return.
void SObject::applyMask(RasterContext& context, SObject* mask, RColor*& clipColor, const RenderTransform* transform)
{
    RenderTransform maskTransform;
    // A clip layer hands in its parent's transform; without one, the transform is worked out from
    // the mask's own place and shifted into the cache's space.
    if (transform)
        maskTransform = *transform;
    else
        maskParentTransform(mask, maskTransform, false, cacheSpaceOffset());
    if (GpuDrawing* gpu = gpuDrawing()) {
        RenderTransform ownTransform;
        if (transform)
            ownTransform = *transform;
        else
            surfaceTransform(this, ownTransform, false, false, false, false);
        SRECT scissor = kUnlimitedPixels;
        SRECT maskBounds, ownBounds;
        // The scissor is narrowed only when both bounds are known; otherwise it stays unlimited,
        // which costs fill but cuts nothing off.
        if (mask->deviceBounds(maskTransform, maskBounds) && deviceBounds(ownTransform, ownBounds)) {
            SRECT::intersect(scissor, maskBounds, ownBounds);
            scissor = devicePixels(scissor, context.factor());
        }
        gpu->setMaskMode(true, 1, 0);
        gpu->beginMaskLevel(scissor);
        mask->drawMaskSubtree(context, maskTransform, nullptr);
        gpu->closeMaskLevel();
        gpu->setMaskMode(false, 0, 0);
        return;
    }
    if (mask->m_fills && !mask->m_fills->context())
        mask->releaseRenderData();
    auto* clip = new (std::nothrow) RColor();
    // Without memory for the clip, clipColor keeps the enclosing clip and the mask has no effect.
    if (!clip)
        return;
    clip->setKind(RColor::kClip);
    clip->prepare(&context);
    // The clip has to be prepared before this call, since the subtree's edges are bound to it and
    // added to the context as they are built.
    mask->drawMaskSubtree(context, maskTransform, clip);
    // The mask's own colours are not drawn while it masks: its clip colour
    // takes their place and goes with its drawing.
    while (mask->m_fills) {
        // The next pointer is read before the delete that would take it away.
        RColor* next = mask->m_fills->nextInList();
        delete mask->m_fills;
        mask->m_fills = next;
    }
    // The mask node owns the clip from here on through its fill list; clipColor only borrows it.
    mask->m_fills = clip;
    // No edges are passed because drawMaskSubtree has added them already. The call needs the
    // enclosing clip, so it comes before clipColor is overwritten.
    registerClip(context, nullptr, clip, clipColor);
    clipColor = clip;
}

// With throughMask false the mask's own matrix is left out. applyMask needs it so, because
// drawMaskSubtree concatenates that matrix itself and it would otherwise count twice.
void SObject::maskParentTransform(const SObject* mask, RenderTransform& out, bool throughMask, SPOINT space) const
{
    surfaceTransform(mask, out, false, false, false, false);
    out.matrix.tx -= space.x;
    out.matrix.ty -= space.y;
    if (throughMask)
        out.concat(mask->m_matrix, &mask->aux().colorTransform);
}

// The transform is taken by value, so each child starts from its parent's result and siblings do
// not add up. A null clipColor, as on the GPU path, builds the drawing without binding any edges.
void SObject::drawMaskSubtree(RasterContext& context, RenderTransform transform, RColor* clipColor)
{
    m_flags |= kDrawn;
    transform.concat(m_matrix, &aux().colorTransform);
    buildObjectDisplay(&context, transform, nullptr, false, true);
    if (clipColor) {
        bindToClip(clipColor);
        context.addEdges(m_edges, nullptr, nullptr, nullptr);
    }
    for (SObject* child = m_firstChild; child; child = child->m_nextSibling)
        child->drawMaskSubtree(context, transform, clipColor);
}

// The edges now outline the clip colour; they no longer name the node's
// fills, so a later build with colours builds them again.
void SObject::bindToClip(RColor* clipColor)
{
    for (REdge* edge = m_edges; edge; edge = edge->next) {
        edge->rule = REdge::kNonZero;
        edge->fill0 = clipColor;
        // An edge with a fill on one side only stays one-sided.
        if (edge->fill1)
            edge->fill1 = clipColor;
    }
    if (m_edges)
        m_flags |= kGeometryOnlyEdges;
}

// False means the bounds are unknown because a node in the subtree draws through a bitmap cache;
// out may then hold a partial union and must not be used.
bool SObject::deviceBounds(const RenderTransform& transform, SRECT& out) const
{
    out.setEmpty();
    if (needsBitmapCache())
        return false;
    MATRIX own = m_matrix;
    MATRIX parent = transform.matrix;
    MATRIX device;
    MATRIX::concat(own, parent, device);
    getBounds(device, out);
    RenderTransform inner = transform;
    inner.matrix = device;
    for (const SObject* child = m_firstChild; child; child = child->m_nextSibling) {
        SRECT childBounds;
        if (!child->deviceBounds(inner, childBounds))
            return false;
        SRECT::unionWith(out, out, childBounds);
    }
    return true;
}

} // namespace coreplayer
