/*
 * Ties the blit programs to the life of the GL context. release needs the platform's GL functions
 * to delete them, while restore makes no GL call and leaves each program to be rebuilt by the next
 * draw that needs it.
 */
#include "platform/ios/BlitProgramHolder.h"

#include "platform/ios/GLDisplayContext.h"

namespace vyr {

BlitProgramHolder::BlitProgramHolder(GLDisplayContext& context) : GLResourceNode(&context), m_context(context) {}

void BlitProgramHolder::release()
{
    // Without a platform no program was ever built.
    GLDisplayPlatform* platform = m_context.platformContext();
    if (platform && m_programs.holdsPrograms())
        m_programs.deleteAll(platform->gl());
}

bool BlitProgramHolder::restore()
{
    m_programs.forgetPrograms();
    return true;
}

} // namespace vyr
