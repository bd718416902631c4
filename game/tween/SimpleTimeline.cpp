// SimpleTimeline: a node that keeps its children in a linked list in the
// order they were inserted and renders each at its own local time.

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/tween/TweenCalls.h"
#include "game/tween/TweenCore.h"
#include "vm/abc/Binding.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/Toplevel.h"

namespace vyr::game::tween {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

Atom construct(VmObject* self, Atom vars, MethodEnv* env)
{
    coreplayer::api::constructSuper(env, self->toAtom(), {razuvez::intAtom(0), vars});
    return razuvez::undefinedAtom;
}

Atom classInit(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    razuvez::Traits* traits = static_cast<razuvez::ClassClosure*>(self)->instanceTraits();
    razuvez::Toplevel* toplevel = frame.toplevel();
    VirtualIds& ids = virtualIds();
    // The ids come from this class's traits and go into the table shared through virtualIds(), so
    // calls made by id can reach a subclass's override. setEnabled and renderTime ids are also
    // used below but are not filled in here, so they must be set before children are inserted,
    // removed or rendered.
    ids.insert = razuvez::methodIdOf(toplevel->getBinding(traits, frame.publicName("insert")));
    ids.remove = razuvez::methodIdOf(toplevel->getBinding(traits, frame.publicName("remove")));
    ids.rawTimeGet = razuvez::getterIdOf(toplevel->getBinding(traits, frame.publicName("rawTime")));
    return razuvez::undefinedAtom;
}

Atom remove(VmObject* self, VmObject* tween, bool skipDisable, MethodEnv* env);

// Appends a child at the end of the list, first taking it out of the timeline that still holds it.
// Inserting a child again into its own timeline therefore moves it to the end.
VmObject* insert(VmObject* self, VmObject* tween, Atom time, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots child(tween);
    VmObject* previous = child.object(kTimeline);
    // The old list must be left before the links are overwritten below. Passing true for
    // skipDisable keeps remove from disabling a child that is only moving.
    if (!child.flag(kCachedOrphan) && previous)
        callVirtual(previous, virtualIds().remove, tween, true);
    child.setObject(kTimeline, self);
    // The child's delay is added to the insertion time: time 2 with a delay of 0.5 starts at 2.5.
    child.setNumber(kCachedStartTime, frame.toNumber(time) + child.number(kDelay));
    if (child.flag(kGc))
        callVirtual(tween, virtualIds().setEnabled, true, true);
    // A paused child's pause time is recomputed against its new timeline's clock. With a start of
    // 4, a raw time of 10 and a time scale of 2 it becomes 4 + 6 / 2 = 7. The comparison uses the
    // timeline read before kTimeline was replaced.
    if (child.flag(kCachedPaused) && previous != self) {
        const double start = child.number(kCachedStartTime);
        child.setNumber(kCachedPauseTime,
                        start + (callVirtualNumber(self, virtualIds().rawTimeGet) - start) / child.number(kCachedTimeScale));
    }
    Slots timeline(self);
    // Read only after the removal above; otherwise a child that was last in this same list would
    // be linked to itself.
    VmObject* last = timeline.object(kLastChild);
    if (last)
        Slots(last).setObject(kNextNode, tween);
    else
        timeline.setObject(kFirstChild, tween);
    child.setObject(kPrevNode, last);
    timeline.setObject(kLastChild, tween);
    child.setObject(kNextNode, nullptr);
    child.setFlag(kCachedOrphan, false);
    return tween;
}

Atom remove(VmObject* self, VmObject* tween, bool skipDisable, MethodEnv*)
{
    Slots child(tween);
    // An orphan is in no list, so removing it twice changes nothing the second time.
    if (child.flag(kCachedOrphan))
        return razuvez::undefinedAtom;
    // The child is disabled while still linked; the true tells setEnabled apart from a plain call,
    // as in insert.
    if (!skipDisable)
        callVirtual(tween, virtualIds().setEnabled, false, true);
    Slots timeline(self);
    VmObject* next = child.object(kNextNode);
    VmObject* previous = child.object(kPrevNode);
    // Joins the neighbours and moves the list's ends where the child was one of them. The child
    // keeps its own links and kTimeline, so kCachedOrphan is what tells insert that the old
    // timeline no longer holds it.
    if (next)
        Slots(next).setObject(kPrevNode, previous);
    else if (timeline.object(kLastChild) == tween)
        timeline.setObject(kLastChild, previous);
    if (previous)
        Slots(previous).setObject(kNextNode, next);
    else if (timeline.object(kFirstChild) == tween)
        timeline.setObject(kFirstChild, next);
    child.setFlag(kCachedOrphan, true);
    return razuvez::undefinedAtom;
}

// Each child's successor is read before the child renders, so a child that
// unlinks itself or moves during its own render does not cut the walk short.
Atom renderTime(VmObject* self, double time, bool suppressEvents, bool, MethodEnv*)
{
    Slots timeline(self);
    // The clock is set before the children render, so a child that asks for rawTime during its
    // render gets the new time.
    timeline.setNumber(kCachedTotalTime, time);
    timeline.setNumber(kCachedTime, time);
    const uint32_t render = virtualIds().renderTime;
    for (VmObject* tween = timeline.object(kFirstChild); tween;) {
        Slots child(tween);
        VmObject* next = child.object(kNextNode);
        const double start = child.number(kCachedStartTime);
        // An active child renders whatever the time is; others must have started and be neither
        // paused nor flagged kGc.
        if (child.flag(kActive) || (time >= start && !child.flag(kCachedPaused) && !child.flag(kGc))) {
            // Converts to the child's own time: at time 10, a start of 4 and a scale of 2 give 12.
            // A reversed child with a total duration of 20 is rendered at 20 - 12 = 8 instead.
            const double local = (time - start) * child.number(kCachedTimeScale);
            if (!child.flag(kCachedReversed))
                callVirtual(tween, render, local, suppressEvents, false);
            else
                callVirtual(tween, render, TweenCore::currentTotalDuration(tween) - local, suppressEvents, false);
        }
        tween = next;
    }
    return razuvez::undefinedAtom;
}

// The time last passed to renderTime. insert asks for it through the virtual id, so a subclass may
// supply another clock.
double rawTime(VmObject* self, MethodEnv*) { return Slots(self).number(kCachedTotalTime); }

const GameBindings kSimpleTimelineBindings{
    {compiled<&classInit>(methods::com_glidekit_core_SimpleTimeline_cinit)},
    {compiled<&construct>(methods::com_glidekit_core_SimpleTimeline_iinit)},
    {compiled<&renderTime>(methods::com_glidekit_core_SimpleTimeline_renderTime)},
    {compiled<&insert>(methods::com_glidekit_core_SimpleTimeline_insert)},
    {compiled<&remove>(methods::com_glidekit_core_SimpleTimeline_remove)},
    {compiled<&rawTime>(methods::com_glidekit_core_SimpleTimeline_rawTime_get)},
};

} // namespace

} // namespace vyr::game::tween
