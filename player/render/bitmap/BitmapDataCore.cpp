/*
 * Gives a script bitmap its pixels, either in a surface of its own or by sharing a character's
 * core. adoptSurface locks a new surface, enters it in the bitmap cache and publishes its address
 * and stride, which stay valid until destroySurface. A shared core is pinned until
 * syncToPlatformBitmap copies it into a surface, or until dispose or the destructor lets it go.
 * Changes flow through invalidateRect to the bindings, and changes of surface flow through
 * updateMemoryReport to the collector. Holders are counted by addBinding and removeBinding, the
 * last of which deletes the object.
 */
#include "player/render/bitmap/BitmapDataCore.h"

#include <algorithm>
#include <cstring>

#include "player/core/player/CorePlayer.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/geom/ArgbColor.h"
#include "player/render/bitmap/BitmapCache.h"
#include "player/render/bitmap/BitmapCacheItem.h"
#include "player/render/bitmap/BitmapFillBinding.h"
#include "player/render/bitmap/BitsBuilder.h"
#include "player/render/bitmap/SharedCoreHandle.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "player/render/surface/PlatformBitmapItem.h"
#include "player/render/surface/SurfaceLock.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/gc/GC.h"
#include "vm/gc/MemoryTelemetryListener.h"

namespace coreplayer {

namespace {

SRECT wholeSurface(int32_t width, int32_t height)
{
    // SRECT takes both x bounds before the y bounds.
    return SRECT{0, width, 0, height};
}

uint32_t initialPixel(bool transparent, uint32_t fillColour)
{
    // An opaque bitmap ignores the given alpha: 0x00123456 is stored as 0xff123456. A transparent
    // one passes that alpha on separately as the factor to premultiply by.
    const uint32_t opaque = fillColour | 0xff000000;
    return transparent ? premultiplyArgb(opaque, fillColour >> 24) : opaque;
}

uint32_t packWide(const WidePixel& p)
{
    // Channels are 16 bits wide, so each is clamped before shifting: a red of 300 would otherwise
    // set bit 24 and corrupt alpha.
    return uint32_t(std::min<uint16_t>(p.alpha, 255)) << 24 | uint32_t(std::min<uint16_t>(p.red, 255)) << 16
           | uint32_t(std::min<uint16_t>(p.green, 255)) << 8 | uint32_t(std::min<uint16_t>(p.blue, 255));
}

} // namespace

BitmapDataCore::BitmapDataCore(CorePlayer& player) : m_player(player)
{
}

BitmapDataCore::BitmapDataCore(CorePlayer& player, int32_t width, int32_t height, bool transparent,
                               uint32_t fillColour, bool newerApi)
    : m_player(player), m_refCount(1)
{
    if (width <= 0 || height <= 0 || !player.bitmapSizeAllowed(width, height))
        return;
    const uint32_t format = transparent ? kPlatformPremultiplied32 : kPlatformOpaque32;
    PlatformBitmap* surface = createSurface(width, height, format, kSurfaceFlags | (newerApi ? kNewerApiFlag : 0));
    // A null from createSurface is handled by adoptSurface, so one test covers a failed creation,
    // an invalid surface and a refused lock.
    if (!adoptSurface(surface, kSurfaceCategory))
        return;
    PlatformBitmap::fillRect(m_surface, wholeSurface(width, height), initialPixel(transparent, fillColour));
    initFromPlatformBitmap(m_surface, width, height);
    // m_reportsMemory is still false here, so this only informs telemetry; the collector hears of
    // the bytes after setReportsMemory(true).
    updateMemoryReport();
}

BitmapDataCore::BitmapDataCore(CorePlayer& player, SCharacter& character) : m_player(player), m_refCount(1)
{
    if (character.kind != SCharacter::kBitmap || !character.bitmapCore)
        return;
    SBitmapCore& core = *character.bitmapCore;
    // A core whose header was never read has no cache item to rebuild it.
    if (!core.cacheItem() && character.movie)
        buildCharacterBits(core, player, character.movie, true);
    shareCharacterCore(core);
}

BitmapDataCore::BitmapDataCore(CorePlayer& player, BitmapDataCore& source, bool newerApi)
    : m_player(player), m_refCount(1)
{
    if (!source.hasValidSurface())
        return;
    if (source.m_sharedCore) {
        // hasValidSurface has already shown that core() is not null, as a sharing source has no
        // surface of its own. No pixels are copied; each sharer makes its own surface later.
        shareCharacterCore(*source.m_sharedCore->core());
        return;
    }
    PlatformBitmap& from = *source.m_surface;
    PlatformBitmap* surface = createSurface(from.width(), from.height(), from.format(),
                                            kCloneSurfaceFlags | (newerApi ? kNewerApiFlag : 0));
    if (!adoptSurface(surface, kCloneCategory))
        return;
    PlatformBitmap::copyPixels(from, *m_surface, wholeSurface(from.width(), from.height()), SPOINT{0, 0}, nullptr,
                               nullptr, true, nullptr);
    initFromPlatformBitmap(m_surface, from.width(), from.height());
    updateMemoryReport();
}

BitmapDataCore::~BitmapDataCore()
{
    // Without ageing, the core's pixels are left as they are; this only gives back the pin and the
    // handle.
    releaseSharedCore(false, false);
    destroySurface();
    destroyDerivedSurfaces();
    m_reportsMemory = false;
    withdrawMemoryReport();
    if (TVgc::GC* gc = m_player.gc(); gc && gc->memoryTelemetry())
        gc->memoryTelemetry()->bitmapDataRemoved(this);
}

PlatformBitmap* BitmapDataCore::createSurface(int32_t width, int32_t height, uint32_t format, uint32_t flags)
{
    // The stage view hands out surfaces once the shell's views exist; until
    // then every bitmap data lives on the heap.
    auto* surface = new HeapBitmapSurface(sharedSurfaceLock(), width, height, format, flags);
    if (!surface->createContext()) {
        delete surface;
        return nullptr;
    }
    return surface;
}

// Takes ownership of the surface: on failure it is deleted here, and the caller must not use it
// again. The lock taken here is given back by destroySurface.
bool BitmapDataCore::adoptSurface(PlatformBitmap* surface, int32_t category)
{
    if (!surface)
        return false;
    if (!surface->isValid() || !surface->lock(nullptr)) {
        delete surface;
        return false;
    }
    trackPlatformBitmap(m_player.bitmapCache(), *surface, category);
    m_surface = surface;
    m_pixels.set(reinterpret_cast<uint32_t*>(surface->getBits()));
    // The stride counts 32-bit pixels, not bytes: a row of 1024 bytes gives 256.
    m_stride.set(surface->getRowBytes() / 4);
    return true;
}

void BitmapDataCore::shareCharacterCore(SBitmapCore& core)
{
    m_sharedCore = SharedCoreHandle::acquire(core);
    // Pin and handle go together; releaseSharedCore undoes both.
    core.pin();
}

int32_t BitmapDataCore::getWidth() const
{
    if (m_surface)
        return m_surface->width();
    return m_sharedCore && m_sharedCore->core() ? m_sharedCore->core()->width() : 0;
}

int32_t BitmapDataCore::getHeight() const
{
    if (m_surface)
        return m_surface->height();
    return m_sharedCore && m_sharedCore->core() ? m_sharedCore->core()->height() : 0;
}

bool BitmapDataCore::hasValidSurface() const
{
    if (m_surface)
        return m_surface->width() > 0 && m_surface->height() > 0 && m_surface->isValid();
    const SBitmapCore* core = m_sharedCore ? m_sharedCore->core() : nullptr;
    // A shared core without pixels still counts as valid when it has a cache item, since that item
    // can rebuild them.
    return core && (core->hasBits() || core->cacheItem());
}

bool BitmapDataCore::transparent() const
{
    if (m_surface)
        return m_surface->format() == kPlatformPremultiplied32;
    return m_sharedCore && m_sharedCore->core() && m_sharedCore->core()->hasAlpha();
}

// Does nothing once the object has stopped sharing. If no surface can be made, the sharing ends
// all the same and the object is left empty, with a size of 0 by 0.
void BitmapDataCore::syncToPlatformBitmap()
{
    if (!m_sharedCore)
        return;
    if (SBitmapCore* core = m_sharedCore->core())
        makeSurfaceFromCore(*core);
    // The core is let go only after its pixels have been copied, and may lose them here if it has
    // not been used for a while.
    releaseSharedCore(true, false);
    invalidateRect(wholeSurface(getWidth(), getHeight()), true);
    // A null rectangle marks every binding's owner as wholly changed, even while suppression keeps
    // invalidateRect from telling them.
    markBindingsDirty(nullptr);
}

void BitmapDataCore::makeSurfaceFromCore(SBitmapCore& core)
{
    // The lock is held until the copy is done, because with several CPUs bitmapCoreCanPurge spares
    // only locked cores.
    core.lockBits();
    const int32_t width = core.width();
    const int32_t height = core.height();
    if (core.pixels() && width > 0 && height > 0) {
        const uint32_t format = core.hasAlpha() ? kPlatformPremultiplied32 : kPlatformOpaque32;
        if (adoptSurface(createSurface(width, height, format, kSurfaceFlags), kSurfaceCategory)) {
            copyCoreIntoSurface(core);
            initFromPlatformBitmap(m_surface, width, height);
        }
    }
    core.unlockBits();
    updateMemoryReport();
}

// Drawing at identity with no colour change is a format conversion: 32-bit
// rows are taken as they are, other formats pixel by pixel through the
// core's reader. An opaque core leaves no alpha below 255.
void BitmapDataCore::copyCoreIntoSurface(SBitmapCore& core)
{
    const int32_t width = core.width();
    const int32_t height = core.height();
    m_surface->clearRect(wholeSurface(width, height));
    const bool opaque = !core.hasAlpha();
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = rowAddress(y);
        if (core.format() == bmArgb32) {
            // Only width * 4 bytes are taken per row, as the two row lengths may differ. The
            // offset is computed in 64 bits so that large bitmaps do not overflow it.
            std::memcpy(row, core.pixels() + int64_t(y) * core.rowBytes(), size_t(width) * 4);
        } else {
            WidePixel pixel;
            for (int32_t x = 0; x < width; ++x) {
                core.readPixel(x, y, pixel);
                row[x] = packWide(pixel);
            }
        }
        if (opaque)
            for (int32_t x = 0; x < width; ++x)
                row[x] |= 0xff000000;
    }
}

void BitmapDataCore::releaseSharedCore(bool age, bool force)
{
    if (!m_sharedCore)
        return;
    SBitmapCore* core = m_sharedCore->core();
    if (core) {
        // Our own pin goes first, so that the count tested below shows only other sharers, whose
        // pins keep the pixels.
        core->unpin();
        BitmapCacheItem* item = core->cacheItem();
        if (age && core->lockCount() == 0 && core->pinCount() == 0) {
            BitmapCache* cache = item ? item->owner() : nullptr;
            // The stamp is read before touch overwrites it with the current clock, which would
            // make every core look just used. With limit 300 and clock 450, a stamp of 100 gives
            // 350 and releases the pixels, while 200 gives 250 and keeps them. force skips this
            // comparison, but takes effect only together with age.
            const uint32_t previous = item ? item->stamp() : 0;
            if (item)
                item->touch();
            if (force || (cache && cache->clock() - previous > cache->ageLimit()))
                core->releaseBits(false);
        }
    }
    SharedCoreHandle* handle = m_sharedCore;
    // The member is cleared before the release, so the object no longer points at a handle that
    // may go away.
    m_sharedCore = nullptr;
    handle->release(false);
}

void BitmapDataCore::invalidateRect(const SRECT& rect, bool refreshGpu)
{
    // What was derived from the pixels is outdated even under suppression, which holds back only
    // the changed rectangle and the bindings.
    m_scaledSurfaceValid = false;
    m_gpuCopyFailed = false;
    // The texture is uploaded again when next bound.
    if (refreshGpu)
        refreshTextureAllLevels();
    if (m_suppressInvalidate)
        return;
    addChangedPixels(rect);
    markBindingsDirty(&rect);
}

void BitmapDataCore::markBindingsDirty(const SRECT* rect)
{
    for (BitmapFillBinding* binding : m_bindings) {
        SObject* owner = binding->owner();
        if (!owner)
            continue;
        const SCharacter* character = owner->character();
        // Only bitmap wrappers take a partial rectangle; other owners are marked wholly changed. A
        // rectangle of x 10 to 20 and y 5 to 8 is passed on as 9 to 21 and 4 to 9.
        if (rect && character && character->kind == SCharacter::kBitmapWrapper) {
            // A pixel's filtered neighbours change with it.
            binding->addDirtyRect(SRECT{rect->xmin - 1, rect->xmax + 1, rect->ymin - 1, rect->ymax + 1});
            owner->setDirty(SObject::kChangeMark27);
        } else {
            owner->setDirty(SObject::kChanged);
        }
    }
}

void BitmapDataCore::dispose()
{
    releaseSharedCore(true, true);
    // The base class is given null before destroySurface deletes the surface it was initialised
    // from. Bindings and the holder count are untouched, so the object lives on without pixels.
    initFromPlatformBitmap(nullptr, 0, 0);
    destroySurface();
    destroyDerivedSurfaces();
    updateMemoryReport();
}

void BitmapDataCore::destroySurface()
{
    if (!m_surface)
        return;
    m_surface->unlock(false);
    delete m_surface;
    m_surface = nullptr;
    // Address and stride are reset with the surface, so pixelWords answers null rather than freed
    // memory.
    m_pixels.set(nullptr);
    m_stride.set(0);
}

void BitmapDataCore::destroyDerivedSurfaces()
{
    delete m_scaledSurface;
    m_scaledSurface = nullptr;
    m_scaledSurfaceValid = false;
    delete m_gpuCopy;
    m_gpuCopy = nullptr;
    // Clearing both flags with the surfaces keeps later calls from relying on the state of copies
    // that no longer exist.
    m_gpuCopyFailed = false;
}

void BitmapDataCore::scroll(int32_t dx, int32_t dy)
{
    // Moves pixels of an own surface only. Making that surface from a shared core and invalidating
    // the changed area are left to the caller.
    if (m_surface)
        PlatformBitmap::scroll(m_surface, dx, dy, m_surface->height(), m_surface->width());
}

void BitmapDataCore::setReportsMemory(bool reports)
{
    m_reportsMemory = reports;
    updateMemoryReport();
}

void BitmapDataCore::updateMemoryReport()
{
    uint64_t bytes = 0;
    for (const PlatformBitmap* surface : {m_surface, m_scaledSurface, m_gpuCopy})
        if (surface && surface->isValid())
            bytes += uint64_t(surface->byteSize());
    // Switching reporting off makes the total 0, so the difference below withdraws everything
    // reported so far.
    if (!m_reportsMemory)
        bytes = 0;
    // Only the difference is sent: going from 40000 to 65536 bytes adds 25536. The values are
    // unsigned, so each direction subtracts the smaller from the larger.
    TVgc::GC* gc = m_player.gc();
    if (gc && bytes > m_reportedBytes)
        gc->addDependentMemory(size_t(bytes - m_reportedBytes), kDependentMemoryKind);
    else if (gc && bytes < m_reportedBytes)
        gc->removeDependentMemory(size_t(m_reportedBytes - bytes), kDependentMemoryKind);
    // Without a collector nothing was sent, so the old figure stays and a later call still sees
    // the full difference.
    if (gc)
        m_reportedBytes = bytes;
    tellTelemetryUpdated();
}

void BitmapDataCore::withdrawMemoryReport()
{
    // Subtracts exactly what was last reported, without looking at the surfaces, which the
    // destructor has already deleted.
    if (TVgc::GC* gc = m_player.gc(); gc && m_reportedBytes > 0)
        gc->removeDependentMemory(size_t(m_reportedBytes), kDependentMemoryKind);
    m_reportedBytes = 0;
}

void BitmapDataCore::tellTelemetryUpdated()
{
    if (TVgc::GC* gc = m_player.gc(); gc && gc->memoryTelemetry())
        gc->memoryTelemetry()->bitmapDataUpdated(this);
}

void BitmapDataCore::addBinding(BitmapFillBinding* binding)
{
    // The count rises for null and for a binding already in the set, so each add needs its own
    // remove.
    ++m_refCount;
    if (binding)
        m_bindings.insert(binding);
}

void BitmapDataCore::removeBinding(BitmapFillBinding* binding)
{
    if (binding)
        m_bindings.erase(binding);
    // The object may be gone after this call, so a caller must not use it again unless it has
    // another hold. It must therefore have been allocated with new.
    if (--m_refCount == 0)
        delete this;
}

PlatformBitmap* BitmapDataCore::makeGpuCopy()
{
    // Heap surfaces offer the GPU renderer no drawing of their own: until
    // the platform hands out surfaces that do, there is no copy to make.
    if (!m_gpuCopy)
        m_gpuCopyFailed = true;
    return m_gpuCopy;
}

} // namespace coreplayer
