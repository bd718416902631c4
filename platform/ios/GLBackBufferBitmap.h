#pragma once

// The direct render mode's back buffer: the software renderer paints into
// memory of the CPU, and the last unlock uploads the locked rectangle into
// the texture the screen is drawn from. Locks and uploads are timed.

#include <cstdint>

#include "platform/ios/GLTextureBitmap.h"

namespace vyr {

class GLBackBufferBitmap : public GLTextureBitmap {
public:
    // A render target uploaded at the last unlock, its pixels lent to the
    // drawing context.
    static constexpr uint32_t kBackBufferFlags = kRenderTarget | coreplayer::kSurfaceUploadOnUnlock
                                                 | coreplayer::kSurfaceBorrowedPixels;

    // The memory comes with the texture (createGLTexture).
    GLBackBufferBitmap(TVgc::SpinLock& lock, GLDisplayContext& context, int32_t width, int32_t height,
                       uint32_t flags = kBackBufferFlags);
    ~GLBackBufferBitmap() override;

    int64_t byteSize() const override;
    bool mapBits() override;
    void flushBits(bool discard) override;
    bool createGLTexture() override;
    void releaseGLTexture() override;

    bool hasBackBuffer() const { return m_backBuffer != nullptr; }

private:
    void uploadLockedRows(const host::GlApi& gl);
    void freeBackBuffer();

    uint8_t* m_backBuffer = nullptr;
};

} // namespace vyr
