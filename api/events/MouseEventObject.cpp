#include "api/events/MouseEventObject.h"

#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

MouseEventObject::~MouseEventObject() { TVgc::GC::clearRCSlot(&relatedObject); }

bool MouseEventObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    PointerEventObject::gcTrace(gc, cursor);
    gc->markReference(relatedObject);
    return false;
}

} // namespace coreplayer::api
