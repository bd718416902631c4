/*
 * Ties a script object to the display node it stands for over both lifetimes. createForNode builds
 * the object for a node and gives the node a weak reference to it, while the constructor enters
 * the object in the core's list and the destructor takes it out. detachNode removes the node from
 * its parent and then breaks the binding. The callback table is a counted reference, so it is
 * stored, traced and cleared through the collector's calls.
 */
#include "api/loading/Vm1MovieObject.h"

#include "api/ApiIndices.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/SObject.h"
#include "player/swf/ChildRemoval.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

namespace {

PlayerVmCore* playerCoreOf(const razuvez::VmObject* object) { return static_cast<PlayerVmCore*>(object->core()); }

} // namespace

Vm1MovieObject::Vm1MovieObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : DisplayObjectObject(dispatchTable, delegate)
{
    playerCoreOf(this)->vm1Movies().link(this);
}

Vm1MovieObject::~Vm1MovieObject()
{
    // After the core is detached its list can no longer be reached from here, so the unlinking is
    // skipped.
    if (!coreDetached())
        playerCoreOf(this)->vm1Movies().unlink(this);
    TVgc::GC::clearRCSlot(&m_callbackTable);
}

bool Vm1MovieObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    DisplayObjectObject::gcTrace(gc, cursor);
    gc->markReference(m_callbackTable);
    return false;
}

void Vm1MovieObject::setCallbackTable(razuvez::VmObject* table)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_callbackTable, table);
}

razuvez::VmObject* Vm1MovieObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The size passed is the room needed beyond the C++ object: a total of 120 with a native part
    // of 96 asks for 24 more.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        Vm1MovieObject(table, classObject->prototype());
}

Vm1MovieObject* Vm1MovieObject::createForNode(razuvez::Toplevel* toplevel, SObject* node)
{
    auto* classObject =
        static_cast<razuvez::ClassClosure*>(PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_display_VM1Movie));
    auto* made = static_cast<Vm1MovieObject*>(playerCoreOf(classObject)->constructBinding(node, classObject));
    node->setWeakScriptObject(made);
    return made;
}

void Vm1MovieObject::detachNode()
{
    SObject* node = displayNode();
    // A node without a parent has nothing to be removed from, and a busy one stays in place and
    // stays bound.
    if (!node || !node->parent() || node->hasFlags(SObject::kBusy))
        return;
    ChildRemoval::removeChildAtDepth(node->parent(), node->depth());
    unbindDisplayNode();
}

bool Vm1MovieObject::interopAvailable(Vm1MovieObject*, razuvez::MethodEnv*) { return false; }

void Vm1MovieObject::callAS2(Vm1MovieObject*, razuvez::String*, razuvez::ByteArrayObject*, razuvez::MethodEnv*) {}

void Vm1MovieObject::setCallAS3(Vm1MovieObject*, razuvez::VmObject*, razuvez::MethodEnv*) {}

} // namespace coreplayer::api
