/*
 * Keeps a platform surface's pixel memory and the drawing context over it in step. A surface that
 * owns its pixels gets block and context together in createContext; a borrowing one only records
 * an address, and its context is made on the first cgContext call. In both cases the context
 * points into memory it does not own, so it has to go before that memory does.
 */
#include "player/render/surface/CGBitmapSurface.h"

#include <cstdint>

namespace coreplayer {

CGBitmapSurface::CGBitmapSurface(TVgc::SpinLock& lock, int32_t width, int32_t height, uint32_t format,
                                 uint32_t flags)
    : PlatformBitmap(lock, width, height, format, flags)
    , m_bitsPerComponent(platformBitsPerPixel(format) == 16 ? 5 : 8)
{
}

CGBitmapSurface::~CGBitmapSurface()
{
    releaseContext();
}

host::BitmapDrawingContext::PixelKind CGBitmapSurface::pixelKind() const
{
    return format() == kPlatformOpaque32 ? host::BitmapDrawingContext::PixelKind::kOpaque32
                                         : host::BitmapDrawingContext::PixelKind::kPremultiplied32;
}

bool CGBitmapSurface::createContext()
{
    const int32_t bitsPerPixel = platformBitsPerPixel(format());
    if (bitsPerPixel == 0 || width() <= 0 || height() <= 0)
        return false;
    m_bitsPerComponent = bitsPerPixel == 16 ? 5 : 8;
    if (isBorrowing())
        return true;

    // A width of 100 at 32 bits gives 400 row bytes. Row bytes are checked first, so the product
    // with the height cannot overflow 64 bits.
    const int64_t rowBytes = int64_t(width()) * bitsPerPixel / 8;
    if (rowBytes > INT32_MAX || rowBytes * height() > kMaxPixelBlockBytes)
        return false;
    // A second call replaces the block the old context draws into.
    releaseContext();
    uint8_t* pixels = allocatePixels(width(), height(), bitsPerPixel, int32_t(rowBytes));
    if (!pixels)
        return false;
    // The pixels are set before the 16-bit exit, so such a surface ends up valid with no context.
    setPixels(pixels, int32_t(rowBytes));
    if (bitsPerPixel == 16)
        return true;
    m_context = host::BitmapDrawingContext::create(pixels, width(), height(), int32_t(rowBytes), pixelKind());
    return m_context != nullptr;
}

void CGBitmapSurface::releaseContext()
{
    m_context.reset();
}

host::BitmapDrawingContext* CGBitmapSurface::cgContext()
{
    // An owning surface returns whatever createContext left, null included; only a borrowing one
    // builds its context here.
    if (m_context || !isBorrowing())
        return m_context.get();
    if (!m_borrowedPixels)
        return nullptr;
    // The borrowed memory holds just the locked area, so the context takes its size from the lock
    // rectangle and not from the surface. An existing context is returned as it is, so
    // dropBorrowedPixels has to come between two borrowed addresses.
    const SRECT& area = lockRect();
    m_context = host::BitmapDrawingContext::create(m_borrowedPixels, area.xmax - area.xmin, area.ymax - area.ymin,
                                                   getRowBytes(), pixelKind());
    return m_context.get();
}

bool CGBitmapSurface::setBorrowedPixels(uint8_t* address)
{
    m_borrowedPixels = address;
    return true;
}

void CGBitmapSurface::dropBorrowedPixels()
{
    // An owning surface keeps its context, which draws into its own block.
    if (isBorrowing())
        releaseContext();
    m_borrowedPixels = nullptr;
}

} // namespace coreplayer
