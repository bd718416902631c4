#include "platform/ios/gl/GLWindowTarget.h"

namespace vyr {

GLWindowTarget::GLWindowTarget(coreplayer::GLPlatform& platform, coreplayer::GLStateCache& state)
    : m_surface(platform, state)
{
}

void GLWindowTarget::configure(bool directMode, int32_t level, bool depthAndStencil)
{
    const int32_t served = directMode ? 0 : level;
    m_surface.setAntialiasLevel(served);
    m_surface.setDepthStencil(depthAndStencil);
    m_surface.setPlain(served == 0 && !depthAndStencil);
}

// A surface not built since its last change has nothing to show.
bool GLWindowTarget::resolveToDrawable() { return m_surface.resolve(nullptr); }

} // namespace vyr
