/*
 * Gives bitmap filters what they need from the GL renderer: two offscreen targets to pass pixels
 * between, textures for a gradient ramp and a displacement map, and control of blend and scissor
 * state. A pass fetches a target, begins it as a renderer layer, draws, and ends it, after which
 * the targets can be swapped so that the result feeds the next pass. Since this bypasses some of
 * the renderer's own bookkeeping, the restore and forget methods bring the recorded state and GL
 * back together.
 */
#include "player/gpu/renderer/GLRendererFilterHost.h"

#include <GLES2/gl2.h>

#include <utility>

#include "player/geom/ColorTransform.h"
#include "player/gpu/renderer/GLRenderer.h"
#include "player/gpu/renderer/GradientRampTexture.h"
#include "player/gpu/renderer/TextureFormatTable.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/bitmap/GpuTexture.h"

namespace coreplayer {

namespace {

// The map's pixel words, little-endian, are blue, green, red, alpha bytes.
constexpr int32_t kMapRow = TextureFormatTable::kBgra8888;

} // namespace

GLRendererFilterHost::GLRendererFilterHost(GLRenderer& renderer, SourceFactory sources)
    : m_renderer(renderer), m_sources(std::move(sources)), m_ramp(renderer), m_map(renderer)
{
}

GLRendererFilterHost::~GLRendererFilterHost()
{
    releaseResources();
}

const host::GlApi& GLRendererFilterHost::gl()
{
    return m_renderer.gl();
}

GLTextureHost& GLRendererFilterHost::textureHost()
{
    return m_renderer;
}

IGPURenderInterface* GLRendererFilterHost::renderer()
{
    return &m_renderer;
}

bool GLRendererFilterHost::flipY() const
{
    return m_renderer.flipY();
}

// Filter targets never multisample: each pass covers whole pixels.
OffscreenTarget* GLRendererFilterHost::filterTarget(FilterTarget which)
{
    // Targets are made on first use and then reused. If no framebuffer can be made the slot stays
    // empty, so a later call tries again.
    std::unique_ptr<OffscreenTarget>& target = m_targets[which];
    if (!target) {
        std::unique_ptr<GLTextureTarget> framebuffer = m_renderer.host().makeTextureTarget();
        if (!framebuffer)
            return nullptr;
        target = std::make_unique<OffscreenTarget>(static_cast<GLTextureHost&>(m_renderer), std::move(framebuffer),
                                                   GLRenderer::kTexturePool);
    }
    return target.get();
}

void GLRendererFilterHost::swapFilterTargets()
{
    // Only the owning pointers change places; no pixels are copied. A raw pointer fetched earlier
    // still refers to the same target, which now sits in the other slot.
    std::swap(m_targets[kCurrent], m_targets[kNext]);
}

bool GLRendererFilterHost::beginFilterTarget(OffscreenTarget& target)
{
    return m_renderer.layers().pushLayer(target);
}

void GLRendererFilterHost::endFilterTarget(OffscreenTarget& target)
{
    // The target is finished while its layer is still current; after the pop, the scissor is set
    // for the layer underneath.
    target.finish();
    m_renderer.layers().popLayer();
    restoreScissor();
}

// The filter targets and the border clears set GL's scissor behind the
// display context's record of it.
void GLRendererFilterHost::restoreScissor()
{
    const RenderLayer* layer = m_renderer.layers().currentLayer();
    // Only the last clip of the layer is used. With no layer or no clips, null is passed.
    m_renderer.host().setScissor(layer && !layer->clips.empty() ? &layer->clips.back() : nullptr);
}

RenderLayer* GLRendererFilterHost::drawingTarget()
{
    // Clears that were put off have to run first, or they could later wipe what the caller draws
    // into the layer.
    m_renderer.layers().performPendingClears();
    return m_renderer.layers().currentLayer();
}

void GLRendererFilterHost::restoreTargetState()
{
    m_renderer.layers().applyLayerState();
    restoreScissor();
}

void GLRendererFilterHost::setBlendMode(int32_t mode)
{
    m_blend.apply(gl(), mode, false);
}

void GLRendererFilterHost::forgetDrawState()
{
    // Both records must be dropped together: the renderer's and the separate one in m_blend, which
    // would otherwise still describe a blend mode set earlier.
    m_renderer.resetState();
    m_blend.reset(gl());
}

bool GLRendererFilterHost::bindGradientRamp(const GradientRampRecord& ramp, int32_t unit)
{
    // One row of four-byte RGBA texels, which is also the row pitch given to the upload. The steps
    // are joined by &&, so a failed allocation or upload skips the bind and returns false.
    uint8_t texels[4 * kGradientTextureWidth];
    buildGradientRampTexture(ramp, ColorTransform{}, texels);
    return m_ramp.allocate(m_renderer, kGradientTextureWidth, 1, TextureFormatTable::kRgba8888) &&
           m_ramp.upload(m_renderer, 0, 0, kGradientTextureWidth, 1, texels, 4 * kGradientTextureWidth,
                         TextureFormatTable::kRgba8888) &&
           m_ramp.bind(m_renderer, unit, GpuTexture::kLinearFilter);
}

bool GLRendererFilterHost::bindDisplacementMap(BitmapDataCore& map, int32_t unit)
{
    // The sync comes before the pixel words are read, so that the upload sees the bitmap's current
    // content.
    map.syncToPlatformBitmap();
    if (!map.pixelWords() || map.width() < 1 || map.height() < 1)
        return false;
    // The pitch comes from the distance between two rows, counted in four-byte words, as rows may
    // be padded: a map 10 wide with rows 12 words apart gives 48 bytes, not 40. A single row has
    // no second address to measure, so its width is used.
    const int32_t rowBytes = map.height() > 1 ? int32_t((map.rowAddress(1) - map.rowAddress(0)) * 4) : map.width() * 4;
    return m_map.allocate(m_renderer, map.width(), map.height(), kMapRow) &&
           m_map.upload(m_renderer, 0, 0, map.width(), map.height(), reinterpret_cast<const uint8_t*>(map.rowAddress(0)),
                        rowBytes, kMapRow) &&
           m_map.bind(m_renderer, unit, 0);
}

bool GLRendererFilterHost::displacementMapSwapped(const BitmapDataCore&) const
{
    // The answer does not depend on the map, because every map is uploaded in the same format.
    return m_renderer.formatNeedsSwizzle(kMapRow);
}

void GLRendererFilterHost::unbindTexture(int32_t unit)
{
    const host::GlApi& api = gl();
    api.glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    api.glBindTexture(GL_TEXTURE_2D, 0);
    // Unit 0 is made active again, so that later texture calls do not act on the unit just
    // emptied.
    api.glActiveTexture(GL_TEXTURE0);
}

void GLRendererFilterHost::releaseResources()
{
    m_programs.clear();
    // While the renderer is tearing down, the textures are released without an owner to call back.
    // Targets freed below are made again by filterTarget if they are needed.
    IGPURenderInterface* owner = m_renderer.tearingDown() ? nullptr : &m_renderer;
    m_ramp.release(owner, false);
    m_map.release(owner, false);
    for (std::unique_ptr<OffscreenTarget>& target : m_targets)
        target.reset();
}

} // namespace coreplayer
