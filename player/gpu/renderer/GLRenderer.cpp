/*
 * Runs a frame as a stack of render layers. The screen layer is pushed when a frame starts;
 * off-screen targets are pushed over it, and each is popped, resolved and drawn as a texture into
 * the layer below, unless a kept surface takes it over. Spent targets return to one of two pools.
 * Callers give rectangles in their own rows while layer clips are in GL's, so flipped() converts
 * between them when m_flipY is set. startFrame takes the host's GPU lock, and endFrame must follow
 * each successful start to give it back.
 */
#include "player/gpu/renderer/GLRenderer.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "player/gpu/GLTextureTarget.h"
#include "player/gpu/filters/GpuFilter.h"
#include "player/gpu/filters/GpuFilterFactory.h"
#include "player/gpu/glsl/GLSLSourceBuilder.h"
#include "player/gpu/renderer/GLBufferObject.h"
#include "player/gpu/renderer/GpuBitmapFill.h"
#include "player/gpu/renderer/GLKeptSurface.h"
#include "player/gpu/renderer/GLRendererFilterHost.h"
#include "player/gpu/renderer/GLRendererParts.h"
#include "player/gpu/renderer/GpuAtlasBatcher.h"
#include "player/gpu/renderer/GpuDrawState.h"
#include "player/gpu/renderer/GLTexture.h"
#include "player/gpu/renderer/RenderLayer.h"
#include "player/render/bitmap/GPUTextureSource.h"
#include "player/render/filters/NodeList.h"

namespace coreplayer {

namespace {

constexpr int32_t kClearedStencil = 0xff;

float channel(uint32_t argb, int32_t shift)
{
    return float((argb >> shift) & 0xff) / 255.0f;
}

bool sameRect(const SRECT& a, const SRECT& b)
{
    return a.xmin == b.xmin && a.xmax == b.xmax && a.ymin == b.ymin && a.ymax == b.ymax;
}

SRECT unionOf(const SRECT* rects, int32_t count)
{
    SRECT all;
    for (int32_t i = 0; i < count; ++i)
        SRECT::unionWith(all, all, rects[i]);
    return all;
}

} // namespace

// The program cache is built from m_capabilities, so that member has to be declared before
// m_programs. The lambda captures this and makes a new source builder at each call.
GLRenderer::GLRenderer(GLRendererHost& host)
    : m_host(host),
      m_capabilities(host.rendererCapabilities()),
      m_programs(reinterpret_cast<uintptr_t>(this), ProgramGenerator(programOptions(m_capabilities)),
                 [this] { return std::make_unique<GLSLSourceBuilder>(static_cast<GLTextureHost&>(*this)); })
{
}

GLRenderer::GLRenderer(GLRendererHost& host, GLRendererParts& parts) : GLRenderer(host)
{
    // From here on textured rectangles and scratch fills go through the parts instead of straight
    // to the preparer and submitter, and forgetDrawState reaches them too.
    m_parts = &parts;
}

ProgramGenerator::Options GLRenderer::programOptions(const GLRendererHost::Capabilities& capabilities)
{
    ProgramGenerator::Options options;
    options.framebufferFetch = capabilities.framebufferFetch;
    options.projectiveLookups = capabilities.projectiveLookups;
    return options;
}

GLRenderer::~GLRenderer()
{
    // Must be set before the release: it makes textures get a null renderer instead of a pointer
    // to one being destroyed, and it changes how unregisterTexture removes an entry.
    m_tearingDown = true;
    releaseResources();
}

void GLRenderer::makeCurrent()
{
    if (!m_inFrame)
        m_host.makeCurrent();
}

bool GLRenderer::initialize()
{
    m_formats.initialize(m_capabilities.prefer16BitTextures, m_capabilities.bgraTextures);
    m_maxTextureSize = m_capabilities.maxTextureSize;
    return true;
}

bool GLRenderer::beginFrame(const SRECT& rect, bool preserveDepth)
{
    return startFrame(&rect, 1, preserveDepth, false, 0);
}

bool GLRenderer::beginFrameAndClear(const SRECT* rects, int32_t count, uint32_t argb)
{
    return startFrame(rects, count, false, true, argb);
}

// Empty rectangles are dropped before the lock is taken, so a frame with nothing to paint returns
// with nothing to undo. After the lock each failure has to release it: a layer that cannot be
// pushed is unlocked here, and a failed rectangle clear goes through endFrame. A false answer
// therefore means the caller must not call endFrame.
bool GLRenderer::startFrame(const SRECT* rects, int32_t count, bool preserveDepth, bool clearing, uint32_t argb)
{
    makeCurrent();
    std::vector<SRECT> painted;
    for (int32_t i = 0; i < count; ++i) {
        if (!rects[i].isEmpty())
            painted.push_back(rects[i]);
    }
    if (painted.empty())
        return false;

    m_host.lockGpu(kLockFrame);
    RenderLayer* layer = m_host.screenLayer();
    if (!layer || !pushScreenLayer(*layer)) {
        m_host.unlockGpu();
        return false;
    }
    keepFrameRects(painted.data(), int32_t(painted.size()), layer->height());
    layer->usedBuffers |= RenderLayer::kColorBuffer;

    // The direct path returns before limitToFrame, so it pushes no scissor clip and requests no
    // clears from the layer stack; the host clears the buffers at once.
    if (clearsScreenDirectly(*layer, clearing)) {
        clearScreenDirectly(argb, preserveDepth);
        m_inFrame = true;
        return true;
    }
    const SRECT frameUnion = unionOf(painted.data(), int32_t(painted.size()));
    limitToFrame(*layer, frameUnion, preserveDepth);
    if (clearing && !clearFrameRects(painted.data(), int32_t(painted.size()), frameUnion, argb))
        return false;
    m_inFrame = true;
    return true;
}

bool GLRenderer::pushScreenLayer(RenderLayer& layer)
{
    // Only a push onto an empty stack marks the state dirty; layers pushed over others keep
    // relying on the state tracked so far.
    if (m_capabilities.sharedState && m_layers.layerCount() == 0)
        m_host.markStateDirty();
    return layer.attach(0) && m_layers.pushLayer(layer);
}

void GLRenderer::keepFrameRects(const SRECT* rects, int32_t count, int32_t height)
{
    m_clipRects.assign(rects, rects + count);
    if (!m_flipY)
        return;
    for (SRECT& rect : m_clipRects) {
        // ymin is overwritten first, so its old value is saved for the new ymax.
        const int32_t top = rect.ymin;
        rect.ymin = height - rect.ymax;
        rect.ymax = height - top;
    }
}

bool GLRenderer::clearsScreenDirectly(const RenderLayer& layer, bool clearing) const
{
    return clearing && layer.clearsDirectly() && m_capabilities.directClear;
}

void GLRenderer::clearScreenDirectly(uint32_t argb, bool preserveDepth)
{
    // The colour is split in the order red, green, blue, alpha: 0xff336699 gives 0.2, 0.4, 0.6 and
    // 1.
    m_host.clearBuffers(!preserveDepth, !preserveDepth, kClearedStencil, channel(argb, 16), channel(argb, 8),
                        channel(argb, 0), channel(argb, 24), 1.0f);
}

void GLRenderer::limitToFrame(const RenderLayer& layer, const SRECT& frameUnion, bool preserveDepth)
{
    // A union equal to the layer's bounds needs no clip. With preserveDepth the function ends
    // after this step, so neither a depth nor a stencil clear is requested.
    if (!sameRect(frameUnion, layer.bounds))
        m_layers.pushScissorClip(frameUnion);
    if (preserveDepth)
        return;
    m_layers.requestDepthClear(true);
    if (m_capabilities.stencilBuffer)
        m_layers.requestStencilClear(m_layers.stencilAllBits());
}

// One rectangle equals the frame's union, so a plain clear inside the limits set by limitToFrame
// covers just that rectangle. Several need more: rectangles at x 0 to 10 and 90 to 100 have the
// union 0 to 100, and a clear would also paint the gap. They are drawn one by one as the shape of
// a mask with colour writes on. The mask stays open for the frame's drawing, and m_multiRectClear
// tells endFrame to close it.
bool GLRenderer::clearFrameRects(const SRECT* rects, int32_t count, const SRECT& frameUnion, uint32_t argb)
{
    if (count == 1) {
        m_layers.clear(argb, nullptr);
        return true;
    }
    m_multiRectClear = true;
    m_layers.setMaskColorWrite(true);
    m_scratchFill.setArgb(argb);
    m_scratchFill.translucent = false;
    m_layers.beginMask(frameUnion);
    MATRIX scale;
    // The rectangles are scaled by the super-sampling factor: at factor 2 an xmax of 50 lands at
    // 100.
    MATRIX::setScaleFixed(m_superSampling * MATRIX::kOne, m_superSampling * MATRIX::kOne, scale);
    bool filled = true;
    for (int32_t i = 0; i < count && filled; ++i)
        filled = fillScratchRect(rects[i], scale);
    m_layers.endMaskShape();
    if (filled)
        return true;
    // Layer, mask and lock are all held by now, so the frame is treated as started and endFrame
    // undoes them in the usual order.
    m_inFrame = true;
    endFrame();
    return false;
}

// The order mirrors the start: the atlas ends while the screen layer is still on the stack, then
// the mask of a multi-rectangle clear closes, then the layer is popped and finished. The lock goes
// last because the steps before it still work on the layer.
void GLRenderer::endFrame()
{
    if (m_glyphAtlas)
        m_glyphAtlas->endFrame();
    if (m_multiRectClear) {
        m_layers.endMask();
        m_multiRectClear = false;
    }
    if (RenderLayer* layer = m_layers.currentLayer()) {
        m_layers.popLayer();
        layer->finish();
    }
    m_host.unlockGpu();
    m_inFrame = false;
}

// Brings GL and the renderer's memory of it back into step: remembered attributes and program are
// forgotten, so the next draw sets them again, and blending and both buffer bindings return to a
// known state.
void GLRenderer::resetState()
{
    forgetDrawState();
    const host::GlApi& api = gl();
    m_preparer.blendState().reset(api);
    api.glBindBuffer(GL_ARRAY_BUFFER, 0);
    api.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void GLRenderer::forgetDrawState()
{
    m_submitter.attributes().forget();
    m_programs.forgetCurrentProgram();
    if (m_parts)
        m_parts->forgetDrawState();
}

// The factor gives two derived values. The anti-alias level is 0 for a factor up to 1, 1 for 2 and
// 2 for more, capped by the capabilities. The shift is the factor's base-two logarithm rounded
// down: 4 gives 2, and 3 gives 1. The cap does not change m_superSampling, so factor 4 with a
// highest level of 1 still scales by 4.
void GLRenderer::setSuperSampling(int32_t factor)
{
    m_host.setAntiAliasLevel(factor);
    m_superSampling = factor;
    const int32_t level = factor <= 1 ? 0 : factor == 2 ? 1 : 2;
    m_antiAliasLevel = std::max(0, std::min(level, m_capabilities.maxAntiAliasLevel));
    m_superSamplingShift = 0;
    for (int32_t rest = factor; rest > 1; rest >>= 1)
        ++m_superSamplingShift;
}

void GLRenderer::clear(uint32_t argb, const SRECT* rect)
{
    m_layers.clear(argb, rect);
}

bool GLRenderer::pushOffscreen(const SRECT& clip)
{
    RenderLayer* below = m_layers.currentLayer();
    if (!below)
        return false;
    SRECT visible;
    // The clip below is kept in GL's rows and the argument is in the caller's, so the first is
    // flipped before the two can be intersected.
    SRECT::intersect(visible, flipped(below->activeClip(), below->height()), clip);
    return pushOffscreenOver(visible);
}

bool GLRenderer::pushSurfaceOffscreen(const SRECT& surface)
{
    // Unlike pushOffscreen this ignores the clip of the layer below, so the parts of the surface
    // that it hides are drawn as well.
    return m_layers.currentLayer() && pushOffscreenOver(surface);
}

// The target asks for the size of the layer below, so coordinates mean the same on both and the
// result can be composited in place. A current layer is required; both callers check for one.
bool GLRenderer::pushOffscreenOver(const SRECT& visible)
{
    RenderLayer* below = m_layers.currentLayer();
    std::unique_ptr<OffscreenTarget> target = takeOffscreen(kLayerPool, below->width(), below->height());
    if (!target)
        return false;
    if (!m_layers.pushLayer(*target)) {
        m_pools[kLayerPool].give(std::move(target));
        return false;
    }
    m_layers.pushScissorClip(visible);
    // The transparent clear is only armed here and runs with the first draw. popPushedTarget
    // relies on that: a clear still armed at the pop means that nothing was drawn.
    m_layers.clear(0, nullptr);
    m_layers.requestDepthClear(false);
    m_pushedTargets.push_back(std::move(target));
    return true;
}

std::unique_ptr<OffscreenTarget> GLRenderer::takeOffscreen(int32_t pool, int32_t width, int32_t height)
{
    std::unique_ptr<OffscreenTarget> target = pooledTarget(pool, width, height);
    // A null target leaves by the same return. One that exists but fails to attach goes back to
    // its pool, so the framebuffer is not lost.
    if (!target || target->attach(pool))
        return target;
    m_pools[pool].give(std::move(target));
    return nullptr;
}

std::unique_ptr<OffscreenTarget> GLRenderer::pooledTarget(int32_t pool, int32_t width, int32_t height)
{
    std::unique_ptr<OffscreenTarget> target = m_pools[pool].takeBestFit(width, height);
    if (!target) {
        std::unique_ptr<GLTextureTarget> framebuffer = m_host.makeTextureTarget();
        if (!framebuffer)
            return nullptr;
        target = std::make_unique<OffscreenTarget>(static_cast<GLTextureHost&>(*this), std::move(framebuffer), pool);
    }
    // Applied to reused targets as well as new ones, since setSuperSampling may have changed the
    // level since the target was last used.
    target->framebufferTarget().setAntiAliasLevel(m_antiAliasLevel);
    target->framebufferTarget().setSize(width, height);
    return target;
}

bool GLRenderer::fillTexture(GLTexture& texture, const SRECT& rect, uint32_t argb)
{
    const uint32_t colour = colourForTexture(texture, argb);
    // The clear has no result of its own, so the lambda answers true; drawIntoTexture then runs
    // the clear, as no draw follows to trigger it.
    return drawIntoTexture(texture, [&] {
        m_layers.clear(colour, &rect);
        return true;
    });
}

bool GLRenderer::copyIntoTexture(GLTexture& texture, GPUTextureSource& source, const SRECT& sourceRect,
                                 const SRECT& destRect, int32_t blendMode)
{
    return drawIntoTexture(texture, [&] { return texturedRect(source, sourceRect, destRect, blendMode, nullptr); });
}

// The pooled target lends only its framebuffer, with the caller's texture attached to receive the
// pixels. The texture is detached before the target returns to the pool, on failure too; otherwise
// the next user of the target would still be tied to it. The answer is false unless the attach,
// the push and the draw all succeed.
template <typename Draw>
bool GLRenderer::drawIntoTexture(GLTexture& texture, const Draw& draw)
{
    makeCurrent();
    std::unique_ptr<OffscreenTarget> target =
        pooledTarget(kTexturePool, texture.requestedWidth(), texture.requestedHeight());
    if (!target)
        return false;
    bool drawn = false;
    if (target->attachTexture(texture) && m_layers.pushLayer(*target)) {
        drawn = draw();
        m_layers.performPendingClears();
        // The set resolves before the layer below is bound again.
        target->endDraw();
        m_layers.popLayer();
    }
    target->detachTexture();
    m_pools[kTexturePool].give(std::move(target));
    return drawn;
}

uint32_t GLRenderer::colourForTexture(const GLTexture& texture, uint32_t argb)
{
    // Pixels kept blue first without the driver's BGRA formats are sampled
    // swapped; a colour cleared into them must be swapped the same way.
    GPUTextureSource* owner = texture.owner();
    if (!owner || m_capabilities.bgraTextures || !(owner->textureFlags(this) & kSwapRedBlue))
        return argb;
    // Alpha and green stay while red and blue change places: 0xff112233 becomes 0xff332211.
    return (argb & 0xff00ff00) | ((argb >> 16) & 0xff) | ((argb & 0xff) << 16);
}

// Takes the newest target off the stack and makes the layer below current again. drawn is the
// target's clip in GL's rows; it and the armed clears are read before finish() ends the target's
// drawing. With nothing pushed, the answer is null and both outputs keep the caller's values.
std::unique_ptr<OffscreenTarget> GLRenderer::popPushedTarget(SRECT& drawn, bool& untouched)
{
    if (m_pushedTargets.empty())
        return nullptr;
    std::unique_ptr<OffscreenTarget> target = std::move(m_pushedTargets.back());
    m_pushedTargets.pop_back();
    // A colour clear still armed: no draw ran on the target.
    untouched = (target->armedClears & RenderLayer::kColorBuffer) != 0;
    drawn = target->activeClip();
    // The set resolves before the layer below is bound again.
    target->finish();
    m_layers.popLayer();
    return target;
}

template <typename Compose>
bool GLRenderer::popOffscreenWith(const Compose& compose)
{
    SRECT drawn;
    bool untouched = false;
    std::unique_ptr<OffscreenTarget> target = popPushedTarget(drawn, untouched);
    if (!target)
        return false;
    bool composited = true;
    // An untouched target still holds the pixels of an earlier use, because its clear never ran,
    // so composing it would show them. Skipping it counts as success, and the target returns to
    // the pool either way.
    if (!untouched && m_layers.currentLayer())
        composited = compose(*target, drawn);
    m_pools[kLayerPool].give(std::move(target));
    return composited;
}

bool GLRenderer::popOffscreen(int32_t blendMode, const ColorTransform* transform)
{
    return popOffscreenWith([&](OffscreenTarget& target, const SRECT& drawn) {
        return compositeOffscreen(target, drawn, blendMode, transform);
    });
}

bool GLRenderer::popFilteredOffscreen(const SRECT& surface, const NodeList* filters, const ColorTransform& transform)
{
    return popOffscreenWith([&](OffscreenTarget& target, const SRECT& drawn) {
        // The destination corner is the surface's own, so the picture lands where it was drawn,
        // without a shift.
        return composeSurface(target, drawn, surface, SPOINT{surface.xmin, surface.ymin}, filters, transform);
    });
}

bool GLRenderer::popKeptOffscreen(const SRECT& surface, GLKeptSurface& kept, const NodeList* filters,
                                  const ColorTransform& transform)
{
    if (!keepOffscreen(surface, kept))
        return false;
    // An empty kept surface after a successful keep means the object drew nothing, which is no
    // failure.
    return !m_layers.currentLayer() || !kept.layer() || drawKeptSurface(kept, surface, filters, transform);
}

bool GLRenderer::keepOffscreen(const SRECT& surface, GLKeptSurface& kept)
{
    SRECT drawn;
    bool untouched = false;
    std::unique_ptr<OffscreenTarget> target = popPushedTarget(drawn, untouched);
    if (!target)
        return false;
    // Untouched, the target holds what an earlier use left: there is
    // nothing to keep or compose.
    if (untouched) {
        m_pools[kLayerPool].give(std::move(target));
        // Keeping null retires the earlier picture, which would otherwise pass for the current
        // one. It also advances the generation.
        if (std::unique_ptr<OffscreenTarget> before = kept.keep(nullptr, SRECT{}, SRECT{}, SRECT{}))
            m_pools[kLayerPool].give(std::move(before));
        return true;
    }
    SRECT area;
    // The clip is brought into the caller's rows, cut to the surface and then made relative to its
    // corner. With a surface from x 100 to 300 and a clip from 150 to 400, the cut is 150 to 300
    // and the area 50 to 200.
    SRECT::intersect(area, flipped(drawn, target->framebufferHeight()), surface);
    if (!area.isEmpty())
        area = SRECT{area.xmin - surface.xmin, area.xmax - surface.xmin, area.ymin - surface.ymin,
                     area.ymax - surface.ymin};
    if (std::unique_ptr<OffscreenTarget> before = kept.keep(std::move(target), drawn, surface, area))
        m_pools[kLayerPool].give(std::move(before));
    return true;
}

void GLRenderer::discardOffscreen()
{
    SRECT drawn;
    bool untouched = false;
    if (std::unique_ptr<OffscreenTarget> target = popPushedTarget(drawn, untouched))
        m_pools[kLayerPool].give(std::move(target));
}

bool GLRenderer::drawKeptSurfaceThrough(GLKeptSurface& kept, const MATRIX& placement, const ColorTransform& transform)
{
    OffscreenTarget* layer = kept.layer();
    if (!layer || !m_layers.currentLayer())
        return false;
    // The layer's texels onto the picture's twips, its rows as GL keeps
    // them, sampled at the nearest texel as the software samples its
    // surface.
    const SRECT& at = kept.placed();
    const float h = float(layer->framebufferHeight());
    // A texel is 20 twips wide, and the offsets move the surface's corner to the origin. With a
    // layer 600 rows high and the surface at ymin 100, GL row 500 maps to -10000 + 10000 = 0, the
    // picture's top, and row 499 to 20, one pixel down.
    const float flippedRows[6] = {20, 0, 0, -20, -20.0f * float(at.xmin), 20.0f * (h - float(at.ymin))};
    const float rows[6] = {20, 0, 0, 20, -20.0f * float(at.xmin), -20.0f * float(at.ymin)};
    GpuBitmapFill fill;
    fill.bitmap = layer;
    fill.translucent = true;
    fill.setFloatMatrix(m_flipY ? flippedRows : rows);
    GpuDrawState state;
    state.matrix = placement;
    state.colorTransform = transform;
    if (!prepareFill(state, nullptr, 0, &fill, nullptr, kBlendNormal, nullptr))
        return false;
    // The rectangle is in the picture's twips, as the fill's matrix is: a surface 50 pixels wide
    // spans 1000. The placement matrix takes it to the target.
    return drawRect(0, 0, 20.0f * float(kept.width()), 20.0f * float(kept.height()));
}

bool GLRenderer::drawKeptSurfaceProjected(GLKeptSurface& kept, const Vector4* vertices, int32_t count, SPOINT offset,
                                          const float (&mapping)[16], const ColorTransform& transform)
{
    OffscreenTarget* layer = kept.layer();
    // The limit on count keeps the fixed arrays below within their bounds, and fewer than three
    // vertices make no triangle.
    if (!layer || !m_layers.currentLayer() || count < 3 || count > kMostPolygonVertices || kept.width() <= 0
        || kept.height() <= 0)
        return false;
    // The picture's fractions onto the layer's texture, its rows as GL
    // keeps them: the corners of the picture fall on its corner texels'
    // centres, where the software's surface puts them, and between them it
    // is sampled smoothly as the software samples it. The map is affine
    // in (u w, v w, w), so it folds into the mapping's columns.
    const SRECT& at = kept.placed();
    const float textureWidth = float(layer->textureWidth());
    const float textureHeight = float(layer->textureHeight());
    // One less than the size, since the span runs from the first texel's centre to the last one's.
    // A picture 100 wide at xmin 40 runs from 40.5 to 139.5.
    const float width = float(kept.width() - 1);
    const float height = float(kept.height() - 1);
    const float left = float(at.xmin) + 0.5f;
    // With flipped rows the picture's top is its highest GL row: height 600 and ymin 100 give
    // 499.5, the centre of row 499. The negative step then walks down the picture.
    const float top = m_flipY ? float(layer->framebufferHeight() - at.ymin) - 0.5f : float(at.ymin) + 0.5f;
    const float down = m_flipY ? -height : height;
    float rows[16];
    for (int32_t r = 0; r < 4; ++r) {
        const float u = mapping[4 * r];
        const float v = mapping[4 * r + 1];
        const float w = mapping[4 * r + 2];
        // The offset is multiplied by w so that the later division by w restores it: the result is
        // (left + width * u / w) / textureWidth.
        rows[4 * r] = (left * w + width * u) / textureWidth;
        rows[4 * r + 1] = (top * w + down * v) / textureHeight;
        rows[4 * r + 2] = w;
        rows[4 * r + 3] = mapping[4 * r + 3];
    }
    GpuBitmapFill fill;
    fill.bitmap = layer;
    fill.translucent = true;
    fill.smooth = 1;
    fill.setMatrix4(rows);
    GpuDrawState state;
    MATRIX::setScaleFloat(state.matrix, 1, 1);
    state.matrix.tx = offset.x;
    state.matrix.ty = offset.y;
    state.colorTransform = transform;
    if (!prepareFill(state, nullptr, 0, &fill, nullptr, kBlendNormal, nullptr))
        return false;
    // Only x and y are passed on; the perspective is carried by the fill's matrix.
    float positions[2 * kMostPolygonVertices];
    for (int32_t i = 0; i < count; ++i) {
        positions[2 * i] = vertices[i].x;
        positions[2 * i + 1] = vertices[i].y;
    }
    // A fan from the first vertex covers the convex polygon.
    uint16_t indices[3 * (kMostPolygonVertices - 2)];
    // Five vertices give the triangles 0 1 2, 0 2 3 and 0 3 4, which are the 3 * (5 - 2) = 9
    // indices drawn below.
    for (int32_t i = 0; i + 2 < count; ++i) {
        indices[3 * i] = 0;
        indices[3 * i + 1] = uint16_t(i + 1);
        indices[3 * i + 2] = uint16_t(i + 2);
    }
    return drawTriangles(positions, nullptr, indices, 3 * (count - 2));
}

bool GLRenderer::drawKeptSurface(GLKeptSurface& kept, const SRECT& surface, const NodeList* filters,
                                 const ColorTransform& transform)
{
    OffscreenTarget* layer = kept.layer();
    if (!layer || !m_layers.currentLayer())
        return false;
    // The source is found from where the surface lay when it was kept, and only the corner of the
    // rectangle given now is used, so a picture can be drawn again at a new place without being
    // redrawn itself.
    return composeSurface(*layer, kept.drawnClip(), kept.placed(), SPOINT{surface.xmin, surface.ymin}, filters,
                          transform);
}

bool GLRenderer::maskByKeptSurface(GLKeptSurface& mask, const SRECT& maskSurface, const NodeList* filters,
                                   const ColorTransform& transform, const SRECT& surface)
{
    if (!m_layers.currentLayer())
        return false;
    // The mask as it shows, filtered, on a layer of its own over the
    // surface; that layer's alpha then scales the surface's pixels, its
    // transparency clearing them.
    bool masked = mask.layer() && pushSurfaceOffscreen(surface);
    if (masked) {
        drawKeptSurface(mask, maskSurface, filters, transform);
        SRECT drawn;
        bool untouched = false;
        std::unique_ptr<OffscreenTarget> target = popPushedTarget(drawn, untouched);
        masked = target && !untouched && compositeOffscreen(*target, drawn, kBlendAlpha, nullptr);
        if (target)
            m_pools[kLayerPool].give(std::move(target));
    }
    // Without a mask picture nothing of the surface may show, so its rectangle is made
    // transparent. The clear is run at once, since no draw need follow to trigger it.
    if (!masked) {
        m_layers.clear(0, &surface);
        m_layers.performPendingClears();
    }
    return masked;
}

bool GLRenderer::composeSurface(OffscreenTarget& target, const SRECT& drawn, const SRECT& surface, SPOINT at,
                                const NodeList* filters, const ColorTransform& transform)
{
    GpuDrawState state;
    state.colorTransform = transform;
    // The filters read the surface alone, as they read a software
    // surface, and spread from it over the layer's clip.
    SRECT area;
    // drawn is in GL's rows and surface in the caller's, so the surface is flipped to meet it. The
    // common part is then flipped back for the source rectangle.
    SRECT::intersect(area, drawn, flipped(surface, target.framebufferHeight()));
    if (area.isEmpty())
        return true;
    const SRECT source = flipped(area, target.framebufferHeight());
    // The destination has the source's size, shifted by the distance from the surface's corner to
    // at: a corner at x 100 drawn at 130 moves everything 30 to the right.
    const SRECT destination{source.xmin + at.x - surface.xmin, source.xmax + at.x - surface.xmin,
                            source.ymin + at.y - surface.ymin, source.ymax + at.y - surface.ymin};
    // When the filters cannot be made or applied, the surface is still drawn below, only
    // unfiltered.
    if (filters && !filters->empty() && applyFilters(target, source, destination, *filters, &state, 1.0f, 1.0f))
        return true;
    return texturedRect(target, source, destination, kBlendNormal, &transform);
}

bool GLRenderer::compositeOffscreen(OffscreenTarget& target, const SRECT& drawn, int32_t blendMode,
                                    const ColorTransform* transform)
{
    // One GL rectangle is converted with each side's own height, so both describe the same GL rows
    // even when target and layer differ in height. The layer below must already be current.
    const SRECT source = flipped(drawn, target.framebufferHeight());
    const SRECT destination = flipped(drawn, m_layers.currentLayer()->height());
    return texturedRect(target, source, destination, blendMode, transform);
}

bool GLRenderer::texturedRect(GPUTextureSource& source, const SRECT& sourceRect, const SRECT& destRect,
                              int32_t blendMode, const ColorTransform* transform)
{
    if (m_parts)
        return m_parts->drawTextureRect(source, sourceRect, destRect, blendMode, transform);
    return drawTextureRect(source, sourceRect, destRect, blendMode, transform);
}

// The conversion is its own inverse and serves both directions: at height 100, rows 10 to 30
// become 70 to 90, and 70 to 90 become 10 to 30 again.
SRECT GLRenderer::flipped(const SRECT& rect, int32_t height) const
{
    if (!m_flipY || rect.isEmpty())
        return rect;
    return SRECT{rect.xmin, rect.xmax, height - rect.ymax, height - rect.ymin};
}

std::unique_ptr<GpuTexture> GLRenderer::createTexture(GPUTextureSource* owner)
{
    return std::make_unique<GLTexture>(static_cast<GLTextureHost&>(*this), owner);
}

void GLRenderer::pushClip(const SRECT& rect)
{
    m_layers.pushClip(rect);
}

void GLRenderer::popClip()
{
    m_layers.popClip();
}

void GLRenderer::registerTexture(GPUTextureSource* source)
{
    // A source listed twice would be released twice and would leave a stale pointer behind after
    // one unregister, so duplicates are ignored.
    if (source && !isTextureRegistered(source))
        m_textures.push_back(source);
}

void GLRenderer::unregisterTexture(GPUTextureSource* source)
{
    auto found = std::find(m_textures.begin(), m_textures.end(), source);
    if (found == m_textures.end() || !source)
        return;
    // During teardown the slot is only emptied, so the entries keep their places while
    // releaseRegisteredTextures walks them; that function clears the list afterwards.
    if (m_tearingDown)
        *found = nullptr;
    else
        m_textures.erase(found);
}

bool GLRenderer::isTextureRegistered(const GPUTextureSource* source) const
{
    return source && std::find(m_textures.begin(), m_textures.end(), source) != m_textures.end();
}

void GLRenderer::beginUniqueDepth()
{
    m_layers.beginUniqueDepth();
}

void GLRenderer::endUniqueDepth()
{
    m_layers.endUniqueDepth();
}

bool GLRenderer::isBuildingMask() const
{
    return m_layers.isBuildingMask();
}

int32_t GLRenderer::maskCount() const
{
    return int32_t(m_layers.maskCount());
}

void GLRenderer::beginMask(const SRECT& bounds)
{
    m_layers.beginMask(bounds);
}

void GLRenderer::endMaskShape()
{
    m_layers.endMaskShape();
}

void GLRenderer::beginRectMask(const SRECT& rect, const MATRIX* matrix)
{
    m_layers.beginRectMask(rect, matrix);
}

void GLRenderer::endMask()
{
    m_layers.endMask();
}

void GLRenderer::beginStencilClear(int32_t fillRule)
{
    // The rule arrives as a number and is reduced to a flag: whatever is not zero counts as true.
    m_layers.beginStencilClear(fillRule != 0);
}

void GLRenderer::beginStencilShape()
{
    m_layers.beginStencilShape();
}

void GLRenderer::beginStencilContent()
{
    m_layers.beginStencilContent();
}

void GLRenderer::endStencil()
{
    m_layers.endStencil();
}

int32_t GLRenderer::stencilMode() const
{
    return m_layers.stencilMode();
}

bool GLRenderer::stencilEvenOdd() const
{
    return m_layers.stencilEvenOdd();
}

bool GLRenderer::uniqueDepthActive() const
{
    return m_layers.uniqueDepthActive();
}

GpuAtlasBatcher& GLRenderer::glyphAtlas()
{
    if (!m_glyphAtlas)
        m_glyphAtlas = std::make_unique<GpuAtlasBatcher>(*this);
    return *m_glyphAtlas;
}

void GLRenderer::releaseResources()
{
    // The atlas's textures go with the renderer's own below.
    if (m_glyphAtlas)
        m_glyphAtlas->clear();
    GLResourceList::releaseResources();
    m_gradients.clear();
    // GL keeps a program that is in use until another replaces it.
    if (m_programs.currentProgram())
        gl().glUseProgram(0);
    m_programs.clear();
    forgetDrawState();
    releaseRegisteredTextures();
    // Each buffer hands its name to m_bufferNames here, so deleteAll has to come later, or those
    // names would stay allocated in GL.
    releaseBuffers();
    if (m_filterHost)
        m_filterHost->releaseResources();
    m_bufferNames.deleteAll();
    m_pools[kLayerPool].clear();
    m_pools[kTexturePool].clear();
}

void GLRenderer::releaseBuffers()
{
    // leaveHost does not unregister the buffer, so the list keeps its size during the walk. The
    // buffers may outlive the renderer, because their destructors no longer call it.
    for (size_t i = m_buffers.size(); i > 0; --i)
        m_buffers[i - 1]->leaveHost();
    m_buffers.clear();
}

std::unique_ptr<GLBufferObject> GLRenderer::createBuffer()
{
    auto buffer = std::make_unique<GLBufferObject>(static_cast<GLBufferHost&>(*this));
    // The caller owns the buffer. The list holds a plain pointer, which the buffer's destructor
    // takes out through unregisterBuffer.
    m_buffers.push_back(buffer.get());
    return buffer;
}

void GLRenderer::unregisterBuffer(GLBufferObject* buffer)
{
    auto found = std::find(m_buffers.begin(), m_buffers.end(), buffer);
    if (found != m_buffers.end())
        m_buffers.erase(found);
}

void GLRenderer::releaseRegisteredTextures()
{
    IGPURenderInterface* renderer = m_tearingDown ? nullptr : this;
    for (size_t i = m_textures.size(); i > 0; --i) {
        // Releasing a source may unregister it or others and so shorten the list. The walk goes
        // backwards and checks the index again each time; emptied slots are passed over.
        if (i - 1 < m_textures.size() && m_textures[i - 1])
            m_textures[i - 1]->releaseTexture(renderer, false);
    }
    if (m_tearingDown)
        m_textures.clear();
}

bool GLRenderer::fillScratchRect(const SRECT& rect, const MATRIX& matrix)
{
    if (m_parts)
        return m_parts->fillScratchRect(rect, matrix);
    return drawScratchRect(rect, matrix);
}

bool GLRenderer::drawScratchRect(const SRECT& rect, const MATRIX& matrix)
{
    GpuDrawState state;
    state.matrix = matrix;
    // The colour comes from m_scratchFill, which has to be set before the call, as clearFrameRects
    // does.
    if (!m_preparer.prepareFill(state, nullptr, 0, &m_scratchFill, nullptr, kBlendNormal, nullptr))
        return false;
    return m_submitter.drawRect(float(rect.xmin), float(rect.ymin), float(rect.xmax), float(rect.ymax));
}

bool GLRenderer::drawTextureRect(GPUTextureSource& source, const SRECT& sourceRect, const SRECT& destRect,
                                 int32_t blendMode, const ColorTransform* transform)
{
    // Only the colour record's transform is read; its empty blend stack
    // leaves the mode to the default.
    GpuDrawState record;
    if (transform)
        record.colorTransform = *transform;
    if (!m_preparer.prepareTextureRect(&source, sourceRect, destRect, transform ? &record : nullptr, blendMode))
        return false;
    return m_submitter.drawUnitQuad();
}

GPUTextureSource* GLRenderer::gradientTexture(const GpuGradientFill& fill, const ColorTransform* transform)
{
    return m_gradients.gradientTexture(fill, transform);
}

bool GLRenderer::bindTexture(GPUTextureSource& source, int32_t unit, int32_t lod, int32_t filterMode)
{
    return source.bindTexture(this, unit, lod, filterMode);
}

uint32_t GLRenderer::textureFlags(const GPUTextureSource& source)
{
    return source.textureFlags(this);
}

void GLRenderer::setGlyphBlend(const GpuBlendModes* stack)
{
    m_glyphBlendMode = effectiveBlend(stack, kBlendNormal);
}

bool GLRenderer::blendNeedsLayer(const GpuBlendModes* stack, bool forced) const
{
    if (forced)
        return true;
    const int32_t mode = effectiveBlend(stack, kBlendNormal);
    // The test depends on the order of the blend constants: modes up to kBlendLayer, and alpha and
    // erase beyond it, need no layer unless forced.
    return mode > kBlendLayer && mode != kBlendAlpha && mode != kBlendErase;
}

void GLRenderer::clampTextureSize(int32_t& width, int32_t& height) const
{
    // Each side is limited on its own, so proportions can change: 8192 x 1000 with a limit of 4096
    // becomes 4096 x 1000. The limit is set by initialize(), which must have run before.
    width = std::min(width, m_maxTextureSize);
    height = std::min(height, m_maxTextureSize);
}

// GPU filters.

GLRendererFilterHost& GLRenderer::filterHost()
{
    if (!m_filterHost) {
        m_filterHost = std::make_unique<GLRendererFilterHost>(
            *this, [this] { return std::make_unique<GLSLSourceBuilder>(static_cast<GLTextureHost&>(*this)); });
    }
    return *m_filterHost;
}

std::unique_ptr<FilterGpuObject> GLRenderer::createFilterRenderer(BitmapFilter& filter)
{
    return GpuFilterFactory::create(filterHost(), filter.parameters());
}

GpuFilter* GLRenderer::gpuFilterOf(BitmapFilter& filter)
{
    const auto* made = static_cast<const GpuFilter*>(filter.gpuResource());
    // A filter can arrive with a resource made for another filter host; that one is let go before
    // the filter is attached to this renderer.
    if (made && !made->madeFor(filterHost()))
        filter.releaseGpuResource();
    filter.attachGpuResource(*this);
    return static_cast<GpuFilter*>(filter.gpuResource());
}

bool GLRenderer::applyFilters(GPUTextureSource& source, const SRECT& sourceRect, const SRECT& destRect,
                              const NodeList& list, const GpuDrawState* context, float scaleX, float scaleY)
{
    m_skipDraw = false;
    std::vector<GpuFilter*> filters;
    // All GPU filters are gathered before the first one runs, so a filter that cannot be made
    // leaves the layer undrawn and the caller can still draw the source unfiltered.
    for (BitmapFilter* filter = list.head(); filter; filter = filter->nextFilter()) {
        GpuFilter* gpu = gpuFilterOf(*filter);
        if (!gpu)
            return false;
        filters.push_back(gpu);
    }
    const RenderLayer* layer = m_layers.currentLayer();
    if (filters.empty() || !layer)
        return false;
    if (sourceRect.isEmpty() || destRect.isEmpty())
        return true;
    // Source and destination are flipped with their own heights, as the texture and the layer can
    // differ in size.
    SRECT input = flipped(sourceRect, source.contentHeight());
    const SRECT dest = flipped(destRect, layer->height());
    FilterRectF output{float(dest.xmin), float(dest.ymin), float(dest.xmax), float(dest.ymax)};
    GLRendererFilterHost& host = filterHost();
    bool applied = true;
    GPUTextureSource* texture = &source;
    // The filters form a chain: the first reads the source, and each later one reads the current
    // filter target. With three filters only the pass with i = 2 is told that it is the last. A
    // failed pass or a missing target ends the loop and makes the answer false.
    for (size_t i = 0; i < filters.size() && applied; ++i) {
        if (i > 0)
            texture = host.filterTarget(GpuFilterHost::kCurrent);
        applied = texture && filters[i]->apply(*texture, i + 1 == filters.size(), input, output, context, scaleX, scaleY);
    }
    host.swapFilterTargets();
    return applied;
}

} // namespace coreplayer
