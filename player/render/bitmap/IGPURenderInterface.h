#pragma once

// How the display list, bitmap cores and display code draw on the GPU. The
// GL renderer of the gpu render mode implements it; bitmap code sees only
// this, so that the bitmap layer does not depend on the GPU one. Calls come
// from the player's thread while the display context's GL context is
// current; a frame runs from beginFrame or beginFrameAndClear to endFrame.

#include <cstdint>
#include <memory>

#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"
#include "player/geom/SRect.h"
#include "player/render/bitmap/GpuTexture.h"

namespace coreplayer {

class CorePlayer;
class GPUTextureSource;

class IGPURenderInterface {
public:
    // Stencil modes of the stencil-then-cover fills.
    static constexpr int32_t kStencilNone = 0;
    static constexpr int32_t kStencilClear = 1;
    static constexpr int32_t kStencilShape = 2;
    static constexpr int32_t kStencilContent = 3;

    virtual ~IGPURenderInterface() = default;

    // The display context's context, unless a frame already made it current.
    virtual void makeCurrent() = 0;
    // Reads what the driver takes; a renderer that answers false is
    // deleted at once.
    virtual bool initialize() = 0;
    // Whether the current target stores its rows bottom-up.
    virtual void setFlipY(bool flip) = 0;
    virtual bool flipY() const = 0;

    // A frame over one rectangle (pixels) of the screen, without a colour
    // clear; false when it is empty or the screen cannot be drawn into
    // (nothing is then held).
    virtual bool beginFrame(const SRECT& rect, bool preserveDepth) = 0;
    // A frame over the rectangles cleared to the colour (ARGB); drawing
    // stays inside them until endFrame.
    virtual bool beginFrameAndClear(const SRECT* rects, int32_t count, uint32_t argb) = 0;
    // GL's state as the renderer expects it at a target's start: blending
    // off, no program, no buffers or attribute arrays remembered.
    virtual void resetState() = 0;
    virtual void endFrame() = 0;

    // A colour clear of the current target, inside the rectangle when given.
    virtual void clear(uint32_t argb, const SRECT* rect) = 0;
    // Positions arrive in pixels times the factor from now on.
    virtual void setSuperSampling(int32_t factor) = 0;
    virtual int32_t superSampling() const = 0;

    // Draws into a pooled target the size of the current one, clipped to
    // the rectangle, until popOffscreen composites what was drawn into the
    // target below with the blend mode.
    virtual bool pushOffscreen(const SRECT& clip) = 0;
    virtual bool popOffscreen(int32_t blendMode) = 0;
    virtual void pushClip(const SRECT& rect) = 0;
    virtual void popClip() = 0;

    // A texture of the renderer for the source, which owns it.
    virtual std::unique_ptr<GpuTexture> createTexture(GPUTextureSource* owner) = 0;
    // Sources whose textures must go when the renderer's GL objects go.
    virtual void registerTexture(GPUTextureSource* source) = 0;
    virtual void unregisterTexture(GPUTextureSource* source) = 0;
    virtual bool isTextureRegistered(const GPUTextureSource* source) const = 0;
    // The shader swaps red and blue for pixels of the format row.
    virtual bool formatNeedsSwizzle(int32_t row) const = 0;

    // A shape drawn at one fresh depth touches each pixel once.
    virtual void beginUniqueDepth() = 0;
    virtual void endUniqueDepth() = 0;
    virtual bool isBuildingMask() const = 0;
    virtual int32_t maskCount() const = 0;
    // Object masks: the mask's shape is drawn between beginMask and
    // endMaskShape, the masked content until endMask.
    virtual void beginMask(const SRECT& bounds) = 0;
    virtual void endMaskShape() = 0;
    virtual void beginRectMask(const SRECT& rect, const MATRIX* matrix) = 0;
    virtual void endMask() = 0;
    // Stencil-then-cover fills; rule 0 is non-zero winding, else even-odd.
    virtual void beginStencilClear(int32_t fillRule) = 0;
    virtual void beginStencilShape() = 0;
    virtual void beginStencilContent() = 0;
    virtual void endStencil() = 0;
    virtual int32_t stencilMode() const = 0;
    virtual bool stencilEvenOdd() const = 0;
    virtual bool uniqueDepthActive() const = 0;

    // Every GL object of the renderer goes; it is built again as it is
    // next needed.
    virtual void releaseResources() = 0;
    // The player of the view drawn for; GL errors are reported to it.
    virtual CorePlayer* surfaceHandle() const = 0;
    // Lowers each side to the largest texture the driver takes.
    virtual void clampTextureSize(int32_t& width, int32_t& height) const = 0;
    // The platform's vendor code; 3 keeps its gradient ramps in chains.
    virtual int32_t gpuVendor() const = 0;
    // The rectangles of the running frame, in the target's rows.
    virtual int32_t clipRectCount() const = 0;
    virtual const SRECT* clipRects() const = 0;
    virtual bool inFrame() const = 0;

    // Draws with the program a prepare made current, into the current
    // target; positions in its pixels times the super-sampling factor.
    // Each answers true without drawing while nothing drawn could show.
    // The static unit square, for a prepared textured rectangle.
    virtual bool drawUnitQuad() = 0;
    virtual bool drawRect(float xmin, float ymin, float xmax, float ymax) = 0;
    // An outline through two opposite corners: a hairline loop, or a strip
    // the program widens to the prepared stroke's width.
    virtual bool drawFrameRect(bool hairline, float x0, float y0, float x1, float y1) = 0;
    virtual bool drawLine(float x0, float y0, float x1, float y1, bool hairline) = 0;
    // Two-float positions with 16-bit indices.
    virtual bool drawLines(const float* positions, const uint16_t* indices, int32_t count) = 0;
    virtual bool drawTriangles(const float* positions, const float* normals, const uint16_t* indices,
                               int32_t count) = 0;
    // Four floats a vertex: a pixel offset, then a place in the unit square.
    virtual bool drawTriangles4(const float* vertices, int32_t count) = 0;
    // colours: four bytes a vertex, or null.
    virtual bool drawTexturedTriangles(const float* positions, const float* textureCoordinates,
                                       const uint8_t* colours, const uint16_t* indices, int32_t count) = 0;
    // x, y, u, v, t a vertex; indices null for a plain list. cull: 0 none,
    // negative front faces, positive back faces.
    virtual bool drawUVTTriangles(const float* vertices, int32_t count, const uint16_t* indices,
                                  int32_t indexCount, int32_t cull) = 0;
    // A rectangle of target pixels written in one colour (ARGB) as it is.
    virtual bool fillRect(const SRECT& rect, uint32_t argb) = 0;
    // The colour transform of the current program's draws.
    virtual void setColorTransform(const ColorTransform& transform) = 0;
};

} // namespace coreplayer
