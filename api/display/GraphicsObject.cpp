/*
 * Ties a script drawing object to the display object that owns it. The drawing commands live on
 * the owner's node and not here, so each operation first goes from the owner to its node and does
 * nothing when either is absent. ofOwner makes the object on first use and keeps it in the owner's
 * slot.
 */
#include "api/display/GraphicsObject.h"

#include "api/ApiIndices.h"
#include "api/display/DisplayObjectObject.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/display/GraphicsCommandList.h"
#include "player/display/SObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

GraphicsObject::GraphicsObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : VmObject(dispatchTable, delegate)
{
}

GraphicsObject::~GraphicsObject() { TVgc::GC::clearRCSlot(&m_owner); }

razuvez::VmObject* GraphicsObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        GraphicsObject(table, classObject->prototype());
}

GraphicsObject* GraphicsObject::ofOwner(razuvez::VmObject* owner, GraphicsObject** slot, razuvez::MethodEnv* env)
{
    // Later reads answer the same object, so script can compare or keep it.
    if (*slot)
        return *slot;
    PlayerToplevel* toplevel = PlayerToplevel::from(env->toplevel());
    auto* graphicsClass = static_cast<razuvez::ClassClosure*>(toplevel->apiClass(classes::zephyl_display_Graphics));
    razuvez::Atom argv[1] = {razuvez::nullObjectAtom};
    const razuvez::Atom made = graphicsClass->constructWithCreator(&createInstance, 0, argv);
    auto* graphics = static_cast<GraphicsObject*>(razuvez::atomObject(made));
    // The slot belongs to the owner, so the barrier names the owner as the holder.
    TVgc::GC::writeBarrierRC(TVgc::GC::collectorOf(owner), owner, slot, graphics);
    graphics->setOwner(owner);
    return graphics;
}

bool GraphicsObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    gc->markReference(m_owner);
    return false;
}

void GraphicsObject::setOwner(razuvez::VmObject* owner)
{
    TVgc::GC::writeBarrierRC(TVgc::GC::collectorOf(this), this, &m_owner, owner);
}

SObject* GraphicsObject::ownerNode() const
{
    return m_owner ? static_cast<DisplayObjectObject*>(m_owner)->displayNode() : nullptr;
}

GraphicsCommandList* GraphicsObject::ensureDrawing() const
{
    SObject* node = ownerNode();
    // A node without a drawing is given one here, so this is for writers.
    return node ? node->ensureGraphics() : nullptr;
}

void GraphicsObject::clear(GraphicsObject* self, razuvez::MethodEnv*)
{
    if (GraphicsCommandList* list = self->ensureDrawing())
        list->clear(self->ownerNode());
}

// The copy is made before this drawing goes, so that copying a drawing
// into itself keeps it.
void GraphicsObject::copyFrom(GraphicsObject* self, GraphicsObject* source, razuvez::MethodEnv*)
{
    SObject* node = self->ownerNode();
    if (!node)
        return;
    SObject* sourceNode = source ? source->ownerNode() : nullptr;
    // The source is read with graphics(), so copying from an undrawn object does not create a
    // drawing on it.
    GraphicsCommandList* sourceList = sourceNode ? sourceNode->graphics() : nullptr;
    // A null source, or one without a node or drawing, leaves this node with no drawing.
    node->setGraphics(sourceList ? sourceList->copy(node) : nullptr);
    // Needed in that case too, since the old picture must disappear.
    node->setDirty(1);
}

} // namespace coreplayer::api
