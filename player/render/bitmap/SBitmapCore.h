#pragma once

// The pixel store of a bitmap the player draws: memory in one of seven
// formats with an optional palette, lock holders, single-pixel reads in the
// wide form, and the state of a character whose pixels are decoded from the
// movie's bytes on first use. Every size, format and pointer a buffer access
// depends on is a hardened field.

#include <cstdint>
#include <memory>

#include "player/geom/SRect.h"
#include "player/render/bitmap/BitmapFormat.h"
#include "player/render/bitmap/GPUTextureSource.h"
#include "player/render/bitmap/GpuTexture.h"
#include "player/render/bitmap/HardenedField.h"
#include "player/render/bitmap/WidePixel.h"
#include "vm/gc/TMutex.h"

namespace coreplayer {

class BitmapCache;
class BitmapCacheItem;
class LivePixelSource;
class PlatformBitmap;
class SharedCoreHandle;
struct SwfDataBlock;

// Colour words in the 32-bit pixel layout.
struct BitmapPalette {
    static constexpr uint32_t kMaxColors = 256;

    uint32_t count = 0;
    uint32_t colors[kMaxColors] = {};
};

// How far one destination pixel steps in the core's pixel space (16.16),
// along the destination's x and y, and whether the fill draws opaque.
struct BitmapSampler {
    int32_t dxX = 0x10000;
    int32_t dxY = 0;
    int32_t dyX = 0;
    int32_t dyY = 0x10000;
    bool opaqueFill = false;
};

class SBitmapCore : public GPUTextureSource {
public:
    using PixelReader = void (*)(SBitmapCore& core, int32_t x, int32_t y, WidePixel& out);

    static constexpr int64_t kMaxByteSize = 0x7fffffff;
    static constexpr int64_t kMaxBorderPixels = 0x40000;

    SBitmapCore();
    // A bitmap character's core: holds the movie's bytes of the tag.
    SBitmapCore(SwfDataBlock* sourceData, const uint8_t* sourceBytes, int32_t sourceLength);
    ~SBitmapCore() override;
    SBitmapCore(const SBitmapCore&) = delete;
    SBitmapCore& operator=(const SBitmapCore&) = delete;

    // True when pixel memory exists afterwards (always for bmPlatform32).
    bool createBits(uint32_t format, int32_t width, int32_t height, const BitmapPalette* palette,
                    bool alignRowsTo32, bool noMipLevels);
    // For decoders whose buffer is larger than the image they fill.
    bool createBitsWithLogicalSize(uint32_t format, int32_t logicalWidth, int32_t logicalHeight,
                                   int32_t storageWidth, int32_t storageHeight,
                                   const BitmapPalette* palette, bool alignRowsTo32, bool noMipLevels);
    void setFormat(uint32_t format);
    // A header pass: size and alpha are final; decodeOnDemand marks a core
    // whose alpha is known only once it is decoded.
    void setHeader(uint32_t format, int32_t width, int32_t height, int32_t rowBytes, bool hasAlpha,
                   bool decodeOnDemand);
    // Puts back the holds a rebuild found, the pixels handed out again.
    void restoreHolds(int32_t lockCount, int32_t pinCount);

    // A core that owns nothing and shows a platform surface (or nothing yet);
    // it counts as locked from the start.
    void initFromPlatformBitmap(PlatformBitmap* bitmap, int32_t width, int32_t height);
    // Where a platform surface's pixels lie.
    void describePixels(uint32_t format, uint8_t* pixels, int32_t rowBytes);
    // The live source a core of format bmPlatform32 reads; the old source
    // is detached, the new one attached. Released bits detach it too.
    void setPixelSource(LivePixelSource* source);
    LivePixelSource* pixelSource() const { return m_pixelSource; }

    bool hasBits() const { return m_platformBacked || m_bits.get() != nullptr; }
    // Locks nest; each lock is paired with one unlock. A lock for upload
    // may change the content, so the border is analysed again.
    void lockBits(bool forUpload = false);
    void unlockBits();
    // Builds missing pixels through the cache item, once more after purging
    // the cache when memory was short.
    SBitmapCore* ensureBits();
    // Drops pixels and palette; size and format stay so the core can be
    // rebuilt. While a background decode runs the release is postponed to
    // its end. dropLevels also destroys the smaller levels.
    void releaseBits(bool dropLevels = false);

    // Marks a small 32-bit core whose one-pixel frame is wholly transparent,
    // so that reads there give transparent black rather than clamped
    // neighbours; done once until the content may change.
    void analyzeBorder();
    bool clearBorder() const { return m_clearBorder; }
    bool borderChecked() const { return m_borderChecked; }

    // The locked pixels, built first when missing; null while not locked.
    uint8_t* pixels();
    // Builds the pixels first when the core is not locked.
    const BitmapPalette* getPalette();

    // The core must be locked while it is read.
    void readPixel(int32_t x, int32_t y, WidePixel& out) { m_readPixel(*this, x, y, out); }
    PixelReader pixelReader() const { return m_readPixel; }
    // x and y in 16.16 of the core's pixel space: bilinear without
    // minification, else the average over the footprint. Reads the locked
    // pixels only: an unlocked core samples transparent black.
    void sampleFiltered(int32_t x, int32_t y, const BitmapSampler& sampler, WidePixel& out);

    uint32_t format() const { return m_format.get(); }
    int32_t width() const { return m_width.get(); }
    int32_t height() const { return m_height.get(); }
    int32_t rowBytes() const { return m_rowBytes.get(); }
    int32_t lockCount() const { return m_lockCount; }
    int32_t pinCount() const { return m_pinCount; }
    void pin() { ++m_pinCount; }
    void unpin() { --m_pinCount; }
    bool hasAlpha() const { return m_hasAlpha; }
    void setHasAlpha(bool hasAlpha) { m_hasAlpha = hasAlpha; }
    bool noMipLevels() const { return m_noMipLevels; }
    void setNoMipLevels(bool none) { m_noMipLevels = none; }
    bool platformBacked() const { return m_platformBacked; }
    bool decodeOnDemand() const { return m_decodeOnDemand; }
    bool purgeOnlyWhenIdle() const { return m_purgeOnlyWhenIdle; }
    void setPurgeOnlyWhenIdle() { m_purgeOnlyWhenIdle = true; }
    bool hasGpuTexture() const { return m_gpuTexture != nullptr; }
    GpuTexture* gpuTexture() const { return m_gpuTexture.get(); }
    // The renderer the core's texture was made by, registered with it.
    IGPURenderInterface* gpuRenderer() const { return m_gpuRenderer; }
    SBitmapCore* halfLevel() const { return m_halfLevel; }
    SBitmapCore* parentLevel() const { return m_parentLevel; }
    // The next smaller level, made on first ask with no pixels until it is
    // locked; null for a core without levels or with an odd side or one
    // below 2. The level's memory is accounted in cache.
    SBitmapCore* makeHalfLevel(BitmapCache& cache);
    // One pixel of a row of a sampled format (3, 4 or 5) as a 0xAARRGGBB
    // word; 0 for the others.
    static uint32_t wordOf(uint32_t format, const uint8_t* row, int32_t x, const BitmapPalette* palette);
    // Each channel the truncated mean of the four words'.
    static uint32_t averageOfFour(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    // The next smaller level, made in the cache of the core's own item;
    // null when there is none and none can be made.
    SBitmapCore* smallerLevel();
    // Fills a level's pixels, all or the rectangle in level pixels (bounds
    // inclusive), by 2 x 2 box averages of its parent's; answers whether it
    // has pixels afterwards.
    bool buildLevel(const SRECT* rect);
    // Rebuilds the part of each smaller level that holds pixels under the
    // changed rectangle of this core.
    void invalidateLevels(const SRECT& rect);
    // Destroys every smaller level.
    void dropLevels();

    bool releaseWhenShared() const { return m_releaseWhenShared; }
    void setReleaseWhenShared() { m_releaseWhenShared = true; }
    SharedCoreHandle* sharedHandle() const { return m_sharedHandle; }

    // The pixels written since the display last redrew them (pixels; empty
    // when none), so that only they are redrawn.
    const SRECT& changedPixels() const { return m_changedPixels; }
    void addChangedPixels(const SRECT& rect) { SRECT::unionWith(m_changedPixels, m_changedPixels, rect); }
    void clearChangedPixels() { m_changedPixels.setEmpty(); }

    // The item that accounts the pixels; the core owns it.
    BitmapCacheItem* cacheItem() const { return m_cacheItem; }
    void setCacheItem(BitmapCacheItem* item);

    SwfDataBlock* sourceData() const { return m_sourceData; }
    const uint8_t* sourceBytes() const { return m_sourceBytes; }
    int32_t sourceLength() const { return m_sourceLength; }

    // Background decoding: the mutex guards the flags below and the
    // done-signal.
    TVgc::TMutexWithCondition& decodeMutex() { return m_mutex; }
    bool decodeQueued() const { return m_decodeQueued; }
    bool decodeRunning() const { return m_decodeRunning; }
    void setDecodeQueued(bool queued) { m_decodeQueued = queued; }
    void setDecodeRunning(bool running) { m_decodeRunning = running; }
    // Under the mutex: clears both flags and wakes every waiter.
    void signalDecodeDone();
    // At a decode's end: carries out the releases asked for while it ran.
    void finishPendingReleases();

    // The GPU texture: made by the asking renderer, allocated and filled
    // with the pixels when it has no storage, then bound. lod levels are
    // skipped, made where the core's cache can account them; a texture that
    // cannot be had at one size is tried at full size, then at each smaller
    // level in turn.
    bool bindTexture(IGPURenderInterface* renderer, int32_t unit, int32_t lod, int32_t filterMode) override;
    void unbindTexture(IGPURenderInterface* renderer, int32_t unit) override;
    // The texture's storage goes (its GL name stays with keep); a release
    // asked by anything but the core's renderer, the renderer's teardown
    // among them (no renderer), also lets the renderer go. While a
    // background decode runs a renderer's release waits for its end.
    void releaseTexture(IGPURenderInterface* renderer, bool keep) override;
    int32_t textureWidth() const override { return m_width.get(); }
    int32_t textureHeight() const override { return m_height.get(); }
    // 0x1 the shader swaps red and blue, 0x4 transparency, 0x20 halvable.
    uint32_t textureFlags(IGPURenderInterface* renderer) const override;
    // Makes, fills and binds this core's own texture.
    bool ensureTexture(IGPURenderInterface* renderer, int32_t unit, int32_t filterMode);
    // The core's and its smaller levels' textures go.
    void releaseTextureAllLevels();
    // The pixels changed: the textures are filled again at their next bind.
    void refreshTextureAllLevels();
    // The renderer's texture format row of a bitmap format.
    static int32_t textureFormatRow(uint32_t format);
    // The row the core's pixels are read as when its texture is filled.
    int32_t textureSourceRow() const;

    static void readPixelBlack(SBitmapCore& core, int32_t x, int32_t y, WidePixel& out);

private:
    friend class SharedCoreHandle;

    void freePixelMemory();
    void retryBuildAfterPurge();
    void adoptReaderFor(uint32_t format);
    static PixelReader readerFor(uint32_t format);
    static void readPixel1(SBitmapCore& core, int32_t x, int32_t y, WidePixel& out);
    static void readPixel2(SBitmapCore& core, int32_t x, int32_t y, WidePixel& out);
    static void readPixel4(SBitmapCore& core, int32_t x, int32_t y, WidePixel& out);
    static void readPixel8(SBitmapCore& core, int32_t x, int32_t y, WidePixel& out);
    static void readPixel16(SBitmapCore& core, int32_t x, int32_t y, WidePixel& out);
    static void readPixel32(SBitmapCore& core, int32_t x, int32_t y, WidePixel& out);
    static void readPixelSource(SBitmapCore& core, int32_t x, int32_t y, WidePixel& out);

    // The first byte of the row that holds the clamped (x, y), with x
    // clamped in place; null when there is nothing to read.
    const uint8_t* clampedRow(int32_t& x, int32_t y);
    uint32_t paletteColor(uint32_t index) const;
    bool frameIsTransparent();
    void readIndexed(int32_t x, int32_t y, int32_t bits, WidePixel& out);
    // One pixel of a sampled format as a 0xAARRGGBB word; 0 for the others.
    uint32_t sampleWord(int32_t x, int32_t y);
    // One level row's columns [first, end) from the locked parent.
    void halveRowFrom(SBitmapCore& parent, int32_t row, int32_t first, int32_t end);
    // With no pixels anywhere above, a level is decoded straight from the
    // top core's data at its own size; true when that made its pixels.
    bool decodeFromTop();
    void sampleBilinear(int32_t x, int32_t y, WidePixel& out);
    void sampleArea(int32_t x, int32_t y, int32_t spanX, int32_t spanY, bool opaqueFill, WidePixel& out);

    bool uploadTexture(IGPURenderInterface* renderer);
    // Unregisters from the renderer and drops the texture it made.
    void forgetGpuRenderer();

    std::unique_ptr<GpuTexture> m_gpuTexture;
    IGPURenderInterface* m_gpuRenderer = nullptr;
    bool m_gpuReleasePending = false;
    HardenedField<uint8_t*> m_bits;
    HardenedField<uint8_t*> m_lockedBits;
    BitmapPalette* m_palette = nullptr;
    HardenedField<uint32_t> m_format;
    HardenedField<int32_t> m_width;
    HardenedField<int32_t> m_height;
    HardenedField<int32_t> m_rowBytes;
    int32_t m_lockCount = 0;
    int32_t m_pinCount = 0;
    BitmapCacheItem* m_cacheItem = nullptr;
    SBitmapCore* m_parentLevel = nullptr;
    SwfDataBlock* m_sourceData = nullptr;
    const uint8_t* m_sourceBytes = nullptr;
    int32_t m_sourceLength = 0;
    bool m_hasAlpha = false;
    bool m_platformBacked = false;
    bool m_releaseWhenShared = false;
    bool m_decodeOnDemand = false;
    TVgc::TMutexWithCondition m_mutex;
    bool m_decodeQueued = false;
    bool m_decodeRunning = false;
    bool m_releasePending = false;
    bool m_releasePendingDropLevels = false;
    bool m_noMipLevels = false;
    bool m_purgeOnlyWhenIdle = false;
    SBitmapCore* m_halfLevel = nullptr;
    LivePixelSource* m_pixelSource = nullptr;
    SRECT m_changedPixels;
    SharedCoreHandle* m_sharedHandle = nullptr;
    PixelReader m_readPixel = readPixelBlack;
    bool m_clearBorder = false;
    bool m_borderChecked = false;
};

// Linear-light colour of a premultiplied pixel, and back to sRGB; shift
// selects the bits of a widened alpha.
void linearizeWidePixel(WidePixel& pixel);
void encodeWidePixelSrgb(WidePixel& pixel, int32_t shift);

} // namespace coreplayer
