/*
 * Releases and marks phase, the reference this class adds, so that the collector handles it beside
 * the base class's own.
 */
#include "api/events/GestureEventObject.h"

#include "vm/core/String.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

GestureEventObject::~GestureEventObject() { TVgc::GC::clearRCSlot(&phase); }

bool GestureEventObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    PointerEventObject::gcTrace(gc, cursor);
    gc->markReference(phase);
    return false;
}

} // namespace coreplayer::api
