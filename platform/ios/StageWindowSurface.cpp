#include "platform/ios/StageWindowSurface.h"

namespace vyr {

using coreplayer::kPlatformPremultiplied32;
using coreplayer::kSurfaceBorrowedPixels;
using coreplayer::kSurfaceCpuAddressable;

StageWindowSurface::StageWindowSurface(TVgc::SpinLock& lock, host::HeadlessView& window)
    : CGBitmapSurface(lock, window.width(), window.height(), kPlatformPremultiplied32,
                      kSurfaceBorrowedPixels | kSurfaceCpuAddressable)
    , m_window(window)
{
}

StageWindowSurface::~StageWindowSurface()
{
    // A surface destroyed while locked must not leave the window locked.
    if (lockCount() > 0)
        m_window.unlockSurface();
}

bool StageWindowSurface::mapBits()
{
    // A window resized under the surface holds rows of another length.
    if (m_window.width() != width() || m_window.height() != height())
        return false;
    int32_t rowBytes = 0;
    uint8_t* pixels = m_window.lockSurface(rowBytes);
    if (!pixels)
        return false;
    setPixels(pixels, rowBytes);
    // The drawing context covers the locked rectangle only.
    const coreplayer::SRECT& area = lockRect();
    return setBorrowedPixels(pixels + int64_t(area.ymin) * rowBytes + int64_t(area.xmin) * 4);
}

void StageWindowSurface::flushBits(bool discard)
{
    dropBorrowedPixels();
    setPixels(nullptr, 0);
    m_window.unlockSurface();
}

} // namespace vyr
