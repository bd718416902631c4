// The script half of Timer: the constructor's checks, the accessors over the
// native part's fields, start, reset and the tick each firing runs. Calls a
// subclass may override (start, stop, dispatchEvent) go through the object's
// own methods.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/utils/TimerObject.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

// Refuses NaN, the infinities and negative values; 0 passes. The throw does not return, so callers
// store the delay right after this call.
void checkDelay(razuvez::CompiledFrame& frame, double delay)
{
    if (!TimerObject::isValidDelay(delay))
        frame.throwError(razuvez::Toplevel::kRangeErrorClass, TimerObject::kErrDelayOutOfRange);
}

Atom timerInstanceInit(TimerObject* self, double delay, int32_t repeatCount, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    // Checked before either field is written, so a refused delay leaves both at their defaults.
    checkDelay(frame, delay);
    self->setRepeatCount(repeatCount);
    self->setDelay(delay);
    return razuvez::undefinedAtom;
}

double timerDelay(TimerObject* self, razuvez::MethodEnv*) { return self->delay(); }

Atom timerSetDelay(TimerObject* self, double delay, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Comes first so that a refused value leaves the old delay in place and a running timer
    // undisturbed.
    checkDelay(frame, delay);
    self->setDelay(delay);
    // A running entry was given its interval when it was created, so the new delay takes effect by
    // replacing the entry. The firing count is kept, and a stopped timer stays stopped.
    if (self->entry()) {
        frame.callProperty(frame.publicName("stop"), self->toAtom());
        frame.callProperty(frame.publicName("start"), self->toAtom());
    }
    return razuvez::undefinedAtom;
}

int32_t timerRepeatCount(TimerObject* self, razuvez::MethodEnv*) { return self->repeatCount(); }

Atom timerSetRepeatCount(TimerObject* self, int32_t count, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    self->setRepeatCount(count);
    // Lowering the limit to a count already reached stops the timer at once: after 3 firings,
    // setting 3 or 2 stops it, while 4 allows one more and 0 removes the limit. No timerComplete
    // is sent on this path; the tick alone sends it.
    if (self->entry() && count != 0 && self->iteration() >= count)
        frame.callProperty(frame.publicName("stop"), self->toAtom());
    return razuvez::undefinedAtom;
}

int32_t timerCurrentCount(TimerObject* self, razuvez::MethodEnv*) { return self->iteration(); }

// Called by the entry at each firing, through the bound method that timerStart hands over.
Atom timerTick(TimerObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Raised before the dispatch, so a listener of the first event reads a currentCount of 1.
    self->setIteration(self->iteration() + 1);
    TimerObject::timerDispatch(self, env);
    // Both values are read again after the dispatch, because a listener may have changed them.
    // With a repeat count of 3, the third firing goes on to the stop below; if its listener called
    // reset, the count is 0 again and the tick ends here without completing.
    if (self->repeatCount() == 0 || self->iteration() < self->repeatCount())
        return razuvez::undefinedAtom;
    // Stopping precedes the completion event, so a timerComplete listener finds the timer stopped
    // and can start it again. In the other order, its start would do nothing, as the entry would
    // still be there.
    frame.callProperty(frame.publicName("stop"), self->toAtom());
    razuvez::VmObject* eventClass = PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_events_TimerEvent);
    const Atom complete = frame.construct(eventClass->toAtom(), frame.core()->internCString("timerComplete")->toAtom(),
                                          razuvez::falseAtom, razuvez::falseAtom);
    // Sent through the object's public method, so an override of dispatchEvent sees timerComplete.
    frame.callProperty(frame.publicName("dispatchEvent"), self->toAtom(), complete);
    return razuvez::undefinedAtom;
}

// Leaves the count as it is. A timer that finished at 3 of 3 and is started again without a reset
// fires once more, reaches 4, and then stops and completes again.
Atom timerStart(TimerObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // startEntry makes the same check; testing here as well avoids building a bound method that
    // would go unused.
    if (!self->entry())
        TimerObject::startEntry(
            self, self->delay(),
            boundMethod(frame.toplevel(), classes::zephyl_utils_Timer, methods::zephyl_utils_Timer_private_tick,
                        self->toAtom()),
            env);
    return razuvez::undefinedAtom;
}

Atom timerReset(TimerObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    if (self->entry())
        frame.callProperty(frame.publicName("stop"), self->toAtom());
    // Happens for a stopped timer too, and after the stop, so an override of stop still sees the
    // old count.
    self->setIteration(0);
    return razuvez::undefinedAtom;
}

// The natives work on the entry and the event dispatch, while the compiled methods hold the
// counting and call them directly or by public name.
const ApiBindings kTimerBindings{
    {
        native<&TimerObject::running>(methods::zephyl_utils_Timer_running_get),
        native<&TimerObject::startEntry>(methods::zephyl_utils_Timer_private__start),
        native<&TimerObject::timerDispatch>(methods::zephyl_utils_Timer_private__timerDispatch),
        native<&TimerObject::stop>(methods::zephyl_utils_Timer_stop),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_utils_Timer, classes::zephyl_utils_SetIntervalTimer>>(
            methods::Timer_as_init),
        compiled<&emptyClassInit>(methods::zephyl_utils_Timer_cinit),
        compiled<&timerInstanceInit>(methods::zephyl_utils_Timer_iinit),
        compiled<&timerDelay>(methods::zephyl_utils_Timer_delay_get),
        compiled<&timerSetDelay>(methods::zephyl_utils_Timer_delay_set),
        compiled<&timerRepeatCount>(methods::zephyl_utils_Timer_repeatCount_get),
        compiled<&timerSetRepeatCount>(methods::zephyl_utils_Timer_repeatCount_set),
        compiled<&timerCurrentCount>(methods::zephyl_utils_Timer_currentCount_get),
        compiled<&timerTick>(methods::zephyl_utils_Timer_private_tick),
        compiled<&timerStart>(methods::zephyl_utils_Timer_start),
        compiled<&timerReset>(methods::zephyl_utils_Timer_reset),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&TimerObject::createInstance>, razuvez::ClassClosure,
                                       TimerObject>(classes::zephyl_utils_Timer),
    }};

} // namespace

} // namespace coreplayer::api
