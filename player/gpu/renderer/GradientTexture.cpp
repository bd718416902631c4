/*
 * Keeps one gradient ramp as a GL texture that is made only when it is first bound. A bind
 * registers with the host, creates the texture object, allocates storage and uploads the texels
 * where needed, then binds; if a step fails it returns false and the next bind tries again. Taking
 * on another gradient only marks the texels as stale, so the GL work waits for that next bind.
 */
#include "player/gpu/renderer/GradientTexture.h"

#include <array>

#include "player/gpu/renderer/GLTexture.h"
#include "player/gpu/renderer/GradientTextureHost.h"
#include "player/gpu/renderer/TextureFormatTable.h"

namespace coreplayer {

namespace {

uint32_t pairWord(const ColorTransform::Pair& pair)
{
    // The 16-bit casts keep a negative multiplier from spilling into the offset's half. Multiplier
    // 256 with offset -1 packs to 0xffff0100.
    return uint32_t(uint16_t(pair.multiplier)) | uint32_t(uint16_t(pair.offset)) << 16;
}

} // namespace

std::array<uint32_t, 5> GradientTexture::transformWords(const ColorTransform& transform)
{
    // The flags are part of the key because the ramp skips the transform when they are zero,
    // whatever the pairs hold.
    return {uint32_t(transform.flags), pairWord(transform.alpha), pairWord(transform.red), pairWord(transform.green),
            pairWord(transform.blue)};
}

GradientTexture::GradientTexture(GradientTextureHost& host, const GradientRampRecord& record,
                                 const ColorTransform& transform, int32_t home)
    : m_host(host), m_record(record), m_transform(transform), m_home(home)
{
}

GradientTexture::~GradientTexture()
{
    // Both steps go through the host, so it must outlive this object. One that was never bound has
    // neither a texture nor a registration to undo.
    if (m_texture)
        m_texture->release(m_host.textureHost(), false);
    if (m_registered)
        m_host.unregisterTexture(this);
}

bool GradientTexture::bindTexture(IGPURenderInterface*, int32_t unit, int32_t, int32_t filterMode)
{
    return bindRamp(unit, filterMode);
}

void GradientTexture::unbindTexture(IGPURenderInterface*, int32_t unit)
{
    if (m_texture)
        m_texture->unbind(m_host.textureHost(), unit);
}

void GradientTexture::releaseTexture(IGPURenderInterface*, bool keep)
{
    // The build flag need not be set here: the next bind notices the lost storage and sets it.
    if (m_texture)
        m_texture->release(m_host.textureHost(), keep);
}

bool GradientTexture::bindRamp(int32_t unit, int32_t filterMode)
{
    // The flag keeps repeated binds from registering twice.
    if (!m_registered) {
        m_host.registerTexture(this);
        m_registered = true;
    }
    if (!m_texture)
        m_texture = std::make_unique<GLTexture>(m_host.textureHost(), this);
    GLTextureHost& textures = m_host.textureHost();
    if (!hasStorage()) {
        // Set before allocating, so that new storage is always filled before it is sampled, even
        // if the allocation succeeds only at a later bind.
        m_needsBuild = true;
        if (!m_texture->allocate(textures, kGradientTextureWidth, 1, TextureFormatTable::kRgba8888))
            return false;
    }
    // A ramp that did not reach GL is built again at the next bind rather
    // than sampled as whatever the storage held.
    if (m_needsBuild) {
        if (!uploadRamp())
            return false;
        m_needsBuild = false;
    }
    return m_texture->bind(textures, unit, filterMode);
}

// A released texture keeps its name when asked to, but never its pixels.
bool GradientTexture::hasStorage() const
{
    return m_texture->hasTexture() && m_texture->width() > 0;
}

bool GradientTexture::uploadRamp()
{
    std::array<uint8_t, kGradientTextureWidth * 4> rgba;
    buildGradientRampTexture(m_record, m_transform, rgba.data());
    return m_texture->upload(m_host.textureHost(), 0, 0, kGradientTextureWidth, 1, rgba.data(), int32_t(rgba.size()),
                             TextureFormatTable::kRgba8888);
}

bool GradientTexture::matches(const GradientRampRecord& record, const ColorTransform& transform) const
{
    // Home is not compared; only the transform and what shapes the ramp decide a match.
    return transformWords(m_transform) == transformWords(transform) && m_record.sameRamp(record);
}

void GradientTexture::reuse(const GradientRampRecord& record, const ColorTransform& transform, int32_t home)
{
    m_record = record;
    m_transform = transform;
    m_home = home;
    // The texture object and its storage stay, so if they are still there the next bind uploads
    // over the old texels without allocating.
    m_needsBuild = true;
}

} // namespace coreplayer
