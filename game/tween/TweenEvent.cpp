// TweenEvent: the event class of the tween events, with their names.

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/tween/TweenSlots.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/exec/BlockClasses.h"

namespace vyr::game::tween {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// The order here is the slot order: classInit stores entry i in class slot i + 1, so "start" lands
// in slot 1 and "init" in slot 6. Moving an entry gives its name to a different constant.
constexpr const char* kEventNames[] = {"start", "change", "complete", "reverseComplete", "repeat", "init"};

Atom classInit(VmObject* self, MethodEnv*)
{
    Slots statics(self);
    statics.setNumber(0, 1.1);
    // Slot 0 holds the number set above, hence the offset of one.
    for (uint32_t i = 0; i < std::size(kEventNames); ++i)
        statics.setAtom(1 + i, self->core()->internCString(kEventNames[i])->toAtom());
    return razuvez::undefinedAtom;
}

Atom construct(VmObject* self, razuvez::String* type, bool bubbles, bool cancelable, MethodEnv* env)
{
    // A missing type goes on as the null object atom, since a null String pointer has no atom to
    // ask for.
    coreplayer::api::constructSuper(env, self->toAtom(),
                                    {type ? type->toAtom() : razuvez::nullObjectAtom, razuvez::booleanAtom(bubbles),
                                     razuvez::booleanAtom(cancelable)});
    return razuvez::undefinedAtom;
}

VmObject* clone(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom event = self->toAtom();
    // The class is named outright rather than taken from self, so a subclass that doesn't override
    // clone gets a plain TweenEvent back. Only type, bubbles and cancelable are carried over;
    // anything else set on the event stays behind.
    const Atom eventClass = razuvez::blockClass(frame, block::classes::com_glidekit_events_TweenEvent)->toAtom();
    return razuvez::atomObject(frame.construct(eventClass, frame.getProperty(frame.publicName("type"), event),
                                               frame.getProperty(frame.publicName("bubbles"), event),
                                               frame.getProperty(frame.publicName("cancelable"), event)));
}

const GameBindings kTweenEventBindings{
    {compiled<&classInit>(methods::com_glidekit_events_TweenEvent_cinit)},
    {compiled<&construct>(methods::com_glidekit_events_TweenEvent_iinit)},
    {compiled<&clone>(methods::com_glidekit_events_TweenEvent_clone)},
};

} // namespace

} // namespace vyr::game::tween
