#include "api/display/GraphicsOwnerObject.h"

#include "api/display/GraphicsObject.h"
#include "player/display/SObject.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

GraphicsOwnerObject::GraphicsOwnerObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : VmObject(dispatchTable, delegate)
{
}

GraphicsOwnerObject::~GraphicsOwnerObject() { TVgc::GC::clearRCSlot(&m_graphics); }

bool GraphicsOwnerObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    gc->markReference(m_graphics);
    gc->markReference(m_node);
    return false;
}

void GraphicsOwnerObject::bindDisplayNode(SObject* node)
{
    TVgc::GC::writeBarrier(TVgc::GC::collectorOf(this), this, &m_node, node);
    node->setScriptObject(this);
}

GraphicsObject* GraphicsOwnerObject::getGraphics(GraphicsOwnerObject* self, razuvez::MethodEnv* env)
{
    return GraphicsObject::ofOwner(self, &self->m_graphics, env);
}

} // namespace coreplayer::api
