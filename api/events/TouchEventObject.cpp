#include "api/events/TouchEventObject.h"

#include "vm/core/String.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

TouchEventObject::~TouchEventObject()
{
    TVgc::GC::clearRCSlot(&relatedObject);
    TVgc::GC::clearRCSlot(&touchIntent);
}

bool TouchEventObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    PointerEventObject::gcTrace(gc, cursor);
    gc->markReference(relatedObject);
    gc->markReference(touchIntent);
    return false;
}

} // namespace coreplayer::api
