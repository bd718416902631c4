#include "api/display/SpriteObject.h"

#include "api/display/GraphicsObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

SpriteObject::SpriteObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : VmObject(dispatchTable, delegate)
{
}

SpriteObject::~SpriteObject() { TVgc::GC::clearRCSlot(&m_graphics); }

razuvez::VmObject* SpriteObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        SpriteObject(table, classObject->prototype());
}

bool SpriteObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    gc->markReference(m_graphics);
    return false;
}

GraphicsObject* SpriteObject::getGraphics(SpriteObject* self, razuvez::MethodEnv* env)
{
    return GraphicsObject::ofOwner(self, &self->m_graphics, env);
}

} // namespace coreplayer::api
