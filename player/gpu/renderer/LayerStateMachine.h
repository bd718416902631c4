#pragma once

// The renderer's layers and what it keeps of their colour, depth and
// stencil: the stack of targets being drawn, the clears deferred until a
// draw needs them (equal rectangles folded into one clear), scissor clips,
// object masks as stencil levels (level n owns bit 1 shl (7 - n), so
// levels past 7 own none and mask nothing), fills whose winding is counted
// in the stencil before they are covered, and the unique depth that draws
// each pixel of one shape once.
//
// Levels and masks must end in the reverse order of their beginning; the
// machine trusts its caller on that.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "player/geom/Matrix.h"
#include "player/geom/SRect.h"
#include "player/gpu/renderer/RenderLayer.h"

namespace coreplayer {

class LayerStateHost;

class LayerStateMachine {
public:
    enum StencilMode : uint8_t { kStencilNone = 0, kStencilClear = 1, kStencilShape = 2, kStencilContent = 3 };

    explicit LayerStateMachine(LayerStateHost& host) : m_host(host) {}
    LayerStateMachine(const LayerStateMachine&) = delete;
    LayerStateMachine& operator=(const LayerStateMachine&) = delete;

    // Arms every clear of the layer and binds it; a layer that cannot be
    // bound is not pushed.
    bool pushLayer(RenderLayer& layer);
    // Performs the layer's pending colour clear and drops it; the layer
    // below is bound again. False when that bind fails.
    bool popLayer();
    RenderLayer* currentLayer() const { return m_layers.empty() ? nullptr : m_layers.back(); }
    size_t layerCount() const { return m_layers.size(); }

    // A colour clear of the active clip, or of rect (target pixels, rows
    // top-down) inside it.
    void clear(uint32_t argb, const SRECT* rect);
    void requestDepthClear(bool belowFar);
    void requestStencilClear(uint32_t mask);
    // The clears every draw needs done first.
    void performPendingClears();
    // Sends GL the colour, depth and stencil state of the current layer.
    void applyLayerState();

    // A scissor or, where the platform clips with the stencil, a
    // rectangular mask; rect in target pixels, rows top-down.
    void pushClip(const SRECT& rect);
    void popClip();
    // A scissor whatever the platform clips with.
    void pushScissorClip(const SRECT& rect);

    void beginMask(const SRECT& bounds);
    void endMaskShape();
    // The scissor is rect's bounds through matrix, when given, divided by
    // the anti-aliasing factor; a turned matrix, or clipping by stencil,
    // fills rect through matrix (else a scale by the super-sampling factor)
    // into a stencil level.
    void beginRectMask(const SRECT& rect, const MATRIX* matrix);
    void endMask();

    // evenOdd false: the non-zero rule.
    void beginStencilClear(bool evenOdd);
    void beginStencilShape();
    void beginStencilContent();
    void endStencil();

    void beginUniqueDepth();
    void endUniqueDepth();

    bool isBuildingMask() const { return m_buildingMask; }
    // The mask shape also writes colour (the multi-rectangle clear).
    void setMaskColorWrite(bool on) { m_maskColorWrite = on; }
    uint32_t maskCount() const { return m_maskCount; }
    uint32_t maskBit() const { return m_maskBit; }
    uint32_t maskBitsUsed() const { return m_maskBitsUsed; }
    uint8_t stencilMode() const { return m_stencilMode; }
    bool stencilEvenOdd() const { return m_stencilEvenOdd; }
    bool uniqueDepthActive() const { return m_uniqueDepthActive; }
    uint32_t stencilBits() const { return m_stencilBits; }
    uint32_t stencilAllBits() const { return m_stencilAllBits; }

private:
    // The bit of the innermost of count masks; none past 32 or at 0.
    static uint32_t maskBitFor(uint32_t count);
    uint32_t levelBit(uint32_t level) const;
    SRECT flipped(const SRECT& rect) const;
    void referenceScissorsTo(const RenderLayer& layer);
    void takeStencilLevel(RenderLayer& layer);
    void lowerClipLevel(RenderLayer& layer);
    void setCountedMask(uint32_t count);
    void applyColorAndDepth();
    void applyStencil(const RenderLayer& layer);
    void applyStencilOp();
    // One glClear of bits (and whatever is folded in), scissored to rect.
    void performClear(RenderLayer& layer, uint32_t bits, const SRECT& rect, bool scissored);
    void prepareColorClear(const RenderLayer& layer);
    void prepareDepthClear(RenderLayer& layer);
    void prepareStencilClear(const RenderLayer& layer);

    LayerStateHost& m_host;
    std::vector<RenderLayer*> m_layers;

    bool m_buildingMask = false;
    bool m_maskColorWrite = false;
    bool m_stencilEvenOdd = false;
    bool m_uniqueDepthActive = false;
    uint8_t m_stencilMode = kStencilNone;
    uint32_t m_maskCount = 0;
    uint32_t m_maskBit = 0;
    uint32_t m_maskBitsUsed = 0;
    uint32_t m_stencilBits = 8;
    uint32_t m_stencilAllBits = 0xff;
};

} // namespace coreplayer
