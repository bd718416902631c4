/*
 * Creates the worker's file manager on demand; while creation yields null, each later request
 * tries again.
 */
#include "player/core/player/BackgroundJobContext.h"

#include "player/core/player/PlatformGlobals.h"

namespace coreplayer {

BackgroundJobContext::BackgroundJobContext(PlatformGlobals* globals) : m_globals(globals) {}

// Defined here because the header only forward-declares FileManager, and deleting it needs the
// full type.
BackgroundJobContext::~BackgroundJobContext() = default;

FileManager* BackgroundJobContext::fileManager()
{
    if (!m_files && m_globals)
        m_files = m_globals->createFileManager();
    return m_files.get();
}

} // namespace coreplayer
