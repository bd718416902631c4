#pragma once

// The OpenGL ES renderer of the gpu render mode, one per display context:
// it runs frames over the dirty rectangles under the view's GPU lock, keeps
// the textures and GL objects it hands out so that they go with it, and
// forwards to its layer machine and its draw half. Calls
// come from the player's thread while the context is current.
//
// A renderer given another draw half draws its frames' clear masks and
// off-screen composites through that one; every other draw goes through
// the renderer's own prepare and draw operations.

#include <cstdint>
#include <memory>
#include <vector>

#include "player/core/player/GLResourceList.h"
#include "player/geom/Matrix4x4.h"
#include "player/gpu/GLRendererHost.h"
#include "player/gpu/renderer/DrawSubmitter.h"
#include "player/gpu/renderer/FillPreparer.h"
#include "player/gpu/renderer/GLBufferHost.h"
#include "player/gpu/renderer/GLBufferNames.h"
#include "player/gpu/renderer/GLTextureHost.h"
#include "player/gpu/renderer/GpuDrawHost.h"
#include "player/gpu/renderer/GradientTextureHost.h"
#include "player/gpu/renderer/GradientTextureTable.h"
#include "player/gpu/renderer/ProgramCache.h"
#include "player/gpu/renderer/GpuSolidFill.h"
#include "player/gpu/renderer/LayerStateHost.h"
#include "player/gpu/renderer/LayerStateMachine.h"
#include "player/gpu/renderer/OffscreenPool.h"
#include "player/gpu/renderer/OffscreenTarget.h"
#include "player/gpu/renderer/TextureFormatTable.h"
#include "player/gpu/tess/GpuMorphRecorder.h"
#include "player/gpu/tess/GpuShapeBuilder.h"
#include "player/render/bitmap/IGPURenderInterface.h"
#include "player/render/filters/BitmapFilter.h"

namespace coreplayer {

class GLBufferObject;
class GLKeptSurface;
class GLRendererFilterHost;
class GLRendererParts;
class GpuAtlasBatcher;
class GpuFilter;
class NodeList;
struct GpuDrawState;

class GLRenderer : public IGPURenderInterface,
                   public GLResourceList,
                   public GLTextureHost,
                   public GpuDrawHost,
                   public GradientTextureHost,
                   public GLBufferHost,
                   public FilterGpuMaker,
                   private LayerStateHost {
public:
    // Why the frame holds the view's GPU lock.
    static constexpr int32_t kLockFrame = 1;
    // Pools of off-screen targets: layers pushed over objects, and targets
    // that render into textures.
    static constexpr int32_t kLayerPool = 0;
    static constexpr int32_t kTexturePool = 1;
    // A source's texture flag: the shader swaps red and blue.
    static constexpr uint32_t kSwapRedBlue = 0x1;

    explicit GLRenderer(GLRendererHost& host);
    GLRenderer(GLRendererHost& host, GLRendererParts& parts);
    ~GLRenderer() override;

    // IGPURenderInterface
    void makeCurrent() override;
    bool initialize() override;
    void setFlipY(bool flip) override { m_flipY = flip; }
    bool flipY() const override { return m_flipY; }
    bool beginFrame(const SRECT& rect, bool preserveDepth) override;
    bool beginFrameAndClear(const SRECT* rects, int32_t count, uint32_t argb) override;
    void resetState() override;
    void endFrame() override;
    void clear(uint32_t argb, const SRECT* rect) override;
    void setSuperSampling(int32_t factor) override;
    int32_t superSampling() const override { return m_superSampling; }
    int32_t superSamplingShift() const override { return m_superSamplingShift; }
    bool pushOffscreen(const SRECT& clip) override;
    bool popOffscreen(int32_t blendMode) override { return popOffscreen(blendMode, nullptr); }
    // A group's colour transform applies to its layer's pixels as they are
    // composited.
    bool popOffscreen(int32_t blendMode, const ColorTransform* transform);
    // The layer's area inside the surface (pixels) composed through the
    // filters (none: as it is) with the colour transform; a list the
    // passes cannot run composes it unfiltered.
    bool popFilteredOffscreen(const SRECT& surface, const NodeList* filters, const ColorTransform& transform);
    // A layer pushed over the surface's rectangle (pixels) alone, whatever
    // the clip below: a surface drawn in a space of its own.
    bool pushSurfaceOffscreen(const SRECT& surface);
    // The layer popped into the picture with the surface's rectangle
    // (pixels) on it, the layer kept before going back to the pool;
    // nothing is composed.
    bool keepOffscreen(const SRECT& surface, GLKeptSurface& kept);
    // The layer popped and let go, nothing of it composed.
    void discardOffscreen();
    // The kept picture's twips composed through the placement, its pixels
    // twenty twips each, with the colour transform.
    bool drawKeptSurfaceThrough(GLKeptSurface& kept, const MATRIX& placement, const ColorTransform& transform);
    // The kept picture over a convex polygon of at most kMostPolygonVertices
    // (device units moved by offset), sampled where the mapping sends each
    // point: (x, y, 0, 1) times it (by rows) is (u w, v w, w), u and v the
    // fractions of the picture's width and height.
    static constexpr int32_t kMostPolygonVertices = 16;
    bool drawKeptSurfaceProjected(GLKeptSurface& kept, const Vector4* vertices, int32_t count, SPOINT offset,
                                  const float (&mapping)[16], const ColorTransform& transform);
    // The layer kept in the picture with the surface's rectangle (pixels)
    // on it, the layer kept before going back to the pool, then composed
    // as drawKeptSurface composes it.
    bool popKeptOffscreen(const SRECT& surface, GLKeptSurface& kept, const NodeList* filters,
                          const ColorTransform& transform);
    // What the kept picture holds of its surface composed with the
    // surface's corner at the rectangle's (pixels), through the filters
    // (none: as it is) with the colour transform; a list the passes cannot
    // run composes it unfiltered.
    bool drawKeptSurface(GLKeptSurface& kept, const SRECT& surface, const NodeList* filters,
                         const ColorTransform& transform);
    // The surface's rectangle (pixels) of the current layer multiplied by
    // the alpha of the mask's picture composed as drawKeptSurface composes
    // it at the mask's rectangle, and cleared where the picture shows
    // nothing; false, and the rectangle cleared whole, when the picture
    // could not be composed.
    bool maskByKeptSurface(GLKeptSurface& mask, const SRECT& maskSurface, const NodeList* filters,
                           const ColorTransform& transform, const SRECT& surface);
    // The offscreen layers pushed and not yet popped.
    int32_t offscreenDepth() const { return int32_t(m_pushedTargets.size()); }
    void pushClip(const SRECT& rect) override;
    void popClip() override;
    std::unique_ptr<GpuTexture> createTexture(GPUTextureSource* owner) override;
    void registerTexture(GPUTextureSource* source) override;
    void unregisterTexture(GPUTextureSource* source) override;
    bool isTextureRegistered(const GPUTextureSource* source) const override;
    bool formatNeedsSwizzle(int32_t row) const override { return m_formats.formatNeedsSwizzle(row); }
    void beginUniqueDepth() override;
    void endUniqueDepth() override;
    bool isBuildingMask() const override;
    int32_t maskCount() const override;
    void beginMask(const SRECT& bounds) override;
    void endMaskShape() override;
    void beginRectMask(const SRECT& rect, const MATRIX* matrix) override;
    void endMask() override;
    void beginStencilClear(int32_t fillRule) override;
    void beginStencilShape() override;
    void beginStencilContent() override;
    void endStencil() override;
    int32_t stencilMode() const override;
    bool stencilEvenOdd() const override;
    bool uniqueDepthActive() const override;
    // The pages and queued quads of the glyph atlas go too.
    void releaseResources() override;
    // The atlas glyph runs send their images to, made on first request;
    // its pages take images again at the end of each frame.
    GpuAtlasBatcher& glyphAtlas();
    CorePlayer* surfaceHandle() const override { return m_host.player(); }
    void clampTextureSize(int32_t& width, int32_t& height) const override;
    int32_t gpuVendor() const override { return m_capabilities.vendor; }
    int32_t clipRectCount() const override { return int32_t(m_clipRects.size()); }
    const SRECT* clipRects() const override { return m_clipRects.data(); }
    bool inFrame() const override { return m_inFrame; }
    bool drawUnitQuad() override { return m_submitter.drawUnitQuad(); }
    bool drawRect(float xmin, float ymin, float xmax, float ymax) override
    {
        return m_submitter.drawRect(xmin, ymin, xmax, ymax);
    }
    bool drawFrameRect(bool hairline, float x0, float y0, float x1, float y1) override
    {
        return m_submitter.drawFrameRect(hairline, x0, y0, x1, y1);
    }
    bool drawLine(float x0, float y0, float x1, float y1, bool hairline) override
    {
        return m_submitter.drawLine(x0, y0, x1, y1, hairline);
    }
    bool drawLines(const float* positions, const uint16_t* indices, int32_t count) override
    {
        return m_submitter.drawLines(positions, indices, count);
    }
    bool drawTriangles(const float* positions, const float* normals, const uint16_t* indices,
                       int32_t count) override
    {
        return m_submitter.drawTriangles(positions, normals, indices, count);
    }
    bool drawMesh(GLBufferObject& positionBuffer, GLBufferObject& indexBuffer)
    {
        return m_submitter.drawMesh(positionBuffer, indexBuffer);
    }
    bool drawTriangles4(const float* vertices, int32_t count) override
    {
        return m_submitter.drawTriangles4(vertices, count);
    }
    bool drawTexturedTriangles(const float* positions, const float* textureCoordinates, const uint8_t* colours,
                               const uint16_t* indices, int32_t count) override
    {
        return m_submitter.drawTexturedTriangles(positions, textureCoordinates, colours, indices, count);
    }
    bool drawUVTTriangles(const float* vertices, int32_t count, const uint16_t* indices, int32_t indexCount,
                          int32_t cull) override
    {
        return m_submitter.drawUVTTriangles(vertices, count, indices, indexCount, cull);
    }
    bool fillRect(const SRECT& rect, uint32_t argb) override { return m_submitter.fillRect(rect, argb); }
    void setColorTransform(const ColorTransform& transform) override { m_preparer.setColorTransform(transform); }

    // The prepare operations and the draws whose arguments are the GPU
    // library's own.
    bool prepareFill(const GpuDrawState& state, const GpuScale9* scale9, int32_t strokeKind, GpuFillStyle* fill,
                     const GpuLineStyle* stroke, int32_t defaultBlend, const MATRIX* scale9Mapping)
    {
        return m_preparer.prepareFill(state, scale9, strokeKind, fill, stroke, defaultBlend, scale9Mapping);
    }
    bool prepareGlyphFill(const GpuDrawState& state, GPUTextureSource* texture)
    {
        return m_preparer.prepareGlyphFill(state, texture);
    }
    bool prepareTextureRect(GPUTextureSource* texture, const SRECT& source, const SRECT& destination,
                            const GpuDrawState* record, int32_t defaultBlend)
    {
        return m_preparer.prepareTextureRect(texture, source, destination, record, defaultBlend);
    }
    bool prepareTextureRectOffset(GPUTextureSource* texture, const SRECT& rect, const GpuDrawState* record,
                                  int32_t defaultBlend)
    {
        return m_preparer.prepareTextureRectOffset(texture, rect, record, defaultBlend);
    }
    bool prepareCachedSurface(GPUTextureSource* surfaceTexture, const SRECT& source, const SRECT& destination,
                              const GpuDrawState* record)
    {
        return m_preparer.prepareCachedSurface(surfaceTexture, source, destination, record);
    }
    void setScale9(const GpuScale9& scale9, const MATRIX* mapping) { m_preparer.setScale9(scale9, mapping); }
    void setGlyphBlend(const GpuBlendModes* stack);
    // A convex polygon of 3 to 16 points; any other count draws nothing
    // and answers false.
    bool drawPolygon(GPUTextureSource* texture, const GpuDrawState& state, int32_t count, const float* points,
                     const float* textureMatrix)
    {
        return m_submitter.drawPolygon(texture, state, count, points, textureMatrix);
    }
    bool drawTexture(GPUTextureSource* texture, const GpuDrawState& state, float scale, bool flip)
    {
        return m_submitter.drawTexture(texture, state, scale, flip);
    }
    // The stack draws with a mode fixed blending cannot give over the
    // target: the object goes through a layer of its own.
    bool blendNeedsLayer(const GpuBlendModes* stack, bool forced) const;

    // A buffer object of the renderer's, in its list until it goes.
    std::unique_ptr<GLBufferObject> createBuffer();
    void unregisterBuffer(GLBufferObject* buffer) override;
    GLBufferNames& bufferNames() override { return m_bufferNames; }
    size_t bufferCount() const { return m_buffers.size(); }

    // GLTextureHost, the layer machine's and the draw half's host
    const host::GlApi& gl() override { return m_host.gl(); }
    const TextureFormatTable& textureFormats() const override { return m_formats; }
    bool hasUnpackRowLength() const override { return m_capabilities.unpackRowLength; }
    uint32_t checkGLErrors() override { return m_host.checkGLErrors(); }
    // Through a target of the texture pool pushed over the current layer.
    bool fillTexture(GLTexture& texture, const SRECT& rect, uint32_t argb) override;
    bool copyIntoTexture(GLTexture& texture, GPUTextureSource& source, const SRECT& sourceRect, const SRECT& destRect,
                         int32_t blendMode) override;

    LayerStateMachine& layers() { return m_layers; }
    // Clears and masks of several rectangles are drawn with it.
    GpuSolidFill& scratchSolidFill() override { return m_scratchFill; }
    bool skipDraw() const override { return m_skipDraw; }

    // The draw half's host
    RenderLayer* currentLayer() override { return m_layers.currentLayer(); }
    bool scissorEmpty() const override { return m_host.scissorEmpty(); }
    void setSkipDraw(bool skip) override { m_skipDraw = skip; }
    bool buildingMask() const override { return m_layers.isBuildingMask(); }
    bool hasFramebufferFetch() const override { return m_capabilities.framebufferFetch; }
    int32_t glyphBlendMode() const override { return m_glyphBlendMode; }
    void performPendingClears() override { m_layers.performPendingClears(); }
    ProgramCache& programCache() override { return m_programs; }
    GPUTextureSource* gradientTexture(const GpuGradientFill& fill, const ColorTransform* transform) override;
    bool bindTexture(GPUTextureSource& source, int32_t unit, int32_t lod, int32_t filterMode) override;
    uint32_t textureFlags(const GPUTextureSource& source) override;

    // The gradient table's host
    GLTextureHost& textureHost() override { return *this; }
    const GradientTextureTable& gradientTable() const { return m_gradients; }

    size_t pooledTargets(int32_t pool) const { return m_pools[pool].size(); }
    int32_t antiAliasLevel() const { return m_antiAliasLevel; }
    int32_t maxTextureSize() const { return m_maxTextureSize; }
    bool tearingDown() const { return m_tearingDown; }
    const GLRendererHost::Capabilities& capabilities() const { return m_capabilities; }
    GLRendererHost& host() const { return m_host; }

    // GPU filters.
    // The GPU object of the filter's kind; none past the displacement map.
    std::unique_ptr<FilterGpuObject> createFilterRenderer(BitmapFilter& filter) override;
    // Filters holding this renderer's objects are on its resource list.
    GLResourceList& listenerOwner() override { return *this; }
    // The list's filters in order over the source's rectangle (texels),
    // the last drawn into the current target at the destination rectangle
    // (pixels, rows from the top) with the context's colour transform and
    // blend, normal without one. Each filter keeps its object for later
    // frames. False, with nothing drawn, when a filter gets no object or
    // the list is empty; an empty rectangle draws nothing and succeeds.
    bool applyFilters(GPUTextureSource& source, const SRECT& sourceRect, const SRECT& destRect,
                      const NodeList& filters, const GpuDrawState* context, float scaleX, float scaleY);
    GLRendererFilterHost& filterHost();

    // Shapes are built one at a time, every one through these two: the
    // builder of meshes, and the recorder of morph shapes that replays
    // into it.
    GpuShapeBuilder& tessellator() { return m_tessellator; }
    GpuMorphRecorder& tessellatorCompanion() { return m_tessellatorCompanion; }

private:
    // The layer machine's view of the renderer and its display context.
    int32_t antiAliasFactor() const override { return m_superSampling; }
    bool stencilClipping() const override { return m_capabilities.stencilClipping; }
    bool hasCoverageClear() const override { return m_capabilities.coverageClear; }
    const SRECT* scissor() const override { return m_host.scissorEnabled() ? &m_host.scissor() : nullptr; }
    void setScissor(const SRECT* rect) override { m_host.setScissor(rect); }
    void setScissorReference(int32_t width, int32_t height, bool enabled) override
    {
        m_host.setScissorReference(width, height, enabled);
    }
    bool fillScratchRect(const SRECT& rect, const MATRIX& matrix) override;

    // The frames' own draws when no draw half was chosen.
    bool drawScratchRect(const SRECT& rect, const MATRIX& matrix);
    bool drawTextureRect(GPUTextureSource& source, const SRECT& sourceRect, const SRECT& destRect, int32_t blendMode,
                         const ColorTransform* transform);
    // What the prepares and draws last sent to GL is unknown again.
    void forgetDrawState();
    void releaseBuffers();
    static ProgramGenerator::Options programOptions(const GLRendererHost::Capabilities& capabilities);

    bool startFrame(const SRECT* rects, int32_t count, bool preserveDepth, bool clearing, uint32_t argb);
    bool pushScreenLayer(RenderLayer& layer);
    void keepFrameRects(const SRECT* rects, int32_t count, int32_t height);
    bool clearsScreenDirectly(const RenderLayer& layer, bool clearing) const;
    void clearScreenDirectly(uint32_t argb, bool preserveDepth);
    void limitToFrame(const RenderLayer& layer, const SRECT& frameUnion, bool preserveDepth);
    bool clearFrameRects(const SRECT* rects, int32_t count, const SRECT& frameUnion, uint32_t argb);
    void releaseRegisteredTextures();
    // A free target of the pool sized to the request, or a new one; null
    // when none can be had.
    std::unique_ptr<OffscreenTarget> takeOffscreen(int32_t pool, int32_t width, int32_t height);
    // The pool's best fit, or a new target, sized; null when none can be had.
    std::unique_ptr<OffscreenTarget> pooledTarget(int32_t pool, int32_t width, int32_t height);
    // Runs draw on a target drawing into the texture, pushed as a layer
    // over the current ones; false when the target could not be had or
    // draw failed.
    template <typename Draw>
    bool drawIntoTexture(GLTexture& texture, const Draw& draw);
    // A colour as the texture's owner keeps red and blue.
    uint32_t colourForTexture(const GLTexture& texture, uint32_t argb);
    bool compositeOffscreen(OffscreenTarget& target, const SRECT& drawn, int32_t blendMode,
                            const ColorTransform* transform);
    // What the target holds of the surface's rectangle (pixels) inside its
    // clip drawn (GL's rows), filtered or not, with the rectangle's corner
    // composed at at.
    bool composeSurface(OffscreenTarget& target, const SRECT& drawn, const SRECT& surface, SPOINT at,
                        const NodeList* filters, const ColorTransform& transform);
    // The innermost pushed target taken off, resolved, and the layer below
    // bound again: drawn gets its clip, untouched whether no draw ran on
    // it. Null when none was pushed.
    std::unique_ptr<OffscreenTarget> popPushedTarget(SRECT& drawn, bool& untouched);
    // A target of the layer pool pushed, drawing inside visible (pixels).
    bool pushOffscreenOver(const SRECT& visible);
    // The innermost layer popped and, unless nothing was drawn on it,
    // composed onto the one below by compose(target, drawn rectangle).
    template <typename Compose>
    bool popOffscreenWith(const Compose& compose);
    // A source's rectangle drawn by the chosen draw half, else by the
    // renderer's own.
    bool texturedRect(GPUTextureSource& source, const SRECT& sourceRect, const SRECT& destRect, int32_t blendMode,
                      const ColorTransform* transform);
    SRECT flipped(const SRECT& rect, int32_t height) const;

    GLRendererHost& m_host;
    // Null: the renderer's own draws.
    GLRendererParts* m_parts = nullptr;
    GLRendererHost::Capabilities m_capabilities;
    TextureFormatTable m_formats;
    int32_t m_maxTextureSize = 0;

    bool m_inFrame = false;
    bool m_flipY = true;
    bool m_tearingDown = false;
    bool m_multiRectClear = false;
    // Nothing drawn could show: the display context's scissor is empty.
    bool m_skipDraw = false;

    // 1 until the display list sets its factor, so that a prepare outside a
    // frame has a view to divide by.
    int32_t m_superSampling = 1;
    int32_t m_antiAliasLevel = 0;
    int32_t m_superSamplingShift = 0;

    int32_t m_glyphBlendMode = kBlendNormal;

    LayerStateMachine m_layers{*this};
    GpuSolidFill m_scratchFill;
    ProgramCache m_programs;
    FillPreparer m_preparer{*this};
    DrawSubmitter m_submitter{*this, m_preparer};
    GradientTextureTable m_gradients{*this};
    GLBufferNames m_bufferNames{static_cast<GLTextureHost&>(*this)};
    // Registered in the order they were made.
    std::vector<GLBufferObject*> m_buffers;

    // The frame's rectangles in the screen's rows.
    std::vector<SRECT> m_clipRects;
    // An entry is null while the renderer tears down: sources leaving then
    // must not move the others under the loop that releases them.
    std::vector<GPUTextureSource*> m_textures;
    OffscreenPool<OffscreenTarget> m_pools[2];
    // The targets of pushOffscreen, innermost last.
    std::vector<std::unique_ptr<OffscreenTarget>> m_pushedTargets;

    GpuShapeBuilder m_tessellator;
    GpuMorphRecorder m_tessellatorCompanion{m_tessellator};

    // GPU filters: the filter's object, made again for a filter whose
    // object another renderer made.
    GpuFilter* gpuFilterOf(BitmapFilter& filter);
    std::unique_ptr<GLRendererFilterHost> m_filterHost;
    std::unique_ptr<GpuAtlasBatcher> m_glyphAtlas;
};

} // namespace coreplayer
