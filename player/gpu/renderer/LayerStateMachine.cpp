/*
 * Turns requests for clears, clips, masks and stencil-counted fills into bits kept on the current
 * layer, which applyLayerState then sends to GL. A clear request only marks its buffer;
 * performPendingClears acts once that buffer is armed, used and requested, and the clear disarms
 * it until it is armed again. A mask first writes its stencil bit, then has it tested by later
 * draws until it ends. Clips, levels and clears live on the layer, but the mask count, the stencil
 * mode and the building flag belong to the machine and are not reset when a layer is pushed or
 * popped.
 */
#include "player/gpu/renderer/LayerStateMachine.h"

#include <GLES2/gl2.h>

#include "player/gpu/renderer/LayerStateHost.h"

namespace coreplayer {

namespace {

constexpr uint32_t kColor = RenderLayer::kColorBuffer;
constexpr uint32_t kDepth = RenderLayer::kDepthBuffer;
constexpr uint32_t kStencil = RenderLayer::kStencilBuffer;
// Added to colour clears where the platform keeps a coverage buffer.
constexpr uint32_t kCoverageBuffer = 0x8000;

bool sameRect(const SRECT& a, const SRECT& b)
{
    return a.xmin == b.xmin && a.xmax == b.xmax && a.ymin == b.ymin && a.ymax == b.ymax;
}

// A rectangle of device units (pixels times the factor) in pixels; factors
// that are not a power of two up to 16 leave it as it is.
SRECT divideByFactor(const SRECT& rect, int32_t factor)
{
    int32_t shift = 0;
    switch (factor) {
    case 2: shift = 1; break;
    case 4: shift = 2; break;
    case 8: shift = 3; break;
    case 16: shift = 4; break;
    // Factor 1 ends here too, as do factors such as 3 that no shift can divide by.
    default: return rect;
    }
    if (rect.isEmpty())
        return rect;
    // Every edge rounds down: with factor 4, 5 to 11 becomes 1 to 2.
    return SRECT{rect.xmin >> shift, rect.xmax >> shift, rect.ymin >> shift, rect.ymax >> shift};
}

// Without the two skew terms a rectangle stays aligned to the axes, so its bounds are the
// rectangle itself and a scissor can stand in for a mask.
bool keepsRectanglesUpright(const MATRIX& matrix)
{
    return MATRIX::getB(matrix) == 0 && MATRIX::getC(matrix) == 0;
}

} // namespace

uint32_t LayerStateMachine::maskBitFor(uint32_t count)
{
    // Count 1 gives bit 0 and count 32 gives bit 31; the range check also keeps the shift below
    // the width of the type, past which it would be undefined.
    return count >= 1 && count <= 32 ? 1u << (count - 1) : 0;
}

uint32_t LayerStateMachine::levelBit(uint32_t level) const
{
    // With 8 bits, level 1 owns 0x40, level 7 owns 0x01 and level 8 gets 0.
    return level < m_stencilBits ? 1u << (m_stencilBits - 1 - level) : 0;
}

SRECT LayerStateMachine::flipped(const SRECT& rect) const
{
    const RenderLayer* layer = currentLayer();
    if (!layer || rect.isEmpty())
        return rect;
    // The edges trade places as they are mirrored: in a height of 100, rows 10 to 30 become 70 to
    // 90, so ymin stays the smaller.
    const int32_t height = layer->height();
    return SRECT{rect.xmin, rect.xmax, height - rect.ymax, height - rect.ymin};
}

// Off-screen targets and textures are as large as their layers: scaling
// their scissors to the drawable would move every clip off its pixels.
void LayerStateMachine::referenceScissorsTo(const RenderLayer& layer)
{
    m_host.setScissorReference(layer.width(), layer.height(), m_host.flipY() && layer.drawsIntoDrawable());
}

// Only the pointer is kept, so the layer must outlive its time on the stack. It is pushed before
// the state is applied because applyLayerState works on the top layer.
bool LayerStateMachine::pushLayer(RenderLayer& layer)
{
    layer.armedClears = RenderLayer::kAllBuffers;
    layer.usedBuffers = 0;
    layer.requestedClears = 0;
    referenceScissorsTo(layer);
    m_layers.push_back(&layer);
    if (!layer.bind()) {
        m_layers.pop_back();
        return false;
    }
    m_host.resetState();
    // The stencil and depth state GL holds is the layer below's until now.
    applyLayerState();
    return true;
}

bool LayerStateMachine::popLayer()
{
    RenderLayer* layer = currentLayer();
    if (!layer)
        return false;
    // Nothing more is drawn into this layer, so waiting depth and stencil clears are dropped,
    // while the colour clear is part of its picture. It has to run before the pop, since
    // performPendingClears looks at the top layer.
    layer->requestedClears &= kColor;
    performPendingClears();
    m_layers.pop_back();
    RenderLayer* below = currentLayer();
    if (!below)
        return true;
    const bool bound = below->bind();
    referenceScissorsTo(*below);
    // The masks of the layer below hold again for what is drawn into it.
    applyLayerState();
    return bound;
}

void LayerStateMachine::clear(uint32_t argb, const SRECT* rect)
{
    RenderLayer* layer = currentLayer();
    if (!layer)
        return;
    // The layer has room for one colour, one rectangle and one pending colour clear, so an earlier
    // request is carried out before this one overwrites it.
    performPendingClears();
    layer->armedClears |= kColor;
    // A scissor even where the platform clips with the stencil, which
    // glClear does not heed.
    if (rect)
        pushScissorClip(*rect);
    // Asked after the clip is pushed, so a rect that leaves nothing of the active clip drops the
    // clear.
    if (!m_host.skipDraw()) {
        layer->usedBuffers |= kColor;
        layer->requestedClears |= kColor;
        layer->clearColor = argb;
        layer->colorClearRect = layer->activeClip();
    }
    // Popping the clip performs pending clears first, so a clear with a rect happens right here,
    // under its own scissor. Without a rect it waits for the next call that needs it.
    if (rect)
        popClip();
}

void LayerStateMachine::requestDepthClear(bool belowFar)
{
    RenderLayer* layer = currentLayer();
    if (!layer || m_host.skipDraw() || !(layer->armedClears & kDepth))
        return;
    layer->requestedClears |= kDepth;
    layer->depthClearBelowFar = belowFar;
    layer->depthClearRect = layer->activeClip();
}

void LayerStateMachine::requestStencilClear(uint32_t mask)
{
    RenderLayer* layer = currentLayer();
    // The first request stands until it is performed; unlike a depth request, a later one changes
    // neither its mask nor its rectangle.
    if (!layer || m_host.skipDraw() || !(layer->armedClears & kStencil) || (layer->requestedClears & kStencil))
        return;
    layer->requestedClears |= kStencil;
    layer->stencilClearMask = mask;
    layer->stencilClearRect = layer->activeClip();
}

void LayerStateMachine::performPendingClears()
{
    RenderLayer* layer = currentLayer();
    if (!layer)
        return;
    // All three conditions must hold: a clear requested for a buffer that no draw uses stays
    // pending and costs nothing.
    uint32_t todo = layer->armedClears & layer->usedBuffers & layer->requestedClears;
    if (!todo)
        return;
    const SRECT* current = m_host.scissor();
    // Copied by value, because performClear sets other scissors before this one is put back at the
    // end.
    const SRECT previous = current ? *current : SRECT{};
    const bool scissored = current != nullptr;
    if (todo & kColor) {
        uint32_t bits = kColor;
        // Clears join only when their rectangles are equal. If stencil matches colour but depth
        // does not, colour and stencil go in one glClear and depth follows in a second.
        if ((todo & kDepth) && sameRect(layer->depthClearRect, layer->colorClearRect))
            bits |= kDepth;
        if ((todo & kStencil) && sameRect(layer->stencilClearRect, layer->colorClearRect))
            bits |= kStencil;
        performClear(*layer, bits, layer->colorClearRect, scissored);
        todo &= ~bits;
    }
    if (todo & kDepth) {
        uint32_t bits = kDepth;
        if ((todo & kStencil) && sameRect(layer->stencilClearRect, layer->depthClearRect))
            bits |= kStencil;
        performClear(*layer, bits, layer->depthClearRect, scissored);
        todo &= ~bits;
    }
    if (todo & kStencil)
        performClear(*layer, kStencil, layer->stencilClearRect, scissored);
    if (scissored)
        m_host.setScissor(&previous);
}

void LayerStateMachine::performClear(RenderLayer& layer, uint32_t bits, const SRECT& rect, bool scissored)
{
    if (scissored)
        m_host.setScissor(&rect);
    // A clear folded into another still needs its own write masks and
    // value, or GL would clear it with whatever the last draw left.
    if (bits & kColor)
        prepareColorClear(layer);
    if (bits & kDepth)
        prepareDepthClear(layer);
    if (bits & kStencil)
        prepareStencilClear(layer);
    // The coverage bit goes to GL alone; bits stays as it was, since it also says which buffers to
    // disarm below.
    const uint32_t glBits = (bits & kColor) && m_host.hasCoverageClear() ? bits | kCoverageBuffer : bits;
    m_host.gl().glClear(glBits);
    // The clear has changed write masks and perhaps the depth test, so the layer's own state is
    // sent again before anything is drawn.
    applyLayerState();
    layer.armedClears &= ~bits;
    layer.requestedClears &= ~bits;
}

void LayerStateMachine::prepareColorClear(const RenderLayer& layer)
{
    const host::GlApi& gl = m_host.gl();
    const uint32_t argb = layer.clearColor;
    // glClear obeys the colour mask, which a mask or a counting pass may have turned off.
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glClearColor(float((argb >> 16) & 0xff) / 255.0f, float((argb >> 8) & 0xff) / 255.0f,
                    float(argb & 0xff) / 255.0f, float(argb >> 24) / 255.0f);
}

void LayerStateMachine::prepareDepthClear(RenderLayer& layer)
{
    const host::GlApi& gl = m_host.gl();
    gl.glEnable(GL_DEPTH_TEST);
    gl.glDepthFunc(GL_ALWAYS);
    gl.glDepthMask(GL_TRUE);
    // Depths here run from 1 (far) to -1 and are mapped to GL's 0 to 1. With a step of 0.25,
    // clearing below far uses 0.75, sent as 0.875, and the layer's next depth becomes 0.5.
    const float far = layer.depthClearBelowFar ? 1.0f - layer.depthStep : 1.0f;
    gl.glClearDepthf((far + 1.0f) / 2.0f);
    layer.depth = far - layer.depthStep;
}

void LayerStateMachine::prepareStencilClear(const RenderLayer& layer)
{
    const host::GlApi& gl = m_host.gl();
    // glClear obeys the stencil write mask, so bits outside stencilClearMask, such as those of
    // masks still in force, survive.
    gl.glStencilMask(layer.stencilClearMask);
    gl.glClearStencil(0);
}

void LayerStateMachine::applyLayerState()
{
    const RenderLayer* layer = currentLayer();
    if (!layer)
        return;
    applyColorAndDepth();
    applyStencil(*layer);
}

void LayerStateMachine::applyColorAndDepth()
{
    const host::GlApi& gl = m_host.gl();
    if (m_stencilMode == kStencilClear || m_stencilMode == kStencilShape || m_buildingMask) {
        // Colour is normally off in these passes, which only mark the stencil; the content pass
        // and setMaskColorWrite turn it on.
        const GLboolean color = m_stencilMode == kStencilContent || m_maskColorWrite ? GL_TRUE : GL_FALSE;
        gl.glColorMask(color, color, color, color);
        gl.glDepthMask(GL_FALSE);
        gl.glDisable(GL_DEPTH_TEST);
        return;
    }
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (m_uniqueDepthActive) {
        gl.glDepthMask(GL_TRUE);
        gl.glEnable(GL_DEPTH_TEST);
        // A shape is drawn at one depth, so its first fragment on a pixel stores that depth and
        // later ones there compare equal and are rejected.
        gl.glDepthFunc(GL_NOTEQUAL);
    } else {
        gl.glDepthMask(GL_FALSE);
        gl.glDisable(GL_DEPTH_TEST);
    }
}

void LayerStateMachine::applyStencil(const RenderLayer& layer)
{
    const host::GlApi& gl = m_host.gl();
    // Mind the field names: maskRefBits are the bits being written and maskWriteBits the bits
    // being tested.
    const uint32_t writeBits = layer.maskRefBits | layer.stencilWriteBits;
    const uint32_t testBits = layer.maskWriteBits | layer.stencilTestBits;
    if (writeBits == 0 && testBits == 0) {
        gl.glDisable(GL_STENCIL_TEST);
        return;
    }
    gl.glEnable(GL_STENCIL_TEST);
    // The reference carries both sets because GL_REPLACE writes it through the write mask.
    // Building a second mask inside the first gives reference 0x60, test 0x40 and write 0x20, so
    // 0x20 is set only where 0x40 is. For a counted fill, GL_LESS passes where the stencil exceeds
    // the held mask bits: with 0x40 held, 0x41 passes and 0x40 fails.
    gl.glStencilFunc(layer.stencilTestBits ? GL_LESS : GL_EQUAL, GLint(layer.maskRefBits | layer.maskWriteBits),
                     testBits);
    gl.glStencilMask(writeBits);
    applyStencilOp();
}

void LayerStateMachine::applyStencilOp()
{
    const host::GlApi& gl = m_host.gl();
    if (m_stencilMode == kStencilClear) {
        gl.glStencilOp(GL_KEEP, GL_KEEP, GL_ZERO);
    } else if (m_stencilMode == kStencilShape && m_stencilEvenOdd) {
        gl.glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
    } else if (m_stencilMode == kStencilShape) {
        // Front faces add and back faces subtract, so opposite windings cancel to 0, which is
        // outside under the non-zero rule. Wrapping lets a count pass below 0 and come back.
        gl.glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_INCR_WRAP);
        gl.glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_DECR_WRAP);
    } else {
        gl.glStencilOp(GL_KEEP, GL_KEEP, m_buildingMask ? GL_REPLACE : GL_KEEP);
    }
}

void LayerStateMachine::pushClip(const SRECT& rect)
{
    RenderLayer* layer = currentLayer();
    if (!layer)
        return;
    performPendingClears();
    if (!m_host.stencilClipping()) {
        pushScissorClip(rect);
        return;
    }
    // No entry goes into clips for a mask, so the kind is what tells popClip to end a mask instead
    // of dropping a scissor.
    layer->clipKinds.push_back(RenderLayer::kMaskClip);
    beginRectMask(rect, nullptr);
}

void LayerStateMachine::pushScissorClip(const SRECT& rect)
{
    RenderLayer* layer = currentLayer();
    if (!layer)
        return;
    SRECT clip = m_host.flipY() ? flipped(rect) : rect;
    // Each stored clip already includes those around it, so popClip can restore the one below
    // without intersecting again.
    SRECT::intersect(clip, clip, layer->activeClip());
    layer->clipKinds.push_back(RenderLayer::kScissorClip);
    layer->clips.push_back(clip);
    m_host.setScissor(&layer->clips.back());
}

void LayerStateMachine::popClip()
{
    RenderLayer* layer = currentLayer();
    if (!layer || layer->clipKinds.empty())
        return;
    // performClear narrows a clear only while some scissor is set. A clear left waiting past the
    // last clip would therefore cover the whole target.
    performPendingClears();
    const uint8_t kind = layer->clipKinds.back();
    layer->clipKinds.pop_back();
    if (kind == RenderLayer::kMaskClip) {
        // This does not loop back: mask clips are pushed only under stencil clipping, where
        // endMask does not call popClip.
        endMask();
        return;
    }
    if (!layer->clips.empty())
        layer->clips.pop_back();
    m_host.setScissor(layer->clips.empty() ? nullptr : &layer->clips.back());
}

void LayerStateMachine::setCountedMask(uint32_t count)
{
    m_maskCount = count;
    m_maskBit = maskBitFor(count);
}

void LayerStateMachine::takeStencilLevel(RenderLayer& layer)
{
    // Past the 32nd nested mask no bit tells it apart; like levels past the
    // stencil's, it masks nothing, and takes no level it could not give back.
    if (m_maskBit == 0)
        return;
    // Records that this mask holds a level, which endMask needs to know. Mask count and level can
    // differ: a scissor-only mask followed by a shaped one gives count 2 but level 1.
    m_maskBitsUsed |= m_maskBit;
    layer.clipLevel += 1;
    layer.clipLevelBit = levelBit(layer.clipLevel);
    layer.usedBuffers |= kStencil;
    layer.maskRefBits = layer.clipLevelBit;
    // Bits of the enclosing masks are left out of the clear, or those masks would be wiped.
    requestStencilClear(m_stencilAllBits & ~layer.maskWriteBits);
    applyLayerState();
}

void LayerStateMachine::lowerClipLevel(RenderLayer& layer)
{
    layer.maskWriteBits &= ~layer.clipLevelBit;
    // The freed bit is still set in the buffer, so the stencil is armed again to let the next mask
    // at this level request a clear.
    layer.armedClears |= kStencil;
    layer.clipLevel -= 1;
    if (layer.clipLevel == 0) {
        layer.clipLevelBit = 0;
        // A counted fill still in progress needs the stencil even when no mask is left.
        if (m_stencilMode == kStencilNone)
            layer.usedBuffers &= ~kStencil;
    } else {
        layer.clipLevelBit = levelBit(layer.clipLevel);
    }
}

// Call order is beginMask, the shape's draws, endMaskShape, the masked content, endMask. A mask
// begun while another is being built is ignored.
void LayerStateMachine::beginMask(const SRECT& bounds)
{
    RenderLayer* layer = currentLayer();
    if (!layer || m_buildingMask)
        return;
    if (!m_host.stencilClipping())
        pushScissorClip(bounds);
    setCountedMask(m_maskCount + 1);
    m_buildingMask = true;
    // The mask is counted and its scissor pushed even when nothing can show, so endMask has both
    // to undo; only the stencil level is left out.
    if (m_host.skipDraw())
        return;
    takeStencilLevel(*layer);
}

void LayerStateMachine::endMaskShape()
{
    RenderLayer* layer = currentLayer();
    if (!layer)
        return;
    m_buildingMask = false;
    m_maskColorWrite = false;
    if (m_maskBitsUsed & m_maskBit) {
        // The level's bit moves from written to tested: a first mask goes from writing 0x40 to
        // requiring it.
        layer->maskRefBits = 0;
        layer->maskWriteBits |= layer->clipLevelBit;
    }
    applyLayerState();
}

void LayerStateMachine::beginRectMask(const SRECT& rect, const MATRIX* matrix)
{
    RenderLayer* layer = currentLayer();
    if (!layer)
        return;
    performPendingClears();
    if (m_buildingMask)
        return;
    const bool stencilClipping = m_host.stencilClipping();
    if (!stencilClipping) {
        SRECT bounds = rect;
        if (matrix)
            MATRIX::transformRect(*matrix, rect, bounds);
        pushScissorClip(divideByFactor(bounds, m_host.antiAliasFactor()));
    }
    setCountedMask(m_maskCount + 1);
    // The scissor alone gives this mask exactly, so it is counted but takes no level.
    if (!stencilClipping && (!matrix || keepsRectanglesUpright(*matrix)))
        return;
    if (m_host.skipDraw())
        return;
    takeStencilLevel(*layer);
    m_buildingMask = true;
    MATRIX fillMatrix;
    if (matrix)
        fillMatrix = *matrix;
    else
        MATRIX::setScaleFixed(m_host.superSampling() * MATRIX::kOne, m_host.superSampling() * MATRIX::kOne, fillMatrix);
    m_host.fillScratchRect(rect, fillMatrix);
    m_buildingMask = false;
    if (m_maskBitsUsed & m_maskBit) {
        layer->maskRefBits = 0;
        layer->maskWriteBits |= layer->clipLevelBit;
    }
    applyLayerState();
}

void LayerStateMachine::endMask()
{
    RenderLayer* layer = currentLayer();
    if (!layer)
        return;
    // Done while m_maskBit still names this mask; lowering the count first would test and release
    // the enclosing mask's bit.
    if (m_maskBitsUsed & m_maskBit) {
        lowerClipLevel(*layer);
        applyLayerState();
        m_maskBitsUsed &= ~m_maskBit;
    }
    if (!m_host.stencilClipping())
        popClip();
    setCountedMask(m_maskCount > 0 ? m_maskCount - 1 : 0);
}

void LayerStateMachine::beginStencilClear(bool evenOdd)
{
    RenderLayer* layer = currentLayer();
    if (!layer)
        return;
    performPendingClears();
    m_stencilMode = kStencilClear;
    m_stencilEvenOdd = evenOdd;
    // The fill may use whatever bits masks do not: with one mask in force at 0x40, that leaves
    // 0xbf.
    layer->stencilWriteBits = m_stencilAllBits & ~(layer->maskRefBits | layer->maskWriteBits);
    layer->usedBuffers |= kStencil;
    // The clear and shape passes must not mark the mask's own bit; beginStencilContent brings it
    // back for the covering pass. This follows the line that reads maskRefBits, so the bit stays
    // out of the fill's share.
    if (m_buildingMask)
        layer->maskRefBits = 0;
    applyLayerState();
}

void LayerStateMachine::beginStencilShape()
{
    m_stencilMode = kStencilShape;
    applyLayerState();
}

void LayerStateMachine::beginStencilContent()
{
    RenderLayer* layer = currentLayer();
    if (!layer)
        return;
    m_stencilMode = kStencilContent;
    // The counted bits turn from written to tested, so the covering draw lands only where the
    // count is not zero.
    layer->stencilTestBits = layer->stencilWriteBits;
    layer->stencilWriteBits = 0;
    if (m_buildingMask)
        layer->maskRefBits = layer->clipLevelBit;
    applyLayerState();
}

void LayerStateMachine::endStencil()
{
    RenderLayer* layer = currentLayer();
    if (!layer)
        return;
    m_stencilMode = kStencilNone;
    layer->stencilTestBits = 0;
    // The counts stay in the buffer, so arming the stencil lets a later mask ask for them to be
    // cleared.
    layer->armedClears |= kStencil;
    if (layer->clipLevel == 0)
        layer->usedBuffers &= ~kStencil;
    applyLayerState();
}

void LayerStateMachine::beginUniqueDepth()
{
    RenderLayer* layer = currentLayer();
    if (!layer)
        return;
    // Marked as used first, or the restart below would leave its clear pending.
    layer->usedBuffers |= kDepth;
    layer->depth -= layer->depthStep;
    // With a step of 0.25, a shape at -0.75 is followed by -1, which restarts at 0.5; the clear to
    // 0.75 leaves the layer at that same 0.5.
    if (layer->depth <= -1.0f) {
        // Depths start over from the top: shapes drawn at them before would
        // reject the new ones where they meet, so their depths go first.
        layer->depth = 1.0f - 2.0f * layer->depthStep;
        layer->armedClears |= kDepth;
        requestDepthClear(true);
        performPendingClears();
    }
    m_uniqueDepthActive = true;
    applyLayerState();
}

void LayerStateMachine::endUniqueDepth()
{
    // The layer's depth is kept, so the next shape steps on from it and differs from depths
    // already stored.
    m_uniqueDepthActive = false;
    applyLayerState();
}

} // namespace coreplayer
