/*
 * Ties a lazily made Graphics object to the display object that draws through it: the getter has
 * ofOwner fill the slot, tracing marks it, and the destructor clears the counted reference.
 */
#include "api/display/GraphicsOwnerObject.h"

#include "api/display/GraphicsObject.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

GraphicsOwnerObject::GraphicsOwnerObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : DisplayObjectObject(dispatchTable, delegate)
{
}

GraphicsOwnerObject::~GraphicsOwnerObject() { TVgc::GC::clearRCSlot(&m_graphics); }

bool GraphicsOwnerObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    DisplayObjectObject::gcTrace(gc, cursor);
    gc->markReference(m_graphics);
    return false;
}

GraphicsObject* GraphicsOwnerObject::getGraphics(GraphicsOwnerObject* self, razuvez::MethodEnv* env)
{
    // The slot's address is passed, so that ofOwner can fill it.
    return GraphicsObject::ofOwner(self, &self->m_graphics, env);
}

} // namespace coreplayer::api
