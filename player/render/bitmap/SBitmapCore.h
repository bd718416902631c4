#pragma once

// The pixel store of a bitmap the player draws: memory in one of seven
// formats with an optional palette, lock holders, and single-pixel reads in
// the wide form. Every size, format and pointer a buffer access depends on is
// a hardened field.

#include <cstdint>

#include "player/render/bitmap/BitmapFormat.h"
#include "player/render/bitmap/HardenedField.h"
#include "player/render/bitmap/WidePixel.h"

namespace coreplayer {

class SharedCoreHandle;

// Colour words in the 32-bit pixel layout.
struct BitmapPalette {
    static constexpr uint32_t kMaxColors = 256;

    uint32_t count = 0;
    uint32_t colors[kMaxColors] = {};
};

class SBitmapCore {
public:
    using PixelReader = void (*)(SBitmapCore& core, int32_t x, int32_t y, WidePixel& out);

    static constexpr int64_t kMaxByteSize = 0x7fffffff;
    static constexpr int64_t kMaxBorderPixels = 0x40000;

    SBitmapCore();
    virtual ~SBitmapCore();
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

    bool hasBits() const { return m_bits.get() != nullptr; }
    // Locks nest; each lock is paired with one unlock. A lock for upload
    // may change the content, so the border is analysed again.
    void lockBits(bool forUpload = false);
    void unlockBits();
    // Drops pixels and palette; size and format stay so the core can be rebuilt.
    void releaseBits();

    // Marks a small 32-bit core whose one-pixel frame is wholly transparent,
    // so that reads there give transparent black rather than clamped
    // neighbours; done once until the content may change.
    void analyzeBorder();
    bool clearBorder() const { return m_clearBorder; }
    bool borderChecked() const { return m_borderChecked; }

    // The locked pixels, null while the core is not locked.
    uint8_t* pixels() { return m_lockedBits.get(); }
    const BitmapPalette* getPalette() const { return m_palette; }

    // The core must be locked while it is read.
    void readPixel(int32_t x, int32_t y, WidePixel& out) { m_readPixel(*this, x, y, out); }
    PixelReader pixelReader() const { return m_readPixel; }

    uint32_t format() const { return m_format.get(); }
    int32_t width() const { return m_width.get(); }
    int32_t height() const { return m_height.get(); }
    int32_t rowBytes() const { return m_rowBytes.get(); }
    int32_t lockCount() const { return m_lockCount; }
    bool hasAlpha() const { return m_hasAlpha; }
    bool noMipLevels() const { return m_noMipLevels; }

    bool releaseWhenShared() const { return m_releaseWhenShared; }
    void setReleaseWhenShared() { m_releaseWhenShared = true; }
    SharedCoreHandle* sharedHandle() const { return m_sharedHandle; }

    static void readPixelBlack(SBitmapCore& core, int32_t x, int32_t y, WidePixel& out);

private:
    friend class SharedCoreHandle;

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

    HardenedField<uint8_t*> m_bits;
    HardenedField<uint8_t*> m_lockedBits;
    BitmapPalette* m_palette = nullptr;
    HardenedField<uint32_t> m_format;
    HardenedField<int32_t> m_width;
    HardenedField<int32_t> m_height;
    HardenedField<int32_t> m_rowBytes;
    int32_t m_lockCount = 0;
    SharedCoreHandle* m_sharedHandle = nullptr;
    PixelReader m_readPixel = readPixelBlack;
    bool m_hasAlpha = false;
    bool m_releaseWhenShared = false;
    bool m_noMipLevels = false;
    bool m_clearBorder = false;
    bool m_borderChecked = false;
};

} // namespace coreplayer
