#include "api/display/ShapeObject.h"

#include "api/ApiIndices.h"
#include "api/display/GraphicsObject.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

ShapeObject::ShapeObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : VmObject(dispatchTable, delegate)
{
}

ShapeObject::~ShapeObject() { TVgc::GC::clearRCSlot(&m_graphics); }

razuvez::VmObject* ShapeObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        ShapeObject(table, classObject->prototype());
}

bool ShapeObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    gc->markReference(m_graphics);
    return false;
}

GraphicsObject* ShapeObject::getGraphics(ShapeObject* self, razuvez::MethodEnv* env)
{
    if (self->m_graphics)
        return self->m_graphics;
    PlayerToplevel* toplevel = PlayerToplevel::from(env->toplevel());
    auto* graphicsClass = static_cast<razuvez::ClassClosure*>(toplevel->apiClass(classes::zephyl_display_Graphics));
    razuvez::Atom argv[1] = {razuvez::nullObjectAtom};
    const razuvez::Atom made = graphicsClass->constructWithCreator(&GraphicsObject::createInstance, 0, argv);
    auto* graphics = static_cast<GraphicsObject*>(razuvez::atomObject(made));
    TVgc::GC::writeBarrierRC(TVgc::GC::collectorOf(self), self, &self->m_graphics, graphics);
    graphics->setOwner(self);
    return graphics;
}

} // namespace coreplayer::api
