#include "platform/ios/GLLayerBitmap.h"

#include "platform/ios/GLDisplayContext.h"

namespace vyr {

GLLayerBitmap::GLLayerBitmap(TVgc::SpinLock& lock, GLDisplayContext& context, int32_t width, int32_t height,
                             uint32_t flags)
    : GLRenderTextureBitmap(lock, context, width, height, flags)
{
}

bool GLLayerBitmap::attach(int32_t kind)
{
    setSampleKind(kind);
    resetClips();
    return true;
}

bool GLLayerBitmap::bind()
{
    if (!bindAsTarget(nullptr, sampleKind()))
        return false;
    scissorToTopClip();
    return true;
}

bool GLLayerBitmap::finish()
{
    scissorToTopClip();
    releaseTarget(nullptr);
    return true;
}

// A pooled target scales the clip to the pixels it draws at; the screen's
// framebuffer draws at the display context's.
void GLLayerBitmap::scissorToTopClip()
{
    if (coreplayer::GLTextureTarget* drawnThrough = target())
        drawnThrough->setScissor(activeClip());
    else
        displayContext().setScissor(&activeClip());
}

} // namespace vyr
