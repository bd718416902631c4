#pragma once

// A target the GPU renderer draws into: the screen bitmap, an off-screen
// target of a cached or filtered object, a texture being filled. The layer
// keeps what GL cannot keep per target: its clip stack, the clears it
// defers until a draw needs them, its unique-depth counter and the stencil
// bits it has handed out. The renderer runs its state machine on the layer
// on top of its stack; the targets supply binding and size.

#include <cstdint>
#include <vector>

#include "player/geom/SRect.h"

namespace coreplayer {

class RenderLayer {
public:
    // GL's clear bits, the sets the layer keeps its clears in.
    static constexpr uint32_t kColorBuffer = 0x4000;
    static constexpr uint32_t kDepthBuffer = 0x100;
    static constexpr uint32_t kStencilBuffer = 0x400;
    static constexpr uint32_t kAllBuffers = kColorBuffer | kDepthBuffer | kStencilBuffer;

    // What a pushed clip was: a scissor rectangle or a rectangular mask.
    static constexpr uint8_t kScissorClip = 0;
    static constexpr uint8_t kMaskClip = 1;

    virtual ~RenderLayer() = default;

    // Ready to be drawn into from the start: no clips, bounds the whole
    // target. kind: the pool or sample kind the target is made for.
    virtual bool attach(int32_t kind) = 0;
    // The frame on the target is over; targets end their framebuffer work.
    virtual bool finish() { return true; }
    // Makes the target GL's framebuffer and applies the layer's scissor.
    virtual bool bind() = 0;
    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;
    // The display context clears this target itself at a frame's start.
    virtual bool clearsDirectly() const { return false; }
    // The target is the display context's drawable, which may have more
    // pixels than the layer: only there are scissors scaled to the drawable.
    virtual bool drawsIntoDrawable() const { return false; }

    // Empties the clip stack and sets the bounds to the whole target.
    void resetClips()
    {
        clips.clear();
        clipKinds.clear();
        bounds = SRECT{0, width(), 0, height()};
    }
    // The active clip, or the bounds when none is pushed.
    const SRECT& activeClip() const { return clips.empty() ? bounds : clips.back(); }

    // Pixels of the target, xmin to xmax and ymin to ymax.
    SRECT bounds{0, 0, 0, 0};
    std::vector<SRECT> clips;
    std::vector<uint8_t> clipKinds;

    uint32_t armedClears = 0;
    uint32_t usedBuffers = 0;
    uint32_t requestedClears = 0;
    uint32_t clearColor = 0;
    // The depth clear leaves room for one step below the far plane.
    bool depthClearBelowFar = false;
    uint32_t stencilClearMask = 0;
    SRECT colorClearRect;
    SRECT depthClearRect;
    SRECT stencilClearRect;

    float depth = 0.999f;
    float depthStep = 0.001f;

    uint32_t clipLevel = 0;
    uint32_t clipLevelBit = 0;
    uint32_t maskRefBits = 0;
    uint32_t maskWriteBits = 0;
    uint32_t stencilWriteBits = 0;
    uint32_t stencilTestBits = 0;
};

} // namespace coreplayer
