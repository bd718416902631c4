// Which framebuffer a command renders into: the back buffer's, or one of
// the cache of up to 16 for rendering into textures, with the textures
// attached to it as the command's render-target slots ask.

#include "player/gpu/device3d/Context3DDevice.h"
#include "player/gpu/device3d/DeviceCubeTexture.h"
#include "player/gpu/device3d/DeviceTexture.h"
#include "player/gpu/device3d/DeviceTextureFormats.h"

namespace coreplayer {

using namespace device3d;

namespace {

// The result of compareWithAttached. selectFramebuffer calls detachTargets first for the two
// kDetach values; kAttach and kBackBuffer mean that no slot in use holds an attached texture.
enum Selection : int32_t {
    kDetachAndAttach = 0,
    kKeepAttached = 1,
    kAttach = 2,
    kDetachToBackBuffer = 3,
    kBackBuffer = 4,
};

// Two empty slots do not count as the same: both textures must exist and carry the same id, so an
// attached slot that the command now leaves empty is a difference.
bool sameTarget(const DeviceRenderTarget& a, const DeviceRenderTarget& b)
{
    return a.texture && b.texture && a.texture->id() == b.texture->id() &&
           a.enableDepthAndStencil == b.enableDepthAndStencil && a.antiAlias == b.antiAlias &&
           a.surfaceSelector == b.surfaceSelector;
}

// The slot must hold a texture, as its storage format is read here. attachTargets passes slot 0,
// which compareWithAttached found filled.
FramebufferShape targetShape(const DeviceRenderTarget& slot)
{
    return {slot.width,
            slot.height,
            slot.antiAlias,
            slot.enableDepthAndStencil,
            slot.texture->storageFormat(),
            slot.texture->optimizeForRenderToTexture() ? 1 : 0};
}

} // namespace

// Slot 0 decides alone between texture and back buffer: when it is empty the command goes to the
// back buffer, whatever the higher slots hold.
int32_t Context3DDevice::compareWithAttached(const DeviceRenderState& state) const
{
    const int32_t slots = renderTargetsInUse(m_profile);
    if (!state.renderTargets[0].texture) {
        for (int32_t k = 0; k < slots; ++k) {
            if (m_attachedTargets[k].texture)
                return kDetachToBackBuffer;
        }
        return kBackBuffer;
    }
    int32_t result = kAttach;
    for (int32_t k = 0; k < slots; ++k) {
        if (!m_attachedTargets[k].texture)
            continue;
        // One differing slot is enough to detach them all; there is no partial swap.
        if (!sameTarget(m_attachedTargets[k], state.renderTargets[k]))
            return kDetachAndAttach;
        result = kKeepAttached;
    }
    return result;
}

// Goes over all kRenderTargets slots and not just those the profile uses, so a slot filled under
// another profile is released too.
void Context3DDevice::detachTargets()
{
    // With no current framebuffer the index is -1, which must not reach the array lookup. The
    // bookkeeping of the textures below still runs.
    DeviceFramebuffer* current = m_currentFramebuffer >= 0 ? cachedFramebuffer(m_currentFramebuffer) : nullptr;
    for (int32_t k = 0; k < kRenderTargets; ++k) {
        DeviceRenderTarget& attached = m_attachedTargets[k];
        DeviceTextureBase* texture = attached.texture;
        if (!texture)
            continue;
        // Records on the texture that it has been a target. A cube keeps one bit per face: surface
        // selector 3 sets bit 3, the value 8.
        if (texture->kind() == kKindTexture)
            static_cast<DeviceTexture*>(texture)->renderedInto = true;
        else if (texture->kind() == kKindCubeTexture)
            static_cast<DeviceCubeTexture*>(texture)->renderedFaces |= uint32_t(1) << attached.surfaceSelector;
        if (current) {
            if (k == 0)
                current->detachTexture(texture, attached.surfaceSelector);
            else
                current->detachOutput(texture, attached.surfaceSelector, k);
        }
        // Pairs with addFramebufferUse in attachTargets. Emptying the slot afterwards keeps a
        // second detach from dropping the same use twice.
        texture->dropFramebufferUse();
        attached = DeviceRenderTarget{};
    }
    m_currentFramebuffer = -1;
}

void Context3DDevice::purgeFramebufferCache()
{
    // An idle entry is destroyed and its slot filled by the last entry. The
    // entry targets are attached to keeps its place: it is not destroyed,
    // and while it is the last one nothing fills a slot below it, so the
    // idle entries there stay until a later purge.
    for (int32_t i = m_framebufferCount - 1; i >= 0; --i) {
        CachedFramebuffer& entry = m_framebuffers[size_t(i)];
        // An entry attached since the last purge survives this one and only loses its mark; the
        // next purge may destroy it.
        if (entry.inUse) {
            entry.inUse = false;
            continue;
        }
        const int32_t last = m_framebufferCount - 1;
        if (i == m_currentFramebuffer || (i != last && last == m_currentFramebuffer))
            continue;
        entry.framebuffer.reset();
        // The walk goes downwards, so the entry moved in was already visited in this purge. With
        // four entries and only entry 1 idle, entry 3 moves to place 1 and the count becomes 3.
        if (i != last)
            entry = std::move(m_framebuffers[size_t(last)]);
        --m_framebufferCount;
    }
    m_purgeFramebuffers = false;
}

// Runs only when the slots in use hold nothing attached. On a null result no texture has been
// attached and m_currentFramebuffer is unchanged.
DeviceFramebuffer* Context3DDevice::attachTargets(const DeviceRenderState& state)
{
    const DeviceRenderTarget& first = state.renderTargets[0];
    const FramebufferShape shape = targetShape(first);
    int32_t chosen = -1;
    for (int32_t i = 0; i < m_framebufferCount && chosen < 0; ++i) {
        if (m_framebuffers[size_t(i)].framebuffer->isCompatible(shape))
            chosen = i;
    }
    if (chosen < 0) {
        // A full cache gives up its last place: entry 15 is configured again for the new shape
        // instead of a seventeenth being made.
        if (m_framebufferCount == kFramebufferCacheSize) {
            chosen = kFramebufferCacheSize - 1;
        } else {
            std::unique_ptr<DeviceFramebuffer> made = createFramebuffer(false);
            if (!made)
                return nullptr;
            chosen = m_framebufferCount++;
            // The entry is counted before it is configured, so it stays in the cache even if
            // configure fails, and a later command can configure it again once the cache is full
            // or match it by shape.
            m_framebuffers[size_t(chosen)] = {std::move(made), false};
        }
        if (!m_framebuffers[size_t(chosen)].framebuffer->configure(shape, false))
            return nullptr;
    }
    CachedFramebuffer& entry = m_framebuffers[size_t(chosen)];
    m_currentFramebuffer = chosen;
    entry.inUse = true;
    const int32_t slots = renderTargetsInUse(m_profile);
    for (int32_t k = 0; k < slots; ++k) {
        const DeviceRenderTarget& slot = state.renderTargets[k];
        if (!slot.texture)
            continue;
        slot.texture->addFramebufferUse();
        // The copy kept here is what compareWithAttached holds against the next command's slots.
        m_attachedTargets[k] = slot;
        if (k == 0)
            entry.framebuffer->attachTexture(slot.texture, slot.surfaceSelector);
        else
            entry.framebuffer->attachOutput(slot.texture, slot.surfaceSelector, k);
    }
    return entry.framebuffer.get();
}

DeviceFramebuffer* Context3DDevice::selectBackBuffer(bool keep, bool& changed)
{
    DeviceFramebuffer* back = m_backBufferFramebuffer.get();
    if (!back)
        return nullptr;
    const DeviceTargetDesc& desc = m_inline.backBuffer;
    const FramebufferShape shape{desc.width, desc.height, desc.antiAlias, desc.depthAndStencil, kBgra, 0};
    // changed becomes false only if the back buffer was already the target and its framebuffer
    // still has the configured shape. After a switch from textures or a new configuration it stays
    // true.
    if (back->isCompatible(shape)) {
        if (keep)
            changed = false;
        return back;
    }
    if (!back->configure(shape, true))
        return nullptr;
    back->cleared = true;
    return back;
}

DeviceFramebuffer* Context3DDevice::selectFramebuffer(bool& changed)
{
    changed = true;
    DeviceRenderState& state = m_executingState ? *m_executingState : m_inline;
    const int32_t slots = renderTargetsInUse(m_profile);
    // This must come before the comparison. Otherwise a slot asking for antiAlias 4 would differ
    // from the attached copy holding 0, and each such command would detach and attach again.
    if (state.renderTargets[0].texture && m_profile >= kStandardConstrained) {
        bool several = false;
        for (int32_t k = 1; k < slots; ++k)
            several = several || state.renderTargets[k].texture;
        // Several outputs render without multisampling.
        for (int32_t k = 0; several && k < kRenderTargets; ++k) {
            if (state.renderTargets[k].texture)
                state.renderTargets[k].antiAlias = 0;
        }
    }
    const int32_t selection = compareWithAttached(state);
    if (selection == kDetachAndAttach || selection == kDetachToBackBuffer)
        detachTargets();
    // Comes after the detach, which sets the current index to -1, so the framebuffer just left is
    // no longer protected from the purge. With kKeepAttached the current entry keeps its place and
    // its index stays valid.
    if (m_purgeFramebuffers)
        purgeFramebufferCache();
    switch (selection) {
    case kDetachAndAttach:
    case kAttach:
        return attachTargets(state);
    case kKeepAttached:
        changed = false;
        return cachedFramebuffer(m_currentFramebuffer);
    default:
        return selectBackBuffer(selection == kBackBuffer, changed);
    }
}

} // namespace coreplayer
