/*
 * Holds a bitmap's pixels in one of several formats, or borrows them from a platform bitmap or
 * live source, and serves single reads, filtered samples and GPU textures from them. Readers go
 * through m_lockedBits, not through the owned m_bits: lockBits has missing memory rebuilt by the
 * cache item and publishes the pointer, and the last unlockBits withdraws it. Textures belong to
 * one renderer at a time. A release that arrives during a background decode is noted under m_mutex
 * and carried out by finishPendingReleases, which must come after signalDecodeDone.
 */
#include "player/render/bitmap/SBitmapCore.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <utility>

#include "player/core/util/ScopedLock.h"
#include "player/render/bitmap/IGPURenderInterface.h"
#include "player/render/bitmap/BitmapCache.h"
#include "player/render/bitmap/LivePixelSource.h"
#include "player/render/bitmap/SharedCoreHandle.h"
#include "player/render/bitmap/WeightedPixelSum.h"
#include "player/render/surface/PlatformBitmap.h"
#include "player/swf/SwfDataBlock.h"
#include "vm/gc/SystemAlloc.h"
#include "vm/platform/PlatformOutput.h"

namespace coreplayer {

namespace {

// Entries 12 and 28 repeat their predecessors: content was authored against
// these exact values.
constexpr uint8_t kRgb555Expand[32] = {0,   15,  23,  31,  39,  47,  55,  63,  71,  79,  87,
                                       95,  95,  111, 119, 127, 135, 143, 151, 159, 167, 175,
                                       183, 191, 199, 207, 215, 223, 223, 239, 247, 255};

bool paletteHasAlpha(const BitmapPalette* palette)
{
    if (!palette)
        return false;
    // Entries past the limit are ignored here because createBits does not keep them either.
    const uint32_t count = std::min(palette->count, BitmapPalette::kMaxColors);
    for (uint32_t i = 0; i < count; ++i) {
        if (palette->colors[i] >> 24 != 0xff)
            return true;
    }
    return false;
}

uint8_t alphaAt(const uint8_t* row32, int32_t x)
{
    return row32[4 * x + 3];
}

// The limit has to be at least 1. Against a limit of 10, a value of 10 gives 9 and -3 gives 0.
int32_t clampTo(int32_t value, int32_t limit)
{
    return value >= limit ? limit - 1 : value < 0 ? 0 : value;
}

} // namespace

SBitmapCore::SBitmapCore() = default;

SBitmapCore::SBitmapCore(SwfDataBlock* sourceData, const uint8_t* sourceBytes, int32_t sourceLength)
    : m_sourceData(sourceData), m_sourceBytes(sourceBytes), m_sourceLength(sourceLength)
{
    // The source bytes are kept as a bare pointer and not copied; the destructor gives this
    // reference back.
    if (m_sourceData)
        m_sourceData->addRef();
}

SBitmapCore::~SBitmapCore()
{
    if (m_sharedHandle)
        m_sharedHandle->release(true);
    // Comes before the cache item is deleted, because freePixelMemory still has to untrack it.
    releaseBits(true);
    if (m_gpuTexture)
        m_gpuTexture->release(m_gpuRenderer, false);
    forgetGpuRenderer();
    delete m_cacheItem;
    if (m_sourceData)
        m_sourceData->release();
}

// Takes ownership. The old item is deleted first, so the new one must be a different object.
void SBitmapCore::setCacheItem(BitmapCacheItem* item)
{
    delete m_cacheItem;
    m_cacheItem = item;
}

void SBitmapCore::adoptReaderFor(uint32_t format)
{
    // An empty bitmap has no pixel to clamp to, so it gets the reader that answers opaque black
    // without touching memory.
    m_readPixel = m_width.get() != 0 && m_height.get() != 0 ? readerFor(format) : readPixelBlack;
}

bool SBitmapCore::createBits(uint32_t format, int32_t width, int32_t height, const BitmapPalette* palette,
                             bool alignRowsTo32, bool noMipLevels)
{
    // A second creation would otherwise lose the memory of the first. Not
    // through releaseBits: a background decode creates its own bits while
    // releases are postponed.
    freePixelMemory();
    m_lockCount = 0;
    m_hasAlpha = paletteHasAlpha(palette);
    m_platformBacked = false;
    m_decodeOnDemand = false;
    m_noMipLevels = noMipLevels;
    m_format.set(format);
    m_width.set(width);
    m_height.set(height);
    adoptReaderFor(format);
    int64_t rowBytes = rowBytesFor(format, width);
    // Rounds up to a multiple of 32: 100 becomes 128, and 128 stays.
    if (alignRowsTo32)
        rowBytes = (rowBytes + 31) & ~int64_t(31);
    // The row size is worked out in 64 bits and stored as 0 when too large, so no truncated stride
    // is left behind.
    const bool rowFits = rowBytes >= 0 && rowBytes <= kMaxByteSize;
    m_rowBytes.set(rowFits ? int32_t(rowBytes) : 0);
    // Such a core owns no pixels, so there is nothing to allocate; locking and unlocking pass it
    // by as well.
    if (format == bmPlatform32)
        return true;
    if (palette && format <= bmIndexed8) {
        m_palette = new (TVgc::systemAlloc(sizeof(BitmapPalette), TVgc::kSystemAllocZero)) BitmapPalette();
        // More entries than the block holds would write past it.
        m_palette->count = std::min(palette->count, BitmapPalette::kMaxColors);
        std::memcpy(m_palette->colors, palette->colors, m_palette->count * sizeof(uint32_t));
    }
    // Negative sizes would multiply into a plausible byte count and address
    // memory before the buffer.
    const int64_t size = rowBytes * height;
    // A width or height of 0 fails here too. The format and sizes set above remain, so after a
    // failure the core has dimensions but no bits.
    if (width < 0 || height < 0 || !rowFits || size < 1 || size > kMaxByteSize)
        return false;
    m_bits.set(static_cast<uint8_t*>(TVgc::systemAlloc(size_t(size), TVgc::kSystemAllocZero)));
    // A texture made from the earlier pixels would otherwise still be drawn.
    releaseTexture(m_gpuRenderer, false);
    return true;
}

bool SBitmapCore::createBitsWithLogicalSize(uint32_t format, int32_t logicalWidth, int32_t logicalHeight,
                                            int32_t storageWidth, int32_t storageHeight,
                                            const BitmapPalette* palette, bool alignRowsTo32,
                                            bool noMipLevels)
{
    const bool created = createBits(format, storageWidth, storageHeight, palette, alignRowsTo32, noMipLevels);
    // Reads clamp to the logical size while the row bytes stay those of the storage: an image 30
    // wide in storage 32 wide still steps 32 pixels per row. The logical size must therefore not
    // exceed the storage.
    m_width.set(logicalWidth);
    m_height.set(logicalHeight);
    return created;
}

void SBitmapCore::setFormat(uint32_t format)
{
    m_format.set(format);
    m_readPixel = readerFor(format);
}

void SBitmapCore::setHeader(uint32_t format, int32_t width, int32_t height, int32_t rowBytes, bool hasAlpha,
                            bool decodeOnDemand)
{
    m_format.set(format);
    m_width.set(width);
    m_height.set(height);
    m_rowBytes.set(rowBytes);
    m_hasAlpha = hasAlpha;
    m_decodeOnDemand = decodeOnDemand;
    adoptReaderFor(format);
}

void SBitmapCore::restoreHolds(int32_t lockCount, int32_t pinCount)
{
    m_lockCount = lockCount;
    m_pinCount = pinCount;
    // Publishes the pointer that a positive lock count promises. A platform-backed core is left
    // out, since its pointer is not m_bits.
    if (!m_platformBacked && m_lockCount > 0)
        m_lockedBits.set(m_bits.get());
}

void SBitmapCore::initFromPlatformBitmap(PlatformBitmap* bitmap, int32_t width, int32_t height)
{
    // Done while the old cache item still exists, as it has to be untracked before setCacheItem
    // deletes it below.
    freePixelMemory();
    TVgc::systemFree(m_palette);
    m_palette = nullptr;
    delete m_halfLevel;
    m_halfLevel = nullptr;
    m_parentLevel = nullptr;
    m_noMipLevels = true;
    m_width.set(width);
    m_height.set(height);
    // The core counts as locked for good; lockBits and unlockBits return early for it, so the
    // count stays at 1.
    m_lockCount = 1;
    m_pinCount = 0;
    m_platformBacked = true;
    releaseTexture(m_gpuRenderer, false);
    setCacheItem(nullptr);
    m_hasAlpha = bitmap && bitmap->format() == kPlatformPremultiplied32;
    m_format.set(bmArgb32);
    m_rowBytes.set(0);
    m_lockedBits.set(nullptr);
    adoptReaderFor(bmArgb32);
    // Comes last, so that what the bitmap describes is not overwritten by the defaults above.
    // Without a bitmap the pointer stays null and reads give transparent black.
    if (bitmap)
        bitmap->describeBits(*this);
}

void SBitmapCore::describePixels(uint32_t format, uint8_t* pixels, int32_t rowBytes)
{
    m_format.set(format);
    m_lockedBits.set(pixels);
    m_rowBytes.set(rowBytes);
    adoptReaderFor(format);
}

void SBitmapCore::lockBits(bool forUpload)
{
    if (m_platformBacked)
        return;
    // The pixels may differ after this lock, so the border has to be examined again.
    if (forUpload)
        m_borderChecked = false;
    if (m_format.get() == bmPlatform32)
        return;
    // Nested locks share the pointer. If an earlier build failed, the pointer is null and this
    // lock tries once more. The count has gone up either way, so each lock needs its unlock even
    // when no pixels came of it.
    if (m_lockCount++ > 0 && m_lockedBits.get())
        return;
    if (forUpload)
        releaseTexture(m_gpuRenderer, false);
    ensureBits();
    m_lockedBits.set(m_bits.get());
}

void SBitmapCore::unlockBits()
{
    if (m_platformBacked || m_format.get() == bmPlatform32)
        return;
    // An unpaired unlock would drive the count negative, and the next lock
    // would then hand out pixels with no holder counted.
    if (m_lockCount == 0) {
        TVgc::logMessage("warning: bitmap unlocked more often than locked\n");
        return;
    }
    if (--m_lockCount == 0)
        m_lockedBits.set(nullptr);
}

// Tries a plain rebuild first and a second one after purging other bitmaps. The result is always
// this core, so success shows only in the pointers.
SBitmapCore* SBitmapCore::ensureBits()
{
    if (!m_bits.get() && !m_platformBacked) {
        if (m_cacheItem)
            m_cacheItem->rebuild();
        if (!m_bits.get())
            retryBuildAfterPurge();
    }
    // A rebuild may have put the pixels elsewhere, so holders of a lock get the new address.
    if (!m_platformBacked && m_lockCount > 0)
        m_lockedBits.set(m_bits.get());
    return this;
}

void SBitmapCore::retryBuildAfterPurge()
{
    {
        ScopedLock hold(m_mutex);
        // Waits in a loop because a wake-up alone proves nothing; signalDecodeDone clears the flag
        // under the same mutex. The thread that is to signal must not come here, as it would wait
        // for itself.
        while (m_decodeQueued)
            m_mutex.wait();
    }
    if (!m_cacheItem)
        return;
    // Makes room for as many bytes as this item needs. The mutex is no longer held here, since
    // rebuilding can reach methods that lock it.
    m_cacheItem->owner()->purgeBytes(m_cacheItem->byteSize());
    m_cacheItem->rebuild();
}

uint8_t* SBitmapCore::pixels()
{
    if (!m_bits.get() && m_format.get() != bmPlatform32)
        ensureBits();
    // Null unless the core is locked or platform-backed, even when m_bits exists.
    return m_lockedBits.get();
}

const BitmapPalette* SBitmapCore::getPalette()
{
    // The palette may only come into being when the bits are built, so they are built first.
    if (m_format.get() != bmPlatform32 && !m_lockedBits.get())
        ensureBits();
    return m_palette;
}

void SBitmapCore::setPixelSource(LivePixelSource* source)
{
    // Setting the same source again does nothing, which keeps attach and detach paired.
    if (source == m_pixelSource)
        return;
    if (m_pixelSource)
        m_pixelSource->detach();
    m_pixelSource = source;
    if (source)
        source->attach();
}

void SBitmapCore::releaseBits(bool dropLevels)
{
    {
        ScopedLock hold(m_mutex);
        // The decoder is still writing into this core, so the request is only noted. The block
        // ends before releaseTexture, which takes the mutex itself.
        if (m_decodeRunning) {
            m_releasePending = true;
            m_releasePendingDropLevels = dropLevels;
            return;
        }
    }
    releaseTexture(m_gpuRenderer, false);
    setPixelSource(nullptr);
    TVgc::systemFree(m_palette);
    m_palette = nullptr;
    // The memory belongs to the platform bitmap and is not freed here.
    if (m_platformBacked)
        return;
    freePixelMemory();
    if (dropLevels) {
        delete m_halfLevel;
        m_halfLevel = nullptr;
    }
}

void SBitmapCore::freePixelMemory()
{
    uint8_t* bits = m_bits.get();
    if (!bits)
        return;
    // The cache must not go on listing an item whose pixels are about to go.
    if (m_cacheItem)
        m_cacheItem->untrack();
    m_lockedBits.set(nullptr);
    m_rowBytes.set(0);
    TVgc::systemFree(bits);
    m_bits.set(nullptr);
}

// Has to run before finishPendingReleases: while m_decodeRunning is set, releaseBits would merely
// postpone itself again.
void SBitmapCore::signalDecodeDone()
{
    ScopedLock hold(m_mutex);
    m_decodeRunning = false;
    m_decodeQueued = false;
    m_mutex.notifyAll();
}

void SBitmapCore::finishPendingReleases()
{
    bool release = false;
    bool dropLevels = false;
    bool releaseTextures = false;
    {
        // The requests are copied and cleared under the lock but carried out after it, since both
        // release methods lock the mutex again. Textures go first, while the smaller levels still
        // exist to be walked.
        ScopedLock hold(m_mutex);
        release = m_releasePending;
        dropLevels = m_releasePendingDropLevels;
        releaseTextures = m_gpuReleasePending;
        m_releasePending = false;
        m_releasePendingDropLevels = false;
        m_gpuReleasePending = false;
    }
    if (releaseTextures)
        releaseTextureAllLevels();
    if (release)
        releaseBits(dropLevels);
}

int32_t SBitmapCore::textureFormatRow(uint32_t format)
{
    // Indexed rows match their formats; 555 is row 7, 32-bit pixels row 11.
    constexpr int32_t kRows[] = {0, 1, 2, 3, 7, 11, 11};
    // A format beyond the table is treated as 32-bit pixels.
    return format < std::size(kRows) ? kRows[format] : kRows[bmArgb32];
}

int32_t SBitmapCore::textureSourceRow() const
{
    // A 32-bit core without alpha keeps an unused byte where alpha lies (a
    // lossless tag stores it as 0): its texels are read as opaque, or a GPU
    // frame would draw them transparent.
    constexpr int32_t kOpaque32Row = 10;
    const int32_t row = textureFormatRow(m_format.get());
    // Used for the upload only; the texture itself is allocated by textureFormatRow. A 32-bit core
    // gives 11 with alpha and 10 without, and an 8-bit indexed one 3 in both cases.
    return row == textureFormatRow(bmArgb32) && !m_hasAlpha ? kOpaque32Row : row;
}

bool SBitmapCore::bindTexture(IGPURenderInterface* renderer, int32_t unit, int32_t lod, int32_t filterMode)
{
    SBitmapCore* level = this;
    // Stops at the smallest level there is: a lod of 3 on a bitmap with one smaller level uses
    // that level.
    for (int32_t skipped = 0; skipped < lod; ++skipped) {
        SBitmapCore* smaller = level->smallerLevel();
        if (!smaller)
            break;
        level = smaller;
    }
    if (level->ensureTexture(renderer, unit, filterMode))
        return true;
    // If the wanted level cannot be bound, the others are tried from the largest down; a wrong
    // size is better than no texture.
    for (SBitmapCore* other = this; other; other = other->smallerLevel())
        if (other != level && other->ensureTexture(renderer, unit, filterMode))
            return true;
    return false;
}

bool SBitmapCore::ensureTexture(IGPURenderInterface* renderer, int32_t unit, int32_t filterMode)
{
    if (!renderer)
        return false;
    if (m_gpuRenderer != renderer) {
        // A texture of another renderer lives in its context, not this one.
        if (m_gpuTexture)
            m_gpuTexture->release(m_gpuRenderer, false);
        forgetGpuRenderer();
        m_gpuRenderer = renderer;
        // Paired with unregisterTexture in forgetGpuRenderer, and done even if no texture can be
        // created below.
        renderer->registerTexture(this);
    }
    if (!m_gpuTexture)
        m_gpuTexture = renderer->createTexture(this);
    if (!m_gpuTexture)
        return false;
    // Tells the cache that the bitmap is in use, also when its texture needs no upload.
    if (m_cacheItem && m_cacheItem->owner())
        m_cacheItem->owner()->touch(m_cacheItem);
    if (!m_gpuTexture->hasTexture() && !uploadTexture(renderer))
        return false;
    return m_gpuTexture->bind(renderer, unit, filterMode);
}

bool SBitmapCore::uploadTexture(IGPURenderInterface* renderer)
{
    lockBits();
    const uint8_t* bits = pixels();
    const int32_t row = textureFormatRow(m_format.get());
    const uint32_t* palette = m_palette ? m_palette->colors : nullptr;
    const int32_t width = m_width.get();
    const int32_t height = m_height.get();
    // Each step runs only if the one before succeeded, and the unlock below follows in any case.
    const bool uploaded = bits && m_gpuTexture->allocate(renderer, width, height, row) &&
                          m_gpuTexture->upload(renderer, 0, 0, width, height, bits, m_rowBytes.get(),
                                               textureSourceRow(), palette);
    unlockBits();
    return uploaded;
}

void SBitmapCore::unbindTexture(IGPURenderInterface* renderer, int32_t unit)
{
    if (m_gpuTexture)
        m_gpuTexture->unbind(renderer, unit);
}

void SBitmapCore::releaseTexture(IGPURenderInterface* renderer, bool keep)
{
    {
        // The renderer's teardown cannot wait: the renderer goes.
        ScopedLock hold(m_mutex);
        // The texture must stay while a decode runs, so the request waits for
        // finishPendingReleases; a null renderer goes through at once.
        if (m_decodeRunning && renderer) {
            m_gpuReleasePending = true;
            return;
        }
    }
    if (m_gpuTexture)
        m_gpuTexture->release(renderer, keep);
    // Releasing for the bound renderer keeps the core registered with it, ready for a new upload;
    // any other argument, null included, ends the tie.
    if (renderer != m_gpuRenderer)
        forgetGpuRenderer();
}

void SBitmapCore::forgetGpuRenderer()
{
    // The member is cleared before the call, so anything the renderer runs from unregisterTexture
    // already finds the core without a renderer.
    if (IGPURenderInterface* renderer = std::exchange(m_gpuRenderer, nullptr))
        renderer->unregisterTexture(this);
    m_gpuTexture.reset();
}

uint32_t SBitmapCore::textureFlags(IGPURenderInterface* renderer) const
{
    uint32_t flags = 0;
    if (renderer && renderer->formatNeedsSwizzle(textureFormatRow(m_format.get())))
        flags |= 0x1;
    if (m_hasAlpha)
        flags |= 0x4;
    // Set only for sizes that halve evenly: 64 by 32 qualifies, 63 by 32 does not.
    if (!m_noMipLevels && m_width.get() % 2 == 0 && m_height.get() % 2 == 0)
        flags |= 0x20;
    return flags;
}

void SBitmapCore::releaseTextureAllLevels()
{
    // Follows the stored pointer, so it visits just the levels that already exist.
    for (SBitmapCore* level = this; level; level = level->m_halfLevel)
        level->releaseTexture(level->m_gpuRenderer, false);
}

void SBitmapCore::refreshTextureAllLevels()
{
    for (SBitmapCore* level = this; level; level = level->m_halfLevel)
        if (level->m_gpuRenderer && level->m_gpuTexture)
            level->m_gpuTexture->contextLost(level->m_gpuRenderer);
}

void SBitmapCore::analyzeBorder()
{
    if (m_borderChecked)
        return;
    m_clearBorder = false;
    // The product is taken in 64 bits, as two large sizes would overflow 32.
    if (m_format.get() != bmArgb32 || int64_t(m_width.get()) * m_height.get() > kMaxBorderPixels)
        return;
    lockBits();
    if (m_lockedBits.get()) {
        // The answer is recorded only if there were pixels to look at; otherwise the next call
        // tries again.
        m_clearBorder = frameIsTransparent();
        m_borderChecked = true;
    }
    unlockBits();
}

bool SBitmapCore::frameIsTransparent()
{
    const int32_t height = m_height.get();
    for (int32_t y = 0; y < height; ++y) {
        const int32_t width = m_width.get();
        const uint8_t* row = m_lockedBits.get() + int64_t(y) * m_rowBytes.get();
        // The first and last rows are checked in full, the rows between at their two ends. A
        // single row counts as both first and last.
        if (y == 0 || y == height - 1) {
            for (int32_t x = 0; x < width; ++x) {
                if (alphaAt(row, x) != 0)
                    return false;
            }
        } else if (alphaAt(row, 0) != 0 || alphaAt(row, width - 1) != 0) {
            return false;
        }
    }
    return true;
}

SBitmapCore::PixelReader SBitmapCore::readerFor(uint32_t format)
{
    // The position in the table is the format's code, so the order must follow the codes.
    static constexpr PixelReader kReaders[] = {readPixel1,  readPixel2,  readPixel4,     readPixel8,
                                               readPixel16, readPixel32, readPixelSource};
    return format < sizeof kReaders / sizeof kReaders[0] ? kReaders[format] : readPixelBlack;
}

const uint8_t* SBitmapCore::clampedRow(int32_t& x, int32_t y)
{
    const int32_t height = m_height.get();
    const int32_t width = m_width.get();
    const uint8_t* base = m_lockedBits.get();
    // A core whose memory could not be made, or that is not locked, has
    // nothing to read.
    if (!base)
        return nullptr;
    // Changes the caller's x, which the readers then use as an index into the returned row.
    x = clampTo(x, width);
    return base + int64_t(clampTo(y, height)) * m_rowBytes.get();
}

uint32_t SBitmapCore::paletteColor(uint32_t index) const
{
    return m_palette ? m_palette->colors[index] : 0;
}

void SBitmapCore::readIndexed(int32_t x, int32_t y, int32_t bits, WidePixel& out)
{
    const uint8_t* row = clampedRow(x, y);
    if (!row) {
        out = WidePixel{};
        return;
    }
    const int32_t perByte = 8 / bits;
    // The first pixel lies in the highest bits. With 2 bits and x = 5 the byte is 1, the place
    // within it 1 and the shift 8 - 2 * 2 = 4.
    const int32_t shift = 8 - bits * (x % perByte + 1);
    const uint32_t index = uint32_t(row[x / perByte] >> shift) & ((1u << bits) - 1);
    out = WidePixel::fromWord(paletteColor(index));
}

void SBitmapCore::readPixel1(SBitmapCore& core, int32_t x, int32_t y, WidePixel& out)
{
    core.readIndexed(x, y, 1, out);
}

void SBitmapCore::readPixel2(SBitmapCore& core, int32_t x, int32_t y, WidePixel& out)
{
    core.readIndexed(x, y, 2, out);
}

void SBitmapCore::readPixel4(SBitmapCore& core, int32_t x, int32_t y, WidePixel& out)
{
    core.readIndexed(x, y, 4, out);
}

void SBitmapCore::readPixel8(SBitmapCore& core, int32_t x, int32_t y, WidePixel& out)
{
    core.readIndexed(x, y, 8, out);
}

void SBitmapCore::readPixel16(SBitmapCore& core, int32_t x, int32_t y, WidePixel& out)
{
    const uint8_t* row = core.clampedRow(x, y);
    if (!row) {
        out = WidePixel{};
        return;
    }
    uint16_t word;
    // Copied rather than read through a cast, so the address needs no alignment.
    std::memcpy(&word, row + 2 * x, sizeof word);
    out = WidePixel{kRgb555Expand[word & 31], kRgb555Expand[word >> 5 & 31], kRgb555Expand[word >> 10 & 31], 255};
}

void SBitmapCore::readPixel32(SBitmapCore& core, int32_t x, int32_t y, WidePixel& out)
{
    // The outer frame is known to be transparent, so a point on it or beyond it needs no memory.
    // Clamping then never smears an edge pixel outwards.
    if (core.m_clearBorder
        && (x < 1 || y < 1 || x >= core.m_width.get() - 1 || y >= core.m_height.get() - 1)) {
        out = WidePixel{};
        return;
    }
    const uint8_t* row = core.clampedRow(x, y);
    if (!row) {
        out = WidePixel{};
        return;
    }
    uint32_t word;
    std::memcpy(&word, row + 4 * x, sizeof word);
    out = WidePixel::fromWord(word);
}

// A core without a source, or a source without a frame, reads as
// transparent black.
void SBitmapCore::readPixelSource(SBitmapCore& core, int32_t x, int32_t y, WidePixel& out)
{
    out = WidePixel{};
    LivePixelSource* source = core.m_pixelSource;
    const int32_t width = core.m_width.get();
    const int32_t height = core.m_height.get();
    if (!source || width <= 0 || height <= 0)
        return;
    uint32_t word = 0;
    if (source->readPixel32(clampTo(x, width), clampTo(y, height), word))
        out = WidePixel::fromWord(word);
}

void SBitmapCore::readPixelBlack(SBitmapCore&, int32_t, int32_t, WidePixel& out)
{
    out = WidePixel{0, 0, 0, 255};
}

uint32_t SBitmapCore::sampleWord(int32_t x, int32_t y)
{
    // Neither clamps nor checks the pointer; the sampling methods have done both.
    return wordOf(m_format.get(), m_lockedBits.get() + int64_t(y) * m_rowBytes.get(), x, m_palette);
}

uint32_t SBitmapCore::wordOf(uint32_t format, const uint8_t* row, int32_t x, const BitmapPalette* palette)
{
    switch (format) {
    case bmIndexed8:
        return palette ? palette->colors[row[x]] : 0;
    case bmRgb555: {
        uint16_t word;
        std::memcpy(&word, row + 2 * x, sizeof word);
        return 0xff000000u | uint32_t(kRgb555Expand[word >> 10 & 31]) << 16
               | uint32_t(kRgb555Expand[word >> 5 & 31]) << 8 | kRgb555Expand[word & 31];
    }
    case bmArgb32: {
        uint32_t word;
        std::memcpy(&word, row + 4 * x, sizeof word);
        return word;
    }
    // Formats without a case read as transparent, so filtered sampling covers 8-bit indexed, 555
    // and 32-bit pixels.
    default:
        return 0;
    }
}

// Band threads sample one core at once: what the fill's lock made is only
// read here, never built or stored again.
void SBitmapCore::sampleFiltered(int32_t x, int32_t y, const BitmapSampler& sampler, WidePixel& out)
{
    if (m_width.get() == 0 || m_height.get() == 0) {
        out = WidePixel{0, 0, 0, 255};
        return;
    }
    if (!m_lockedBits.get()) {
        out = WidePixel{};
        return;
    }
    // The larger source step per axis in 16.16 fixed point, where 0x10000 is one source pixel.
    const int32_t spanX = std::max(std::abs(sampler.dxX), std::abs(sampler.dyX));
    const int32_t spanY = std::max(std::abs(sampler.dxY), std::abs(sampler.dyY));
    // Up to one source pixel per step, four neighbours are enough; beyond that pixels would be
    // skipped, so the covered area is averaged. A clear border forces the cheaper way unless the
    // fill is opaque.
    if ((!sampler.opaqueFill && m_clearBorder) || (spanX <= 0x10000 && spanY <= 0x10000))
        sampleBilinear(x, y, out);
    else
        sampleArea(x, y, spanX, spanY, sampler.opaqueFill, out);
}

void SBitmapCore::sampleBilinear(int32_t x, int32_t y, WidePixel& out)
{
    const int32_t width = m_width.get();
    const int32_t height = m_height.get();
    const int32_t column = clampTo(x >> 16, width);
    const int32_t row = clampTo(y >> 16, height);
    // Past an edge both samples are the same pixel: with a width of 4, column 3 pairs with itself,
    // and column -1 becomes 0 and 0.
    const int32_t right = (x >> 16) >= 0 && (x >> 16) < width - 1 ? column + 1 : column;
    const int32_t below = (y >> 16) >= 0 && (y >> 16) < height - 1 ? row + 1 : row;
    const uint32_t fx = uint32_t(x) >> 8 & 0xff;
    const uint32_t fy = uint32_t(y) >> 8 & 0xff;
    const uint32_t w00 = (256 - fy) * (256 - fx) >> 8;
    const uint32_t w01 = (256 - fy) * fx >> 8;
    const uint32_t w10 = (256 - fx) * fy >> 8;
    // Taking the remainder makes the weights add up to exactly 256, so a flat colour keeps its
    // value. For fx = 64 and fy = 128 they are 96, 32, 96 and 32.
    const uint32_t w11 = 256 - w00 - w01 - w10;
    const uint32_t c00 = sampleWord(column, row);
    const uint32_t c01 = sampleWord(right, row);
    const uint32_t c10 = sampleWord(column, below);
    const uint32_t c11 = sampleWord(right, below);
    // Two channels per word: each product stays below 16 bits.
    const auto pair = [&](uint32_t mask, uint32_t shift) {
        const uint32_t sum = w00 * (c00 >> shift & mask) + w01 * (c01 >> shift & mask)
                             + w10 * (c10 >> shift & mask) + w11 * (c11 >> shift & mask);
        return sum >> 8 & mask;
    };
    const uint32_t low = pair(0x00ff00ff, 0);
    const uint32_t high = pair(0x00ff00ff, 8);
    out = WidePixel{uint16_t(low & 0xff), uint16_t(high & 0xff), uint16_t(low >> 16), uint16_t(high >> 16)};
}

void SBitmapCore::sampleArea(int32_t x, int32_t y, int32_t spanX, int32_t spanY, bool opaqueFill, WidePixel& out)
{
    const int32_t width = m_width.get();
    const int32_t height = m_height.get();
    const int32_t firstColumn = x >> 16;
    // Added in 64 bits, as a point near the end of the range plus its span can overflow 32.
    const int32_t lastColumn = int32_t((int64_t(x) + spanX) >> 16);
    const int32_t firstRow = y >> 16;
    const int32_t lastRow = int32_t((int64_t(y) + spanY) >> 16);
    const uint32_t fx = uint32_t(x) >> 8 & 0xff;
    const uint32_t fy = uint32_t(y) >> 8 & 0xff;
    const uint32_t lastFx = uint32_t(int64_t(x) + spanX) >> 8 & 0xff;
    const uint32_t lastFy = uint32_t(int64_t(y) + spanY) >> 8 & 0xff;
    WeightedPixelSum sum;
    for (int32_t row = std::max(firstRow, 0); row <= lastRow && row < height; ++row) {
        // Partly covered edges weigh less than full pixels. From 0.5 over a span of 2, fx is 128
        // and columns 0, 1 and 2 weigh 127, 256 and 128.
        const uint32_t wy = row == firstRow ? 255 - fy : row == lastRow ? lastFy : 256;
        for (int32_t column = std::max(firstColumn, 0); column <= lastColumn && column < width; ++column) {
            const uint32_t wx = column == firstColumn ? 255 - fx : column == lastColumn ? lastFx : 256;
            const uint32_t word = sampleWord(column, row);
            // An opaque fill leaves clear pixels out, as their zero colour would darken the
            // average.
            if (opaqueFill && word >> 24 == 0)
                continue;
            const uint64_t weight = wx * wy >> 8;
            sum.add(word, weight);
        }
    }
    if (sum.hasAlpha()) {
        out = sum.average();
        return;
    }
    if (sum.weightSum != 0 && !opaqueFill) {
        out = WidePixel{};
        return;
    }
    // Reached when no pixel was weighed, as for an area outside the bitmap, or when an opaque fill
    // found no alpha; the pixel nearest to the area's start stands in.
    out = WidePixel::fromWord(sampleWord(clampTo(firstColumn, width), clampTo(firstRow, height)));
}

namespace {

float linearFromSrgb(float v)
{
    // The straight part near black avoids the power curve there; 0.5 maps to about 0.214.
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

float srgbFromLinear(float v)
{
    return v <= 0.003130805f ? 12.92f * v : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

} // namespace

// The curve applies to straight colour, so each channel is divided by alpha and multiplied back:
// 64 under alpha 128 is 0.5, which becomes 0.214 and is stored as 27. Zero alpha returns early, as
// there is nothing to divide by.
void linearizeWidePixel(WidePixel& pixel)
{
    const float alpha = pixel.alpha;
    if (pixel.alpha == 0)
        return;
    for (uint16_t* channel : {&pixel.blue, &pixel.green, &pixel.red})
        *channel = uint16_t(std::lrintf(linearFromSrgb(float(*channel) / alpha) * alpha));
}

void encodeWidePixelSrgb(WidePixel& pixel, int32_t shift)
{
    const uint32_t alpha = uint32_t(pixel.alpha) >> shift & 0xff;
    pixel.alpha = uint16_t(alpha);
    if (alpha == 0)
        return;
    const float scale = float(1u << shift) * float(alpha);
    for (uint16_t* channel : {&pixel.blue, &pixel.green, &pixel.red})
        *channel = uint16_t(std::lrintf(srgbFromLinear(float(*channel) / scale) * float(alpha)) & 0xff);
}

} // namespace coreplayer
