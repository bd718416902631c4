#pragma once

// A pixel surface the platform layer hands to the renderer: the stage's
// back buffer, cached surfaces, filter intermediates, the pixels of script
// bitmap data, textures. Its size, format, pixel address and stride are
// hardened fields; CPU locks nest under the players' spin lock, the first
// maps the pixels and the last flushes them.

#include <cstdint>

#include "player/geom/SRect.h"
#include "player/render/bitmap/HardenedField.h"
#include "vm/gc/SpinLock.h"

namespace coreplayer {

class BitmapCacheItem;
class BitmapGpuDrawing;
class CGBitmapSurface;
struct PixelSource;
class SBitmapCore;
struct ColorTransform;

enum PlatformBitmapFormat : uint32_t {
    kPlatform555 = 0,
    // The alpha byte carries no meaning and reads as 255 when converted.
    kPlatformOpaque32 = 1,
    kPlatformPremultiplied32 = 2,
};

enum PlatformBitmapFlags : uint32_t {
    // The pixel memory belongs to someone else and is attached later.
    kSurfaceBorrowedPixels = 0x40,
    kSurfaceCpuAddressable = 0x100,
    // Upload to a GL texture when the last lock is released.
    kSurfaceUploadOnUnlock = 0x800,
};

// 0 for a code that is no format.
int32_t platformBitsPerPixel(uint32_t format);

class PlatformBitmap {
public:
    // lock: the players' shared spin lock, around which lock counts change.
    PlatformBitmap(TVgc::SpinLock& lock, int32_t width, int32_t height, uint32_t format, uint32_t flags);
    virtual ~PlatformBitmap();
    PlatformBitmap(const PlatformBitmap&) = delete;
    PlatformBitmap& operator=(const PlatformBitmap&) = delete;

    // Height times row bytes.
    virtual int64_t byteSize() const;
    virtual bool isValid() const = 0;
    // Every surface stores its rows top-down.
    virtual bool isBottomUp() const { return false; }
    virtual bool supportsDeviceText() const { return true; }
    // The surface as one a 2D drawing context draws into; null for kinds
    // without one.
    virtual CGBitmapSurface* drawingSurface() { return nullptr; }
    virtual void willPaint() {}
    // Points the core at this surface's pixels: 32-bit, or 16-bit for a
    // 1-5-5-5 surface.
    virtual bool describeBits(SBitmapCore& core);
    // Makes the pixels addressable; answers whether they are.
    virtual bool mapBits() { return pixelsAddress() != nullptr; }
    virtual void flushBits(bool discard) {}
    virtual bool isGpuComposited() const { return false; }
    virtual BitmapGpuDrawing* gpuDrawing() { return nullptr; }

    // Maps the rectangle (the whole surface without one) clamped to the
    // surface; a nested lock keeps the first lock's rectangle. A failed
    // lock is not followed by an unlock.
    bool lock(const SRECT* rect, uint8_t mode = 0);
    // discard: the caller only read the pixels.
    void unlock(bool discard = false);
    // Address of pixel (0, 0); null while not locked, and when that pixel is
    // not mapped (a kind that maps only its locked rectangle, locked away
    // from the origin): pixelAddress reaches every mapped pixel.
    uint8_t* getBits() const;
    int32_t getRowBytes() const { return m_rowBytes.get(); }
    // Pixel (x, y) of a locked surface; null when it is not mapped.
    uint8_t* mappedAddress(int32_t x, int32_t y) const;
    // The mapping of a locked surface, for code that walks its rows: its
    // base (null while unlocked), the offset of pixel (0, 0) from it, and
    // how many bytes from the base are mapped.
    uint8_t* mappedBase() const { return m_lockCount > 0 ? m_pixels.get() : nullptr; }
    int64_t pixelOrigin() const { return m_pixelOrigin.get(); }
    int64_t mappedBytes() const;
    // Zeroes a rectangle of pixels.
    void clearRect(const SRECT& rect);

    // Address of the pixel at (rect.xmin, rect.ymin) of a locked surface;
    // null when unlocked, when the pixel lies outside what is mapped or when
    // the offset leaves the 32-bit range.
    static uint8_t* pixelAddress(const PlatformBitmap& surface, const SRECT& rect, int32_t* rowBytes);
    // Writes colour into every pixel of the rectangle clipped to the surface;
    // only 32-bit surfaces are filled.
    static void fillRect(PlatformBitmap* surface, const SRECT& rect, uint32_t colour);
    // Moves the top-left height x width pixels by (dx, dy); what moves past
    // an edge is lost and what it uncovers keeps its old pixels.
    static void scroll(PlatformBitmap* surface, int32_t dx, int32_t dy, int32_t height, int32_t width);
    // Copies the source rectangle (either corner order) to point of the
    // destination, both clipped to the surfaces, between any two formats:
    // opaque source pixels stay opaque, premultiplied ones blend over the
    // destination unless replace (between premultiplied surfaces), and
    // 16-bit results are dithered by destination position. With a 32-bit
    // mask each source pixel is first scaled by the alpha of the mask pixel
    // that lies as far from maskPoint. The destination rectangle goes to
    // changed when something was copied. Copies above 65536 pixels are
    // spread over the idle background workers.
    static void copyPixels(PlatformBitmap& source, PlatformBitmap& destination, const SRECT& sourceRect,
                           const SPOINT& point, PlatformBitmap* mask, const SPOINT* maskPoint, bool replace,
                           SRECT* changed);
    // The same from a surface or a locked core.
    static void copyPixels(const PixelSource& source, PlatformBitmap& destination, const SRECT& sourceRect,
                           const SPOINT& point, PlatformBitmap* mask, const SPOINT* maskPoint, bool replace,
                           SRECT* changed);
    // Applies the transform to the 32-bit pixels of the rectangle.
    static void colorTransform(PlatformBitmap* surface, const SRECT& rect, const ColorTransform& transform);
    // One band of colorTransform on a locked surface.
    static void colorTransformRows(PlatformBitmap& surface, const SRECT& band, const ColorTransform& transform);
    // Fills the four-connected region of pixels equal to the word at (x, y)
    // within the rectangle with colour (alpha forced to 255 on an opaque
    // surface), growing `changed` by each pixel filled; answers whether any
    // was. A region needing more pending segments than the fill's fixed
    // stack holds is left partly unfilled.
    static bool floodFill(PlatformBitmap* surface, const SRECT& rect, int32_t x, int32_t y, uint32_t colour,
                          SRECT& changed);
    // The smallest rectangle, relative to rect, holding every pixel whose
    // stored word under the mask equals colour (or, without findColour,
    // differs from it); (0, 0, 0, 0) for none. An opaque surface compares
    // alpha 255 too. Answers whether the pixels could be read.
    static bool getColorBoundsRect(PlatformBitmap& surface, const SRECT& rect, uint32_t mask, uint32_t colour,
                                   bool findColour, SRECT& out);
    // Visits the pixels of the clipped rectangle in the order of a shift
    // register started at seed (0: its feedback mask), the origin first and
    // then count more, copying each from the source, or writing colour when
    // both are one surface. Rectangles narrower or lower than 2 pixels are
    // left alone. Answers the register's state, the next call's seed;
    // changed gets the destination rectangle.
    static uint32_t pixelDissolve(PlatformBitmap& source, const SRECT& sourceRect, PlatformBitmap& destination,
                                  const SPOINT& destPoint, uint32_t seed, int32_t count, uint32_t colour,
                                  SRECT& changed);

    int32_t serial() const { return m_serial; }
    int32_t width() const { return m_width.get(); }
    int32_t height() const { return m_height.get(); }
    uint32_t format() const { return m_format.get(); }
    uint32_t flags() const { return m_flags; }
    int32_t lockCount() const { return m_lockCount; }
    const SRECT& lockRect() const { return m_lockRect; }
    TVgc::SpinLock& spinLock() const { return m_spinLock; }

    // The surface owns its accounting item and destroys it with itself.
    BitmapCacheItem* accountingItem() const { return m_accountingItem; }
    void setAccountingItem(BitmapCacheItem* item);

protected:
    // Kinds that map only the locked rectangle refuse a nested lock outside
    // it: its pixels were never mapped.
    virtual bool mapsOnlyLockedRect() const { return false; }
    // The first mapped byte; pixel (0, 0) when the whole surface is mapped.
    uint8_t* pixelsAddress() const { return m_pixels.get(); }
    void setPixels(uint8_t* pixels, int32_t rowBytes) { mapRegion(pixels, 0, rowBytes); }
    // Maps only the locked rectangle: its rows of rowBytes lie from base on,
    // so pixel (x, y) is at base + origin + y x rowBytes + x x bytes per
    // pixel, origin being negative unless the rectangle starts at (0, 0).
    // Only addresses inside the mapping are ever formed.
    void mapRegion(uint8_t* base, int64_t origin, int32_t rowBytes);
    void setSize(int32_t width, int32_t height);

private:
    bool lockNested(const SRECT* rect);
    void setLockRect(const SRECT* rect);

    int32_t m_serial;
    HardenedField<int32_t> m_height;
    HardenedField<int32_t> m_width;
    HardenedField<uint32_t> m_format;
    TVgc::SpinLock& m_spinLock;
    uint32_t m_flags;
    HardenedField<uint8_t*> m_pixels;
    HardenedField<int64_t> m_pixelOrigin;
    HardenedField<int32_t> m_rowBytes;
    SRECT m_lockRect{0, 0, 0, 0};
    int32_t m_lockCount = 0;
    uint8_t m_lockMode = 0;
    BitmapCacheItem* m_accountingItem = nullptr;
};

// Clips a copy of `source` (either corner order) at `point` between a
// source of sw x sh and a destination of dw x dh pixels; answers false when
// nothing is left and otherwise whether both rectangles have the same size.
bool clipCopyRects(int32_t sw, int32_t sh, int32_t dw, int32_t dh, const SRECT& source, const SPOINT& point,
                   SRECT& sourceOut, SRECT& destinationOut);

// Makes the mask's rectangles and the copy's agree where the mask covers
// less: sourceForMask and maskRect are the copy's source and the mask's
// rectangle clipped for the mask. False when any of the four ends empty.
bool clipMaskRects(SRECT& source, SRECT& destination, SRECT& sourceForMask, SRECT& maskRect);

// Each word scaled in all four channels by the alpha of its mask word.
void multiplyByMaskAlpha(uint32_t* words, const uint32_t* mask, int32_t count);

// A rectangle of another surface, which it keeps locked for its whole life.
class PlatformBitmapView : public PlatformBitmap {
public:
    PlatformBitmapView(PlatformBitmap& parent, const SRECT* rect);
    ~PlatformBitmapView() override;

    bool isValid() const override { return m_parent.isValid(); }
    bool supportsDeviceText() const override { return false; }
    bool mapBits() override;

    const SRECT& sourceRect() const { return m_sourceRect; }

private:
    PlatformBitmap& m_parent;
    SRECT m_sourceRect;
};

} // namespace coreplayer
