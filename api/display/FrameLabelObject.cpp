/*
 * Makes frame labels and answers what the frame-label dispatch asks of them. Script's new and the
 * player's construct both run the class constructor, which ends in ctor, and construct then adds
 * the scene offset and the clip. The clip is held through a weak reference, so each use must allow
 * for its being gone.
 */
#include "api/display/FrameLabelObject.h"

#include "api/ApiIndices.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptThread.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCWeakRef.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

FrameLabelObject::FrameLabelObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

FrameLabelObject::~FrameLabelObject()
{
    TVgc::GC::clearRCSlot(&m_name);
    m_owner = nullptr;
}

razuvez::VmObject* FrameLabelObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra bytes past the native part hold the slots script classes declare.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        FrameLabelObject(table, classObject->prototype());
}

FrameLabelObject* FrameLabelObject::construct(razuvez::Toplevel* toplevel, razuvez::String* name, int32_t labelFrame,
                                              int32_t sceneOffset, SObject* owner)
{
    razuvez::VmObject* labelClass = PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_display_FrameLabel);
    // The first entry is the receiver and is not counted, hence the 2 passed to construct.
    razuvez::Atom argv[3] = {labelClass->toAtom(), name ? name->toAtom() : razuvez::nullObjectAtom,
                             razuvez::intAtom(labelFrame)};
    auto* label = static_cast<FrameLabelObject*>(razuvez::atomObject(labelClass->construct(2, argv)));
    label->setSceneOffset(sceneOffset);
    label->setOwnerNode(owner);
    return label;
}

bool FrameLabelObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_name);
    gc->markReference(m_owner);
    return false;
}

void FrameLabelObject::setOwnerNode(SObject* node)
{
    // A strong reference would let a label kept by script keep its clip alive.
    TVgc::GC::writeBarrier(gc(), this, &m_owner, node ? gc()->weakRefFor(node) : nullptr);
}

SObject* FrameLabelObject::ownerNode() const
{
    return m_owner ? static_cast<SObject*>(m_owner->get()) : nullptr;
}

int32_t FrameLabelObject::clipCurrentFrame() const
{
    const SObject* clip = ownerNode();
    const ScriptThread* timeline = clip ? clip->thread() : nullptr;
    // The timeline counts from 0 and script from 1, so index 12 answers 13. That equals scene
    // offset 10 plus label frame 3. Without a clip or timeline the answer is 1.
    return timeline ? timeline->currentFrame() + 1 : 1;
}

void FrameLabelObject::ctor(FrameLabelObject* self, razuvez::String* name, int32_t frame, razuvez::MethodEnv*)
{
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_name, name);
    self->m_frame = frame;
}

razuvez::String* FrameLabelObject::getName(FrameLabelObject* self, razuvez::MethodEnv*) { return self->m_name; }

int32_t FrameLabelObject::getFrame(FrameLabelObject* self, razuvez::MethodEnv*) { return self->m_frame; }

} // namespace coreplayer::api
