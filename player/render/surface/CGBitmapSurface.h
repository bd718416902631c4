#pragma once

// A platform surface whose pixels a 2D drawing context wraps, so that
// device text and other platform drawing go into the memory the rasterizer
// writes. How the pixels are obtained is the subclass's.

#include <cstdint>
#include <memory>

#include "host/coregraphics/BitmapDrawingContext.h"
#include "player/render/surface/PlatformBitmap.h"

namespace coreplayer {

class CGBitmapSurface : public PlatformBitmap {
public:
    // Row bytes and the pixel block are computed in 64 bits; a surface whose
    // row bytes do not fit the stored 32-bit field, or whose block passes
    // this limit, is refused instead of getting a wrapped, too small block.
    static constexpr int64_t kMaxPixelBlockBytes = 0xffffefff;

    CGBitmapSurface(TVgc::SpinLock& lock, int32_t width, int32_t height, uint32_t format, uint32_t flags);
    ~CGBitmapSurface() override;

    bool isValid() const override { return pixelsAddress() != nullptr; }
    CGBitmapSurface* drawingSurface() override { return this; }

    // Makes the pixels and the drawing context; with borrowed pixels only
    // the bookkeeping, the pixels come later.
    bool createContext();
    void releaseContext();
    // Null for 16-bit surfaces, which the drawing backend cannot address:
    // they get pixels without a context.
    host::BitmapDrawingContext* cgContext();

    bool setBorrowedPixels(uint8_t* address);
    void dropBorrowedPixels();

    int32_t bitsPerComponent() const { return m_bitsPerComponent; }

protected:
    // Pixels for rowBytes x height bytes, or null.
    virtual uint8_t* allocatePixels(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t rowBytes) = 0;

private:
    bool isBorrowing() const { return (flags() & kSurfaceBorrowedPixels) != 0; }
    host::BitmapDrawingContext::PixelKind pixelKind() const;

    uint8_t* m_borrowedPixels = nullptr;
    int32_t m_bitsPerComponent;
    std::unique_ptr<host::BitmapDrawingContext> m_context;
};

} // namespace coreplayer
