#include "player/gpu/renderer/OffscreenTarget.h"

#include "player/gpu/renderer/TextureFormatTable.h"

namespace coreplayer {

namespace {

// What the set draws is RGBA in GL's order, sampled without a swap.
constexpr int32_t kDrawnRow = TextureFormatTable::kRgba8888;
// setTexture's flag for a texture object rather than a renderbuffer.
constexpr int32_t kTextureObject = 1;

} // namespace

OffscreenTarget::OffscreenTarget(GLTextureHost& host, std::unique_ptr<GLTextureTarget> target, int32_t poolKind)
    : m_host(host), m_target(std::move(target)), m_texture(host, this), m_poolKind(poolKind)
{
    m_target->setKind(poolKind);
}

OffscreenTarget::~OffscreenTarget()
{
    m_target->detachTexture();
    m_texture.release(m_host, false);
}

bool OffscreenTarget::attach(int32_t kind)
{
    m_poolKind = kind;
    m_target->setKind(kind);
    const int32_t width = m_target->width();
    const int32_t height = m_target->height();
    if (!m_texture.allocate(m_host, width, height, kDrawnRow))
        return false;
    m_target->setTexture(m_texture.name(), width, height, kTextureObject);
    resetClips();
    return true;
}

bool OffscreenTarget::attachTexture(const GLTexture& texture)
{
    if (!texture.hasTexture())
        return false;
    m_target->setTexture(texture.name(), texture.width(), texture.height(), kTextureObject);
    m_drawsElsewhere = true;
    resetClips();
    return true;
}

void OffscreenTarget::detachTexture()
{
    m_target->detachTexture();
    m_drawsElsewhere = false;
}

bool OffscreenTarget::bindAsTarget()
{
    // The set's buffers may be allocated larger than asked; the renderer
    // maps its drawing onto the size it asked for.
    const SRECT viewport{0, m_target->width(), 0, m_target->height()};
    if (!(m_drawsElsewhere || m_texture.hasTexture()) || !m_target->bind(&viewport, true))
        return false;
    m_target->setScissor(activeClip());
    return true;
}

bool OffscreenTarget::endDraw()
{
    return m_target->resolve(&activeClip());
}

bool OffscreenTarget::bindTexture(IGPURenderInterface*, int32_t unit, int32_t, int32_t filterMode)
{
    return m_texture.bind(m_host, unit, filterMode);
}

void OffscreenTarget::unbindTexture(IGPURenderInterface*, int32_t unit)
{
    m_texture.unbind(m_host, unit);
}

void OffscreenTarget::releaseTexture(IGPURenderInterface* renderer, bool keep)
{
    detachTexture();
    m_texture.release(renderer, keep);
}

} // namespace coreplayer
