#include "player/display/RenderTarget.h"

#include <new>

#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

RenderTarget* RenderTarget::create(DisplayList* displayList, uint32_t cacheFlags)
{
    return new (TVgc::systemAlloc(sizeof(RenderTarget))) RenderTarget(displayList, cacheFlags);
}

void RenderTarget::release()
{
    if (--m_refCount > 0)
        return;
    this->~RenderTarget();
    TVgc::systemFree(this);
}

} // namespace coreplayer
