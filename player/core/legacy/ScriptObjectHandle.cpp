#include "player/core/legacy/ScriptObjectHandle.h"

#include "player/core/legacy/ScriptObject.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCWeakRef.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer {

ScriptObjectHandle* ScriptObjectHandle::create(ScriptObject& object)
{
    TVgc::GC* gc = object.collector();
    return new (gc, TVgc::GC::ContainsPointers) ScriptObjectHandle(gc->weakRefFor(&object));
}

ScriptObject* ScriptObjectHandle::resolve(bool lenient) const
{
    auto* object = m_ref ? static_cast<ScriptObject*>(m_ref->get()) : nullptr;
    if (!object || object->isFinalized())
        return nullptr;
    return lenient || object->accessibleNow() ? object : nullptr;
}

void ScriptObjectHandle::detach()
{
    TVgc::GC::writeBarrier(collector(), this, &m_ref, nullptr);
}

} // namespace coreplayer
