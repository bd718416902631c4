// PropTween: the record of one animated property, linked in front of the
// list it is given.

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/tween/TweenSlots.h"
#include "vm/core/String.h"

namespace vyr::game::tween {

namespace {

using razuvez::Atom;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// A null pointer becomes the script's null, so a record made without a property or name holds null
// there.
Atom stringAtom(razuvez::String* value) { return value ? value->toAtom() : razuvez::nullObjectAtom; }

Atom construct(VmObject* self, Atom target, razuvez::String* property, double start, double change,
               razuvez::String* name, bool isPlugin, VmObject* nextNode, int32_t priority, MethodEnv* env)
{
    coreplayer::api::constructSuper(env, self->toAtom(), {});
    Slots record(self);
    record.setAtom(kRecordTarget, target);
    record.setAtom(kRecordProperty, stringAtom(property));
    // The record keeps a start and a change, not an end value: going from 10 to 15 is stored as 10
    // and 5.
    record.setNumber(kRecordStart, start);
    record.setNumber(kRecordChange, change);
    record.setAtom(kRecordName, stringAtom(name));
    record.setFlag(kRecordIsPlugin, isPlugin);
    // The two links of the joint are written together, old head back to this record and this
    // record on to the old head. No list head is updated here, so the caller has to store the new
    // record as the head itself.
    if (nextNode) {
        Slots(nextNode).setObject(kRecordPrevNode, self);
        record.setObject(kRecordNextNode, nextNode);
    }
    record.setInteger(kRecordPriority, priority);
    return razuvez::undefinedAtom;
}

const GameBindings kPropTweenBindings{
    {compiled<&coreplayer::api::emptyClassInit>(methods::com_glidekit_core_PropTween_cinit)},
    {compiled<&construct>(methods::com_glidekit_core_PropTween_iinit)},
};

} // namespace

} // namespace vyr::game::tween
