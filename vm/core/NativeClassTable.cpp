/*
 * Fills slots with class objects on demand, each at most once, and stops the process when an id
 * cannot be resolved. A request is answered from its slot if that is filled; otherwise readClass
 * takes the class's name from the script environment's pool and reads it from the global object,
 * and setClass stores the result. The environment must therefore be set before an empty slot is
 * first requested, while classAt and setClass work without it.
 */
#include "vm/core/NativeClassTable.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Multiname.h"
#include "vm/core/Namespace.h"
#include "vm/core/VmCore.h"
#include "vm/core/ScriptEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmObject.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

NativeClassTable* NativeClassTable::create(TVgc::GC* gc, uint32_t count)
{
    void* memory = gc->allocateExtra(sizeof(NativeClassTable), size_t(count) * sizeof(VmObject*),
                                     TVgc::GC::Zero | TVgc::GC::ContainsPointers | TVgc::GC::ExactTrace
                                         | TVgc::GC::Finalize);
    return new (memory) NativeClassTable(count);
}

NativeClassTable::~NativeClassTable()
{
    // Only the slots are released: the script environment is stored with the plain barrier, not
    // the counted one.
    for (uint32_t id = 0; id < m_count; ++id)
        TVgc::GC::clearRCSlot(&slots()[id]);
}

bool NativeClassTable::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_scriptEnv);
    for (uint32_t id = 0; id < m_count; ++id)
        gc->markReference(slots()[id]);
    return false;
}

void NativeClassTable::stop(const char* reason, uint32_t id)
{
    std::fprintf(stderr, "Inconsistent builtin classes: class id %u %s\n", id, reason);
    std::abort();
}

void NativeClassTable::checkId(uint32_t id) const
{
    if (id >= m_count)
        stop("is beyond the table", id);
}

void NativeClassTable::setScriptEnv(ScriptEnv* env)
{
    TVgc::GC::writeBarrier(collector(), this, &m_scriptEnv, env);
}

VmObject* NativeClassTable::classAt(uint32_t id) const
{
    checkId(id);
    return slots()[id];
}

VmObject* NativeClassTable::getOrCreateClass(uint32_t id)
{
    if (VmObject* classObject = classAt(id))
        return classObject;
    if (!m_scriptEnv)
        stop("was asked for before the builtin scripts exist", id);
    setClass(id, readClass(id));
    // The slot is read again instead of using readClass's result: if the lookup has already filled
    // it, setClass keeps that earlier object, and all callers must get the same one.
    if (VmObject* classObject = slots()[id])
        return classObject;
    stop("is not a class its script defines", id);
}

VmObject* NativeClassTable::readClass(uint32_t id)
{
    PoolObject* pool = m_scriptEnv->method()->pool();
    // The table's size and the pool's class count are independent, so an id that passed checkId
    // can still be too large here.
    if (id >= uint32_t(pool->classCount()))
        stop("is beyond the builtin block", id);
    Traits* traits = pool->classAt(int32_t(id))->instanceTraits();
    const Multiname definition(traits->ns(), traits->name());
    const Atom global = m_scriptEnv->findDefinition(&definition);
    Toplevel* toplevel = m_scriptEnv->toplevel();
    DispatchTable* table = toplevel->toDispatchTable(global);
    // A library that defines its classes under their own names (the API
    // block's) fills the definition's slot.
    const Atom defined = toplevel->readProperty(global, &definition, table);
    if (isObjectAtom(defined))
        return atomObject(defined);
    // The builtin scripts store a class under a public name of any API
    // version: versioned packages give their definitions the version of
    // their declaration.
    Namespace* ns = traits->ns();
    if (ns->kind() != Namespace::kPublic)
        return nullptr;
    // Same name as before, but looked up in the core's set of public namespaces instead of the
    // single one the traits carry.
    const Multiname slot(traits->core()->publicNamespaces(), traits->name());
    const Atom value = toplevel->readProperty(global, &slot, table);
    return isObjectAtom(value) ? atomObject(value) : nullptr;
}

void NativeClassTable::setClass(uint32_t id, VmObject* classObject)
{
    checkId(id);
    // Storing null leaves the slot empty, which is how a failed readClass reaches the final stop
    // in getOrCreateClass.
    if (!slots()[id])
        TVgc::GC::writeBarrierRC(collector(), this, &slots()[id], classObject);
}

} // namespace razuvez
