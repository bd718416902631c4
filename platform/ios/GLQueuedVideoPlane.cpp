// The GL display context's stage video plane with its frame queue.

#include "platform/ios/GLQueuedVideoPlane.h"

#include "platform/ios/VideoTextureHost.h"

namespace vyr {

GLQueuedVideoPlane::~GLQueuedVideoPlane()
{
    // Deleting textures takes GL calls, so it is done only while the context is alive.
    if (contextAlive())
        m_queue.deleteTextures(host()->gl());
}

void GLQueuedVideoPlane::drawQueue(const coreplayer::SPOINT& origin, BlitProgramSet& programs,
                                   const float projection[4])
{
    if (host())
        m_queue.draw(host()->gl(), origin, programs, projection);
}

void GLQueuedVideoPlane::releaseTextures()
{
    releaseSlotTextures();
    releaseConverter();
    if (host())
        m_queue.deleteTextures(host()->gl());
}

void GLQueuedVideoPlane::release()
{
    GLVideoPlane::release();
    // Unlike releaseTextures, this uses no GL table: the queue forgets its texture names instead
    // of deleting them.
    m_queue.forgetTextures();
}

} // namespace vyr
