/*
 * Creates the handle with one reference already counted; the release that brings the count to 0
 * destroys it and returns its memory to the system allocator.
 */
#include "player/swf/ScriptPlayerHandle.h"

#include <new>

#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

ScriptPlayerHandle* ScriptPlayerHandle::create(ScriptPlayer* movie)
{
    auto* handle = new (TVgc::systemAlloc(sizeof(ScriptPlayerHandle))) ScriptPlayerHandle;
    handle->m_movie = movie;
    handle->m_count = 1;
    return handle;
}

void ScriptPlayerHandle::release()
{
    if (--m_count > 0)
        return;
    this->~ScriptPlayerHandle();
    TVgc::systemFree(this);
}

} // namespace coreplayer
