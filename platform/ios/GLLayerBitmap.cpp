/*
 * Joins the texture bitmap to the renderer's layer stack: attach sets the sample kind that bind
 * later picks its target by, and bind and finish both work under the active clip.
 */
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
    return bindAsLayer(activeClip());
}

bool GLLayerBitmap::finish()
{
    finishAsLayer(activeClip());
    return true;
}

} // namespace vyr
