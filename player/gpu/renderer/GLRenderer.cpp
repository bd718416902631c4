#include "player/gpu/renderer/GLRenderer.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "player/gpu/renderer/GLRendererParts.h"
#include "player/gpu/renderer/RenderLayer.h"
#include "player/render/bitmap/GPUTextureSource.h"

namespace coreplayer {

namespace {

constexpr uint32_t kAllStencilBits = 0xff;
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

GLRenderer::GLRenderer(GLRendererHost& host, GLRendererParts& parts)
    : m_host(host), m_parts(parts), m_capabilities(host.rendererCapabilities())
{
}

GLRenderer::~GLRenderer()
{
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
    if (m_capabilities.sharedState && m_parts.layerCount() == 0)
        m_host.markStateDirty();
    return layer.attach(0) && m_parts.pushLayer(layer);
}

void GLRenderer::keepFrameRects(const SRECT* rects, int32_t count, int32_t height)
{
    m_clipRects.assign(rects, rects + count);
    if (!m_flipY)
        return;
    for (SRECT& rect : m_clipRects) {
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
    m_host.clearBuffers(!preserveDepth, !preserveDepth, kClearedStencil, channel(argb, 16), channel(argb, 8),
                        channel(argb, 0), channel(argb, 24), 1.0f);
}

void GLRenderer::limitToFrame(const RenderLayer& layer, const SRECT& frameUnion, bool preserveDepth)
{
    if (!sameRect(frameUnion, layer.bounds))
        m_parts.pushScissorClip(frameUnion);
    if (preserveDepth)
        return;
    m_parts.requestDepthClear(true);
    if (m_capabilities.stencilBuffer)
        m_parts.requestStencilClear(kAllStencilBits);
}

bool GLRenderer::clearFrameRects(const SRECT* rects, int32_t count, const SRECT& frameUnion, uint32_t argb)
{
    if (count == 1) {
        m_parts.clear(argb, nullptr);
        return true;
    }
    m_multiRectClear = true;
    m_parts.setMaskColorWrite(true);
    m_parts.beginMask(frameUnion);
    if (m_parts.fillScratchRects(argb, rects, count)) {
        m_parts.endMaskShape();
        return true;
    }
    m_parts.endMaskShape();
    m_inFrame = true;
    endFrame();
    return false;
}

void GLRenderer::endFrame()
{
    if (m_multiRectClear) {
        m_parts.endMask();
        m_multiRectClear = false;
    }
    if (RenderLayer* layer = m_parts.currentLayer()) {
        m_parts.popLayer();
        layer->finish();
    }
    m_host.unlockGpu();
    m_inFrame = false;
}

void GLRenderer::resetState()
{
    m_parts.forgetDrawState();
    const host::GlApi& api = gl();
    api.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    api.glDisable(GL_BLEND);
    api.glBindBuffer(GL_ARRAY_BUFFER, 0);
    api.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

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
    m_parts.clear(argb, rect);
}

void GLRenderer::pushClip(const SRECT& rect)
{
    m_parts.pushClip(rect);
}

void GLRenderer::popClip()
{
    m_parts.popClip();
}

void GLRenderer::registerTexture(GPUTextureSource* source)
{
    if (source && !isTextureRegistered(source))
        m_textures.push_back(source);
}

void GLRenderer::unregisterTexture(GPUTextureSource* source)
{
    auto found = std::find(m_textures.begin(), m_textures.end(), source);
    if (found == m_textures.end() || !source)
        return;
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
    m_parts.beginUniqueDepth();
}

void GLRenderer::endUniqueDepth()
{
    m_parts.endUniqueDepth();
}

bool GLRenderer::isBuildingMask() const
{
    return m_parts.isBuildingMask();
}

int32_t GLRenderer::maskCount() const
{
    return m_parts.maskCount();
}

void GLRenderer::beginMask(const SRECT& bounds)
{
    m_parts.beginMask(bounds);
}

void GLRenderer::endMaskShape()
{
    m_parts.endMaskShape();
}

void GLRenderer::beginRectMask(const SRECT& rect, const MATRIX* matrix)
{
    m_parts.beginRectMask(rect, matrix);
}

void GLRenderer::endMask()
{
    m_parts.endMask();
}

void GLRenderer::beginStencilClear(int32_t fillRule)
{
    m_parts.beginStencilClear(fillRule);
}

void GLRenderer::beginStencilShape()
{
    m_parts.beginStencilShape();
}

void GLRenderer::beginStencilContent()
{
    m_parts.beginStencilContent();
}

void GLRenderer::endStencil()
{
    m_parts.endStencil();
}

int32_t GLRenderer::stencilMode() const
{
    return m_parts.stencilMode();
}

bool GLRenderer::stencilEvenOdd() const
{
    return m_parts.stencilEvenOdd();
}

bool GLRenderer::uniqueDepthActive() const
{
    return m_parts.uniqueDepthActive();
}

void GLRenderer::releaseResources()
{
    GLResourceList::releaseResources();
    m_parts.forgetDrawState();
    releaseRegisteredTextures();
}

void GLRenderer::releaseRegisteredTextures()
{
    IGPURenderInterface* renderer = m_tearingDown ? nullptr : this;
    for (size_t i = m_textures.size(); i > 0; --i) {
        if (i - 1 < m_textures.size() && m_textures[i - 1])
            m_textures[i - 1]->releaseTexture(renderer, false);
    }
    if (m_tearingDown)
        m_textures.clear();
}

void GLRenderer::clampTextureSize(int32_t& width, int32_t& height) const
{
    width = std::min(width, m_maxTextureSize);
    height = std::min(height, m_maxTextureSize);
}

} // namespace coreplayer
