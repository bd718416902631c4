// The interval functions and the private Timer subclass they are built on:
// each call makes a SetIntervalTimer that calls its closure from its own
// "timer" listener. The class keeps the live ones in a static Array whose
// positions, plus one, are the ids script gets; positions are never reused,
// a cleared one is a hole.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/utils/TimerObject.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::compiled;

// Used for a null closure, raised at the firing rather than at the call that set the timer.
constexpr int32_t kErrNullObject = 1009;

// The instance slots SetIntervalTimer declares, its last ones.
enum OwnSlot : uint32_t { kId, kClosure, kRest, kOwnSlotCount };

// Counts back from the end of the slot table, so the enum order must match the order in which the
// class declares its slots. With 10 slots in all, kId is slot 7, kClosure 8 and kRest 9.
uint32_t ownSlot(razuvez::VmObject* self, OwnSlot slot)
{
    return self->traits()->getBindings()->slotCount() - kOwnSlotCount + slot;
}

razuvez::VmObject* intervalTimerClass(razuvez::Toplevel* toplevel)
{
    return PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_utils_SetIntervalTimer);
}

// The static intervals, the class's one slot.
uint32_t intervalsSlot(razuvez::VmObject* classObject) { return classObject->traits()->getBindings()->slotCount() - 1; }

// Reads the slot afresh on every call instead of caching the array. The class initializer must
// have run by then, since it is what puts the array there.
razuvez::ArrayObject* intervals(razuvez::Toplevel* toplevel)
{
    razuvez::VmObject* classObject = intervalTimerClass(toplevel);
    return razuvez::atomObject(classObject->readSlot(intervalsSlot(classObject)))->asArrayObject();
}

Atom intervalTimerClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Must happen before the first instance is built: the instance initializer takes its id from
    // this array's length.
    self->writeSlot(intervalsSlot(self), razuvez::ArrayClass::of(frame.toplevel())->newArray(0)->toAtom());
    return razuvez::undefinedAtom;
}

// Runs inside the construct call of startIntervalTimer. The order matters: the slots are filled
// and the listener is added before start, and the timer enters the array last, so a constructor
// that raises on the way leaves no entry behind.
Atom intervalTimerInstanceInit(TimerObject* self, razuvez::VmObject* closure, double delay, bool repeats,
                               razuvez::VmObject* rest, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // A repeat count of 0 means no limit and 1 means a single firing. Timer's own constructor
    // checks the delay here, so a negative or NaN delay raises its RangeError before any slot is
    // written.
    constructSuper(env, self->toAtom(), {frame.toAtom(delay), razuvez::intAtom(repeats ? 0 : 1)});
    self->writeSlot(ownSlot(self, kClosure), closure ? closure->toAtom() : razuvez::nullObjectAtom);
    self->writeSlot(ownSlot(self, kRest), rest ? rest->toAtom() : razuvez::nullObjectAtom);
    // Bound to this instance, so the listener finds its own closure, arguments and id in the slots
    // when the event arrives.
    razuvez::VmObject* onTimer = boundMethod(frame.toplevel(), classes::zephyl_utils_SetIntervalTimer,
                                             methods::zephyl_utils_SetIntervalTimer_private_onTimer, self->toAtom());
    frame.callProperty(frame.publicName("addEventListener"), self->toAtom(),
                       frame.core()->internCString("timer")->toAtom(), onTimer->toAtom());
    frame.callProperty(frame.publicName("start"), self->toAtom());
    razuvez::ArrayObject* live = intervals(frame.toplevel());
    // The id is the position the push below is about to fill, plus one: with two positions in the
    // array, holes included, the new timer gets id 3 and lands at position 2. Nothing may be
    // pushed between this read and that push.
    const uint32_t id = live->getLength() + 1;
    self->writeSlot(ownSlot(self, kId), frame.toAtom(double(id)));
    const Atom pushed = self->toAtom();
    live->push(&pushed, 1);
    return razuvez::undefinedAtom;
}

// Runs during the dispatch in Timer's tick, before the tick compares the counts and stops a
// finished timer.
Atom intervalTimerOnTimer(TimerObject* self, razuvez::VmObject*, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom closure = self->readSlot(ownSlot(self, kClosure));
    // The constructor stores a null closure without complaint, so the error surfaces here, at each
    // firing.
    if (!razuvez::isObjectAtom(closure))
        frame.throwError(razuvez::Toplevel::kTypeErrorClass, kErrNullObject);
    // The stored array becomes the argument list and this is null: a timeout set with the extra
    // arguments 1 and 2 calls closure(1, 2).
    frame.callProperty(frame.publicName("apply"), closure, razuvez::nullObjectAtom,
                       self->readSlot(ownSlot(self, kRest)));
    // An interval has repeat count 0 and keeps its place until it is cleared. A timeout has had
    // its one firing and gives its place up below.
    if (self->repeatCount() != 1)
        return razuvez::undefinedAtom;
    const uint32_t position = frame.toUint32(self->readSlot(ownSlot(self, kId))) - 1;
    razuvez::ArrayObject* live = intervals(frame.toplevel());
    // The closure may have cleared its own id while it ran, which leaves a hole here. The
    // comparison makes sure that just this timer's entry is removed.
    if (live->getByIndex(position) == self->toAtom())
        live->deleteByIndex(position);
    return razuvez::undefinedAtom;
}

// Shared by the static method and the script functions. The id is a position plus one, so id 5
// looks at position 4.
Atom clearIntervalById(razuvez::CompiledFrame& frame, uint32_t id)
{
    // Id 0 wraps to a position no array reaches.
    const uint32_t position = id - 1;
    razuvez::ArrayObject* live = intervals(frame.toplevel());
    const Atom timer = live->getByIndex(position);
    // An id already cleared, a timeout that has run or a number never handed out finds no timer
    // here and is ignored without an error.
    if (!isApiInstance(timer, classes::zephyl_utils_SetIntervalTimer, frame.toplevel()))
        return razuvez::undefinedAtom;
    frame.callProperty(frame.publicName("stop"), timer);
    // Deleting leaves the array's length alone, and the next id depends on that: after ids 1 to 3,
    // clearing 3 still gives the next timer id 4.
    live->deleteByIndex(position);
    return razuvez::undefinedAtom;
}

Atom intervalTimerClearInterval(razuvez::VmObject*, uint32_t id, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return clearIntervalById(frame, id);
}

uint32_t startIntervalTimer(razuvez::VmObject* closure, double delay, bool repeats, const Atom* rest,
                            int32_t restCount, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The extra arguments are needed at firings long after this call, and apply takes them as an
    // array, so they are gathered into one now.
    razuvez::ArrayObject* arguments =
        razuvez::ArrayClass::of(frame.toplevel())->newArrayFromValues(rest, uint32_t(restCount));
    // When this returns, the timer is already started and listed, because its constructor does
    // both.
    const Atom timer = frame.construct(intervalTimerClass(frame.toplevel())->toAtom(),
                                       closure ? closure->toAtom() : razuvez::nullObjectAtom, frame.toAtom(delay),
                                       razuvez::booleanAtom(repeats), arguments->toAtom());
    // The constructor chose the id and has no other way to hand it back, so it is read from the
    // instance's slot.
    razuvez::VmObject* made = razuvez::atomObject(timer);
    return frame.toUint32(made->readSlot(ownSlot(made, kId)));
}

uint32_t setTimeoutFunction(razuvez::VmObject*, razuvez::VmObject* closure, double delay, const Atom* rest,
                            int32_t restCount, razuvez::MethodEnv* env)
{
    return startIntervalTimer(closure, delay, false, rest, restCount, env);
}

uint32_t setIntervalFunction(razuvez::VmObject*, razuvez::VmObject* closure, double delay, const Atom* rest,
                             int32_t restCount, razuvez::MethodEnv* env)
{
    return startIntervalTimer(closure, delay, true, rest, restCount, env);
}

// clearTimeout and clearInterval alike: the ids of both kinds share one array.
Atom clearFunction(razuvez::VmObject*, uint32_t id, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return clearIntervalById(frame, id);
}

// SetIntervalTimer itself is created by Timer's script initializer, which names both classes, so
// no class entry stands here.
const ApiBindings kIntervalFunctionBindings{
    {},
    {
        compiled<&intervalTimerClassInit>(methods::zephyl_utils_SetIntervalTimer_cinit),
        compiled<&intervalTimerInstanceInit>(methods::zephyl_utils_SetIntervalTimer_iinit),
        compiled<&intervalTimerOnTimer>(methods::zephyl_utils_SetIntervalTimer_private_onTimer),
        compiled<&intervalTimerClearInterval>(methods::zephyl_utils_SetIntervalTimer_static_internal_clearInterval),
        compiled<&setTimeoutFunction>(methods::zephyl_utils_setTimeout),
        compiled<&setIntervalFunction>(methods::zephyl_utils_setInterval),
        compiled<&clearFunction>(methods::zephyl_utils_clearTimeout),
        compiled<&clearFunction>(methods::zephyl_utils_clearInterval),
    },
    {}};

} // namespace

} // namespace coreplayer::api
