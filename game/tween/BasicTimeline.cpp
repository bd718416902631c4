// BasicTimeline: keeps its children ordered by start time and renders them
// at its local time, walking forwards or backwards with the playhead; its
// duration follows its children.

#include "game/tween/BasicTimeline.h"

#include <cmath>
#include <limits>

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/tween/ScriptValues.h"
#include "game/tween/TweenCalls.h"
#include "game/tween/TweenCore.h"
#include "vm/core/Toplevel.h"
#include "vm/exec/BlockClasses.h"

namespace vyr::game::tween {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// Passed as ignoreBeforeTime where no child is to be left out for starting too early.
constexpr double kLongAgo = -9999999999;
constexpr int32_t kNullReferenceError = 1009;

// ---- The child list, parked in _endCaps while the timeline is disabled ----------------------------

struct Ends {
    VmObject* first;
    VmObject* last;
};

// kGc tells where the list lies: in the two child slots while the timeline is enabled, in the
// _endCaps array while it is disabled. Code that reads the ends through here works in both states.
// The flag must not change between this call and the matching storeEnds, or the ends would be
// written to the wrong place.
Ends endsOf(Slots& timeline)
{
    if (!timeline.flag(kGc))
        return {timeline.object(kFirstChild), timeline.object(kLastChild)};
    const Atom caps = timeline.atom(kEndCaps);
    return {razuvez::atomObject(elementAt(caps, 0)), razuvez::atomObject(elementAt(caps, 1))};
}

Atom nodeAtom(VmObject* node) { return node ? node->toAtom() : razuvez::nullObjectAtom; }

void storeEnds(Slots& timeline, Ends ends)
{
    if (!timeline.flag(kGc)) {
        timeline.setObject(kFirstChild, ends.first);
        timeline.setObject(kLastChild, ends.last);
        return;
    }
    // The array is changed in place, so it must already exist. The constructor makes it before it
    // inserts the first child.
    VmObject* caps = timeline.object(kEndCaps);
    caps->setByIndex(0, nodeAtom(ends.first));
    caps->setByIndex(1, nodeAtom(ends.last));
}

VmObject* next(VmObject* node) { return Slots(node).object(kNextNode); }

// Goes through the virtual getter and not the cached slot, because a nested timeline whose
// children changed has to work its length out again first.
double totalDurationOf(VmObject* node) { return callVirtualNumber(node, virtualIds().totalDurationGet); }

// A child's end on this timeline's axis.
double endOf(VmObject* child)
{
    Slots node(child);
    // The length is in the child's own time, so it is divided by the child's scale. A child that
    // starts at 2, lasts 6 and runs at scale 2 ends at 5.
    return node.number(kCachedStartTime) + totalDurationOf(child) / node.number(kCachedTimeScale);
}

// The reverse of placing a child: this timeline's time becomes the child's time. With start 2 and
// scale 2, time 5 gives 6. If that child is reversed and lasts 10, it gives 4, counted back from
// its end.
double localTimeOf(VmObject* child, double time)
{
    Slots node(child);
    const double local = (time - node.number(kCachedStartTime)) * node.number(kCachedTimeScale);
    return node.flag(kCachedReversed) ? TweenCore::currentTotalDuration(child) - local : local;
}

bool isBasicTimeline(CompiledFrame& frame, VmObject* node)
{
    return isInstanceOf(frame, node->toAtom(), razuvez::blockClass(frame, block::classes::com_glidekit_BasicTimeline)->toAtom());
}

bool isBasicTween(CompiledFrame& frame, VmObject* node)
{
    return isInstanceOf(frame, node->toAtom(), basicTweenClass(frame)->toAtom());
}

// ---- Durations -----------------------------------------------------------------------------

void shiftChildren(CompiledFrame& frame, VmObject* self, double amount, bool adjustLabels, double ignoreBeforeTime);
VmObject* insert(VmObject* self, VmObject* child, Atom timeOrLabel, MethodEnv* env);

// Children moved out of order in place go back into order, and the children
// move right when one starts before 0.
double totalDurationGet(VmObject* self, MethodEnv* env)
{
    Slots timeline(self);
    // The walk below runs while the cache is dirty; otherwise the stored length is returned.
    // Whatever changes a child's start or the list must therefore mark the timeline dirty.
    if (!timeline.flag(kCacheIsDirty))
        return timeline.number(kCachedTotalDuration);
    CompiledFrame frame(env);
    double max = 0;
    // Minus infinity makes sure that the first child does not count as out of order, even with a
    // negative start.
    double prevStart = -std::numeric_limits<double>::infinity();
    for (VmObject* child = endsOf(timeline).first; child;) {
        // The successor is read first because insert relinks the child, after which its next
        // pointer leads somewhere else.
        VmObject* following = next(child);
        Slots node(child);
        // insertAt adds the delay to the time it is given, so the delay is taken off here. A child
        // that starts at 1 with delay 0.5 is inserted at 0.5 and starts at 1 again.
        if (node.number(kCachedStartTime) < prevStart)
            insert(self, child, frame.toAtom(node.number(kCachedStartTime) - node.number(kDelay)), env);
        else
            prevStart = node.number(kCachedStartTime);
        // A negative start moves the whole list, so the end found so far has to move with it. If
        // this child starts at -2 and max is 5, each child moves right by 2 and max becomes 7. The
        // child's own end is worked out afterwards, from its new start.
        if (node.number(kCachedStartTime) < 0) {
            const double start = node.number(kCachedStartTime);
            shiftChildren(frame, self, -start, false, kLongAgo);
            max -= start;
        }
        const double end = endOf(child);
        if (end > max)
            max = end;
        child = following;
    }
    timeline.setNumber(kCachedDuration, max);
    timeline.setNumber(kCachedTotalDuration, max);
    // Cleared last, because insert and shiftChildren both mark the timeline dirty during the walk.
    // Clearing it earlier would leave the flag set and repeat the walk on the next read.
    timeline.setFlag(kCacheIsDirty, false);
    return max;
}

double durationOf(VmObject* self, MethodEnv* env)
{
    Slots timeline(self);
    if (timeline.flag(kCacheIsDirty))
        totalDurationGet(self, env);
    return timeline.number(kCachedDuration);
}

double durationGet(VmObject* self, MethodEnv* env) { return durationOf(self, env); }

// A wanted length is reached by changing the speed, while the children keep their own times. The
// current length does not include this timeline's scale, so the quotient is the new scale itself
// and not a factor on the old one: 10 long and 5 wanted gives scale 2. If either length is 0
// nothing changes.
void scaleTo(CompiledFrame& frame, VmObject* self, double current, double wanted)
{
    if (current != 0 && wanted != 0)
        BasicTimeline::setTimeScale(frame, self, current / wanted);
}

Atom durationSet(VmObject* self, double duration, MethodEnv* env)
{
    CompiledFrame frame(env);
    scaleTo(frame, self, durationOf(self, env), duration);
    return razuvez::undefinedAtom;
}

Atom totalDurationSet(VmObject* self, double duration, MethodEnv* env)
{
    CompiledFrame frame(env);
    scaleTo(frame, self, totalDurationGet(self, env), duration);
    return razuvez::undefinedAtom;
}

// ---- Labels --------------------------------------------------------------------------------

VmObject* labelsOf(VmObject* self) { return Slots(self).object(kLabels); }

void addLabel(CompiledFrame& frame, VmObject* self, Atom label, double time)
{
    // Adding a label that exists already moves it to the new time.
    labelsOf(self)->setByAtom(frame.coerceToString(label)->toAtom(), frame.toAtom(time));
}

bool hasLabel(CompiledFrame& frame, VmObject* self, Atom label)
{
    return labelsOf(self)->hasByAtom(frame.coerceToString(label)->toAtom());
}

// Callers check hasLabel first; what to do about a missing label is theirs to decide.
double labelTime(CompiledFrame& frame, VmObject* self, Atom label)
{
    return frame.toNumber(labelsOf(self)->getByAtom(frame.coerceToString(label)->toAtom()));
}

// A label missing from the timeline is made at its current duration.
double timeOfLabelOrMake(CompiledFrame& frame, VmObject* self, Atom label, MethodEnv* env)
{
    if (!hasLabel(frame, self, label))
        addLabel(frame, self, label, durationOf(self, env));
    return labelTime(frame, self, label);
}

Atom addLabelMethod(VmObject* self, razuvez::String* label, double time, MethodEnv* env)
{
    CompiledFrame frame(env);
    addLabel(frame, self, frame.toAtom(label), time);
    return razuvez::undefinedAtom;
}

// The time is read before the delete, since it is the return value. Children that were inserted at
// the label stay where they are, because they hold a plain start time and no link to the label.
double removeLabel(VmObject* self, razuvez::String* label, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom name = frame.coerceToString(frame.toAtom(label))->toAtom();
    const double time = frame.toNumber(labelsOf(self)->getByAtom(name));
    labelsOf(self)->deleteByAtom(name);
    return time;
}

double getLabelTime(VmObject* self, razuvez::String* label, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom name = frame.toAtom(label);
    // A missing label gives -1 here, where parseTimeOrLabel throws and timeOfLabelOrMake creates
    // the label.
    return hasLabel(frame, self, name) ? labelTime(frame, self, name) : -1;
}

double parseTimeOrLabel(CompiledFrame& frame, VmObject* self, Atom timeOrLabel)
{
    // A string is taken as a label even when it looks like a number: "2.5" looks for a label of
    // that name and throws if there is none.
    if (!razuvez::isStringAtom(timeOrLabel))
        return frame.toNumber(timeOrLabel);
    if (hasLabel(frame, self, timeOrLabel))
        return labelTime(frame, self, timeOrLabel);
    razuvez::VmCore* core = frame.core();
    razuvez::String* message = core->concatStrings(
        core->concatStrings(core->internCString("BasicTimeline error: the "), razuvez::atomString(timeOrLabel)),
        core->internCString(" label was not found."));
    const Atom errorClass = frame.toplevel()->builtinClass(razuvez::Toplevel::kErrorClass)->toAtom();
    frame.throwValue(frame.construct(errorClass, message->toAtom(), razuvez::intAtom(0)));
}

double parseTimeOrLabelMethod(VmObject* self, Atom timeOrLabel, MethodEnv* env)
{
    CompiledFrame frame(env);
    return parseTimeOrLabel(frame, self, timeOrLabel);
}

// ---- Inserting and removing -----------------------------------------------------------------

// The child goes after every child that starts at the same time or earlier.
void linkInOrder(Slots& timeline, VmObject* child)
{
    // The ends are worked on as a copy and written back once at the bottom, so the same linking
    // code serves enabled and disabled timelines.
    Ends ends = endsOf(timeline);
    Slots node(child);
    const double start = node.number(kCachedStartTime);
    if (!ends.first) {
        node.setObject(kPrevNode, nullptr);
        node.setObject(kNextNode, nullptr);
        ends = {child, child};
    } else {
        // The search goes backwards from the tail and stops at the first child that does not start
        // later. With starts 0, 2, 2 and 5, a new child at 2 passes the 5 and lands behind the
        // second 2, so children with equal starts keep the order in which they were added.
        VmObject* before = ends.last;
        while (before && start < Slots(before).number(kCachedStartTime))
            before = Slots(before).object(kPrevNode);
        if (!before) {
            node.setObject(kNextNode, ends.first);
            node.setObject(kPrevNode, nullptr);
            Slots(ends.first).setObject(kPrevNode, child);
            ends.first = child;
        } else {
            VmObject* after = Slots(before).object(kNextNode);
            if (after)
                Slots(after).setObject(kPrevNode, child);
            else
                ends.last = child;
            node.setObject(kPrevNode, before);
            node.setObject(kNextNode, after);
            Slots(before).setObject(kNextNode, child);
        }
    }
    // remove returns at once for an orphan, so a linked child that kept this flag could not be
    // taken out again.
    node.setFlag(kCachedOrphan, false);
    storeEnds(timeline, ends);
}

// The tween class holds two root timelines in its static slots, one of them counting in frames.
bool isRoot(CompiledFrame& frame, VmObject* node)
{
    Slots statics(basicTweenClass(frame));
    return node == statics.object(kRootTimeline) || node == statics.object(kRootFramesTimeline);
}

// A finished, disabled timeline that a child lengthens plays again, and so
// do its disabled ancestors whose end now lies ahead of their parent.
void reenableIfLengthened(CompiledFrame& frame, VmObject* self, MethodEnv* env)
{
    Slots timeline(self);
    if (!timeline.flag(kGc) || timeline.flag(kCachedPaused))
        return;
    const double time = timeline.number(kCachedTime);
    // The order of the two tests matters. The first compares with the cached duration from before
    // the insertion, and durationOf then works out the new one. A timeline that finished at 4 of 4
    // and gets a child ending at 6 passes both: 4 equals 4, and 4 is less than 6.
    if (time != timeline.number(kCachedDuration) || !(time < durationOf(self, env)))
        return;
    VmObject* parent = timeline.object(kTimeline);
    if (parent && isRoot(frame, parent))
        TweenCore::setTotalTime(frame, self, timeline.number(kCachedTotalTime), true);
    callVirtual(self, virtualIds().setEnabled, true, false);
    for (VmObject* ancestor = parent; ancestor;) {
        Slots node(ancestor);
        VmObject* above = node.object(kTimeline);
        // The climb ends at the first ancestor that is still enabled or that has no parent.
        if (!node.flag(kGc) || !above)
            break;
        if (endOf(ancestor) > Slots(above).number(kCachedTime))
            callVirtual(ancestor, virtualIds().setEnabled, true, false);
        ancestor = above;
    }
}

// The common path for placing a child. It leaves its old timeline, gets its new start time, is
// enabled if needed and is linked in order; then this timeline is checked for having become
// longer. The time is a plain number here, since callers have resolved labels before.
VmObject* insertAt(CompiledFrame& frame, VmObject* self, VmObject* child, double time, MethodEnv* env)
{
    if (!child)
        frame.throwError(razuvez::Toplevel::kTypeErrorClass, kNullReferenceError);
    Slots node(child);
    VmObject* previous = node.object(kTimeline);
    // The child is unlinked first even when it moves within this same timeline, or it would be
    // linked twice. skipDisable is true because the child is only changing place and should stay
    // enabled.
    if (!node.flag(kCachedOrphan) && previous)
        callVirtual(previous, virtualIds().remove, child, true);
    node.setObject(kTimeline, self);
    // The start time includes the delay: a child inserted at 3 with delay 0.5 starts at 3.5. Code
    // that inserts by an existing start time has to subtract the delay first.
    node.setNumber(kCachedStartTime, time + node.number(kDelay));
    // The pause time lies on the parent's axis, so a paused child that comes from another timeline
    // needs a new one. With start 2, this timeline's raw time 8 and scale 2, it is 2 + 6 / 2 = 5.
    if (node.flag(kCachedPaused) && previous != self) {
        const double start = node.number(kCachedStartTime);
        node.setNumber(kCachedPauseTime,
                       start + (callVirtualNumber(self, virtualIds().rawTimeGet) - start) / node.number(kCachedTimeScale));
    }
    if (node.flag(kGc))
        callVirtual(child, virtualIds().setEnabled, true, true);
    // Has to come before reenableIfLengthened, which relies on durationOf working the length out
    // afresh with the new child in it.
    TweenCore::setDirtyCache(self, true);
    Slots timeline(self);
    linkInOrder(timeline, child);
    reenableIfLengthened(frame, self, env);
    return child;
}

VmObject* insert(VmObject* self, VmObject* child, Atom timeOrLabel, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The label is resolved before the child moves, so a label created here marks the end of the
    // timeline as it stood before the insertion.
    const double time = razuvez::isStringAtom(timeOrLabel) ? timeOfLabelOrMake(frame, self, timeOrLabel, env)
                                                           : frame.toNumber(timeOrLabel);
    return insertAt(frame, self, child, time, env);
}

// The removed child keeps its own links, so a walk standing on it moves on.
Atom remove(VmObject* self, VmObject* child, bool skipDisable, MethodEnv*)
{
    Slots node(child);
    // Removing a child a second time does nothing. Without this check its old links would be used
    // to rewrite neighbours that may have moved on.
    if (node.flag(kCachedOrphan))
        return razuvez::undefinedAtom;
    if (!skipDisable)
        callVirtual(child, virtualIds().setEnabled, false, true);
    // With no neighbour on one side, the child is an end of the list, and the stored end moves to
    // the neighbour on the other side. Removing the last remaining child leaves both ends null.
    Slots timeline(self);
    Ends ends = endsOf(timeline);
    VmObject* following = node.object(kNextNode);
    VmObject* preceding = node.object(kPrevNode);
    if (following)
        Slots(following).setObject(kPrevNode, preceding);
    else if (ends.last == child)
        ends.last = preceding;
    if (preceding)
        Slots(preceding).setObject(kNextNode, following);
    else if (ends.first == child)
        ends.first = following;
    storeEnds(timeline, ends);
    node.setFlag(kCachedOrphan, true);
    TweenCore::setDirtyCache(self, true);
    return razuvez::undefinedAtom;
}

VmObject* append(VmObject* self, VmObject* child, double offset, MethodEnv* env)
{
    CompiledFrame frame(env);
    // A negative offset overlaps the end: with duration 5 and offset -1 the child goes in at 4,
    // plus its delay.
    return insertAt(frame, self, child, durationOf(self, env) + offset, env);
}

VmObject* prepend(VmObject* self, VmObject* child, bool adjustLabels, MethodEnv* env)
{
    CompiledFrame frame(env);
    if (!child)
        frame.throwError(razuvez::Toplevel::kTypeErrorClass, kNullReferenceError);
    Slots node(child);
    // Makes room before the child goes in, so that the child itself is not shifted. A child that
    // lasts 4 at scale 2 with delay 1 moves the others by 3; inserted at 0 it starts at 1 and ends
    // at 3, just where the former time 0 now lies. Children that start before 0 stay put.
    shiftChildren(frame, self, totalDurationOf(child) / node.number(kCachedTimeScale) + node.number(kDelay),
                  adjustLabels, 0);
    return insertAt(frame, self, child, 0, env);
}

// Places a list of children one after another from a common time, which is moved on by the stagger
// after each. It returns the list it was given.
Atom insertMultipleAt(CompiledFrame& frame, VmObject* self, Atom children, Atom timeOrLabel, razuvez::String* align,
                      double stagger, MethodEnv* env)
{
    // Undefined or null begins at 0. A label is handled on its own below, which replaces what was
    // worked out here.
    double time = frame.toBoolean(timeOrLabel) ? frame.toNumber(timeOrLabel) : 0;
    if (razuvez::isStringAtom(timeOrLabel))
        time = timeOfLabelOrMake(frame, self, timeOrLabel, env);
    // The words are compared by pointer, so align has to be an interned string to match. Any other
    // value puts the children at the same time, apart only by the stagger.
    const bool sequence = align == frame.core()->internCString("sequence");
    const bool start = align == frame.core()->internCString("start");
    const Atom coreClass = razuvez::blockClass(frame, block::classes::com_glidekit_core_TweenCore)->toAtom();
    const uint32_t count = lengthOf(frame, children);
    for (uint32_t i = 0; i < count; ++i) {
        const Atom element = elementAt(children, i);
        // Elements are checked one at a time, so those ahead of a wrong one are already in the
        // timeline when the error is thrown.
        if (!isInstanceOf(frame, element, coreClass))
            frame.throwError(razuvez::Toplevel::kTypeErrorClass, kNullReferenceError);
        VmObject* child = razuvez::atomObject(element);
        insertAt(frame, self, child, time, env);
        Slots node(child);
        // In a sequence the next child goes in at this one's end: lengths 2 and 3 with stagger 0.5
        // start at 0 and 2.5. For "start", the delay that insertAt added is taken out again, so a
        // child placed at 3 with delay 1 starts at 3 and not at 4.
        if (sequence)
            time = endOf(child);
        else if (start)
            node.setNumber(kCachedStartTime, node.number(kCachedStartTime) - node.number(kDelay));
        time += stagger;
    }
    return children;
}

VmObject* insertMultiple(VmObject* self, VmObject* children, Atom timeOrLabel, razuvez::String* align, double stagger,
                         MethodEnv* env)
{
    CompiledFrame frame(env);
    return razuvez::atomObject(insertMultipleAt(frame, self, atomOf(children), timeOrLabel, align, stagger, env));
}

VmObject* appendMultiple(VmObject* self, VmObject* children, double offset, razuvez::String* align, double stagger,
                         MethodEnv* env)
{
    CompiledFrame frame(env);
    // The end is turned into a number before the first insertion, so the new children do not push
    // their own starting point along.
    return razuvez::atomObject(insertMultipleAt(frame, self, atomOf(children),
                                                frame.toAtom(durationOf(self, env) + offset), align, stagger, env));
}

VmObject* prependMultiple(VmObject* self, VmObject* childList, razuvez::String* align, double stagger,
                          bool adjustLabels, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom children = atomOf(childList);
    const Atom vars = frame.newObject({{"tweens", children}, {"align", frame.toAtom(align)}, {"stagger", frame.toAtom(stagger)}});
    // The scratch timeline serves to measure: its constructor places the children with the same
    // align and stagger, and its duration is the room they need.
    const Atom scratch = frame.construct(razuvez::blockClass(frame, block::classes::com_glidekit_BasicTimeline)->toAtom(), vars);
    shiftChildren(frame, self, durationOf(razuvez::atomObject(scratch), env), adjustLabels, 0);
    // This also takes the children out of the scratch timeline, as insertAt removes each from its
    // previous one. The scratch timeline has to be disabled afterwards, when it is empty, because
    // disabling is passed down to children.
    insertMultipleAt(frame, self, children, razuvez::intAtom(0), align, stagger, env);
    callVirtual(razuvez::atomObject(scratch), virtualIds().setEnabled, false, false);
    return childList;
}

// Moves start times without relinking, so the list can be out of order afterwards. With starts 1
// and 3, amount -2.5 and a limit of 2, the second child moves to 0.5, ahead of the first. The
// dirty mark at the end lets totalDurationGet restore the order.
void shiftChildren(CompiledFrame& frame, VmObject* self, double amount, bool adjustLabels, double ignoreBeforeTime)
{
    Slots timeline(self);
    for (VmObject* child = endsOf(timeline).first; child; child = next(child)) {
        Slots node(child);
        if (node.number(kCachedStartTime) >= ignoreBeforeTime)
            node.setNumber(kCachedStartTime, node.number(kCachedStartTime) + amount);
    }
    // Labels follow the same limit as children, so a label and a child at the same time stay
    // together.
    if (adjustLabels) {
        VmObject* labels = labelsOf(self);
        for (Atom label : keyList(labels->toAtom())) {
            const double time = frame.toNumber(labels->getByAtom(label));
            if (time >= ignoreBeforeTime)
                labels->setByAtom(label, frame.toAtom(time + amount));
        }
    }
    TweenCore::setDirtyCache(self, true);
}

Atom shiftChildrenMethod(VmObject* self, double amount, bool adjustLabels, double ignoreBeforeTime, MethodEnv* env)
{
    CompiledFrame frame(env);
    shiftChildren(frame, self, amount, adjustLabels, ignoreBeforeTime);
    return razuvez::undefinedAtom;
}

// ---- Rendering -----------------------------------------------------------------------------

// The walk stops when a callback pauses the timeline.
bool pausedDuringWalk(Slots& timeline, bool wasPaused) { return timeline.flag(kCachedPaused) && !wasPaused; }

bool waitsToRender(Slots& node) { return !node.flag(kCachedPaused) && !node.flag(kGc); }

// Renders the children first to last for a playhead at or past the end, and skips those that have
// nothing left to do. It reads the live child slots, which are null while the timeline is
// disabled; renderTime enables the timeline before it gets here.
double forceChildrenToEnd(VmObject* self, double time, bool suppressEvents)
{
    Slots timeline(self);
    // A timeline that was paused beforehand can still be rendered, for example by a seek.
    // Remembering the state lets the walk stop for a new pause only.
    const bool wasPaused = timeline.flag(kCachedPaused);
    const double duration = timeline.number(kCachedDuration);
    for (VmObject* child = timeline.object(kFirstChild); child;) {
        // Read before the child renders, because a callback may remove or move the child.
        VmObject* following = next(child);
        if (pausedDuringWalk(timeline, wasPaused))
            break;
        Slots node(child);
        // An inactive child that already stands at its end is skipped. One of zero length is
        // rendered anyway, since its time is the same before and after it has played.
        if (node.flag(kActive)
            || (waitsToRender(node)
                && (node.number(kCachedTotalTime) != node.number(kCachedTotalDuration) || node.number(kCachedDuration) == 0))) {
            // At the very end the child gets its exact final time, because the calculated local
            // time can miss it by a rounding error. A zero-length child takes this path just when
            // it sits at the end; one at 2 in a timeline of 5 gets 3 at scale 1, which is past its
            // start.
            if (time == duration && (node.number(kCachedDuration) != 0 || node.number(kCachedStartTime) == duration))
                callVirtual(child, virtualIds().renderTime,
                            node.flag(kCachedReversed) ? 0.0 : node.number(kCachedTotalDuration), suppressEvents, false);
            else
                callVirtual(child, virtualIds().renderTime, localTimeOf(child, time), suppressEvents, false);
        }
        child = following;
    }
    return time;
}

// The mirror of forceChildrenToEnd: last to first, so that later children are undone before
// earlier ones.
double forceChildrenToBeginning(VmObject* self, double time, bool suppressEvents)
{
    Slots timeline(self);
    const bool wasPaused = timeline.flag(kCachedPaused);
    for (VmObject* child = timeline.object(kLastChild); child;) {
        VmObject* preceding = Slots(child).object(kPrevNode);
        if (pausedDuringWalk(timeline, wasPaused))
            break;
        Slots node(child);
        if (node.flag(kActive)
            || (waitsToRender(node) && (node.number(kCachedTotalTime) != 0 || node.number(kCachedDuration) == 0))) {
            // A child is sent to its exact start, or to its end if it is reversed. A zero-length
            // child that starts later gets its real local time instead: one at 2 gets -2 at scale
            // 1, which tells it that the playhead is before it.
            if (time == 0 && (node.number(kCachedDuration) != 0 || node.number(kCachedStartTime) == 0))
                callVirtual(child, virtualIds().renderTime,
                            node.flag(kCachedReversed) ? node.number(kCachedTotalDuration) : 0.0, suppressEvents, false);
            else
                callVirtual(child, virtualIds().renderTime, localTimeOf(child, time), suppressEvents, false);
        }
        child = preceding;
    }
    return time;
}

double forceChildrenToEndMethod(VmObject* self, double time, bool suppressEvents, MethodEnv*)
{
    return forceChildrenToEnd(self, time, suppressEvents);
}

double forceChildrenToBeginningMethod(VmObject* self, double time, bool suppressEvents, MethodEnv*)
{
    return forceChildrenToBeginning(self, time, suppressEvents);
}

// Looks into nested timelines as well. renderTime uses it to hold back completion while something
// below is still paused.
bool hasPausedChild(CompiledFrame& frame, VmObject* self)
{
    Slots timeline(self);
    for (VmObject* child = endsOf(timeline).first; child; child = next(child)) {
        if (Slots(child).flag(kCachedPaused) || (isBasicTimeline(frame, child) && hasPausedChild(frame, child)))
            return true;
    }
    return false;
}

bool hasPausedChildMethod(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    return hasPausedChild(frame, self);
}

void renderChildren(Slots& timeline, double prevTime, bool wasPaused, bool suppressEvents)
{
    const double time = timeline.number(kCachedTime);
    // An unchanged time, as in a forced render, counts as backwards.
    const bool forwards = time - prevTime > 0;
    // Children that start after this point have not been reached on either side of the move. Going
    // back from 6 to 3, a child that starts at 5 still has to render, with local time -2 at scale
    // 1, to be undone; one at 7 is left alone unless it is active.
    const double reach = forwards ? time : prevTime;
    for (VmObject* child = timeline.object(forwards ? kFirstChild : kLastChild); child;) {
        Slots node(child);
        VmObject* following = node.object(forwards ? kNextNode : kPrevNode);
        if (pausedDuringWalk(timeline, wasPaused))
            break;
        if (node.flag(kActive) || (waitsToRender(node) && node.number(kCachedStartTime) <= reach))
            callVirtual(child, virtualIds().renderTime, localTimeOf(child, time), suppressEvents, false);
        child = following;
    }
}

// Settles the new time first, clamped to the timeline's length, then renders the children, then
// runs the callbacks, and completes last. At either end the children are forced to their final
// state straight away; between the ends that is left to renderChildren.
Atom renderTime(VmObject* self, double time, bool suppressEvents, bool force, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots timeline(self);
    // Enabling has to come first, since it puts the child list back into the slots that the walks
    // read.
    if (timeline.flag(kGc))
        callVirtual(self, virtualIds().setEnabled, true, false);
    else if (!timeline.flag(kActive) && !timeline.flag(kCachedPaused))
        timeline.setFlag(kActive, true);
    const double totalDuration = TweenCore::currentTotalDuration(self);
    const double prevTime = timeline.number(kCachedTime);
    // Callbacks can change the timeline while it renders, so its earlier state is kept for the
    // completion test. setTimeScale rewrites the start time along with the scale, which is why
    // that test accepts a changed start when the scale has changed too.
    const double prevStart = timeline.number(kCachedStartTime);
    const double prevTimeScale = timeline.number(kCachedTimeScale);
    const bool prevPaused = timeline.flag(kCachedPaused);
    const double duration = timeline.number(kCachedDuration);
    const double rawPrevTime = timeline.number(kRawPrevTime);
    bool isComplete = false;
    bool rendered = false;
    if (time >= totalDuration) {
        // Standing at the end already means there is nothing to do. A zero-length timeline has the
        // same time throughout, so for it the raw time decides whether this is a new render.
        if ((prevTime != totalDuration || duration == 0) && rawPrevTime != time) {
            timeline.setNumber(kCachedTotalTime, totalDuration);
            timeline.setNumber(kCachedTime, totalDuration);
            forceChildrenToEnd(self, totalDuration, suppressEvents);
            // A paused child has not finished, so the timeline may not complete either. When
            // reversed, the end is where playing begins, and completion belongs to the other
            // branch.
            isComplete = !hasPausedChild(frame, self) && !timeline.flag(kCachedReversed);
            rendered = true;
            // With zero length the cached time stays 0, and the check for an unchanged time would
            // return before the callbacks and the completion.
            if (duration == 0 && isComplete && (time == 0 || rawPrevTime < 0))
                force = true;
        }
    } else if (time <= 0) {
        if (time < 0) {
            timeline.setFlag(kActive, false);
            // A zero-length timeline passed backwards, say with raw time going from 0.1 to -0.1,
            // completes on the way.
            if (duration == 0 && rawPrevTime > 0) {
                force = true;
                isComplete = true;
            }
        }
        // The first render at exactly 0 changes no time, but children that start at 0 still need
        // it.
        if (time == 0 && !timeline.flag(kInitted))
            force = true;
        if (prevTime != 0 && rawPrevTime != time) {
            timeline.setNumber(kCachedTotalTime, 0);
            timeline.setNumber(kCachedTime, 0);
            forceChildrenToBeginning(self, 0, suppressEvents);
            rendered = true;
            // A reversed timeline finishes at its beginning.
            if (timeline.flag(kCachedReversed))
                isComplete = true;
        }
    } else {
        timeline.setNumber(kCachedTotalTime, time);
        timeline.setNumber(kCachedTime, time);
    }
    // The unclamped time is kept: a call with 7 on a timeline of 5 stores 7 here and 5 as the
    // cached time. It has to follow the branches above, which use the old value.
    timeline.setNumber(kRawPrevTime, time);
    if (!force && timeline.number(kCachedTime) == prevTime)
        return razuvez::undefinedAtom;
    timeline.setFlag(kInitted, true);
    const Atom vars = timeline.atom(kVars);
    // Tied to leaving time 0, so onStart fires again when the timeline is played after a rewind.
    if (prevTime == 0 && truthyKey(frame, vars, "onStart") && !suppressEvents && timeline.number(kCachedTime) != 0)
        callKey(frame, vars, "onStart", "onStartParams");
    // Children that were forced to an end above must not be rendered a second time.
    if (!rendered)
        renderChildren(timeline, prevTime, prevPaused, suppressEvents);
    if (timeline.flag(kHasUpdate) && !suppressEvents)
        callKey(frame, vars, "onUpdate", "onUpdateParams");
    // A callback that moved the timeline without changing its speed, or
    // lengthened it, keeps it from completing.
    if (isComplete
        && (prevStart == timeline.number(kCachedStartTime) || prevTimeScale != timeline.number(kCachedTimeScale))
        && (totalDuration >= totalDurationOf(self) || timeline.number(kCachedTime) == 0))
        callVirtual(self, virtualIds().complete, true, suppressEvents);
    return razuvez::undefinedAtom;
}

// ---- Enabling, invalidating ---------------------------------------------------------------------

Atom emptyEndCaps(CompiledFrame& frame)
{
    // Both entries are pushed as null so that indices 0 and 1 exist when endsOf and storeEnds use
    // them.
    const Atom caps = newArray(frame);
    push(frame, caps, razuvez::nullObjectAtom);
    push(frame, caps, razuvez::nullObjectAtom);
    return caps;
}

// While disabled, the list waits in _endCaps; the children keep their place.
bool setEnabled(VmObject* self, bool enabled, bool ignoreTimeline, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots timeline(self);
    // kGc is set while the timeline is disabled, so equal values mean a real change of state;
    // otherwise the list is already where it belongs. The code below relies on the flag still
    // holding the old state, so the base call comes last.
    if (enabled == timeline.flag(kGc)) {
        const Ends ends = endsOf(timeline);
        if (enabled) {
            timeline.setObject(kFirstChild, ends.first);
            timeline.setObject(kLastChild, ends.last);
            timeline.setAtom(kEndCaps, emptyEndCaps(frame));
        } else {
            const Atom caps = emptyEndCaps(frame);
            razuvez::atomObject(caps)->setByIndex(0, nodeAtom(ends.first));
            razuvez::atomObject(caps)->setByIndex(1, nodeAtom(ends.last));
            timeline.setAtom(kEndCaps, caps);
            timeline.setObject(kFirstChild, nullptr);
            timeline.setObject(kLastChild, nullptr);
        }
        // Children are told to ignore their timeline, as they keep their links and their place.
        // Nested timelines pass the change on to their own children in the same way.
        for (VmObject* child = ends.first; child; child = next(child))
            callVirtual(child, virtualIds().setEnabled, enabled, true);
    }
    return TweenCore::setEnabled(frame, self, enabled, ignoreTimeline);
}

Atom invalidate(VmObject* self, MethodEnv*)
{
    Slots timeline(self);
    // Goes through endsOf, so the children of a disabled timeline are reached too.
    for (VmObject* child = endsOf(timeline).first; child; child = next(child))
        callVirtual(child, virtualIds().invalidate);
    return razuvez::undefinedAtom;
}

// ---- Children and their tweens -----------------------------------------------------------------

void collectChildren(CompiledFrame& frame, VmObject* self, Atom result, bool nested, bool tweens, bool timelines,
                     double ignoreBeforeTime)
{
    Slots timeline(self);
    for (VmObject* child = endsOf(timeline).first; child; child = next(child)) {
        // Skipping a nested timeline also skips what it contains: with a limit of 5, a timeline at
        // 3 is passed over together with its tweens.
        if (Slots(child).number(kCachedStartTime) < ignoreBeforeTime)
            continue;
        if (isBasicTween(frame, child)) {
            if (tweens)
                push(frame, result, child->toAtom());
            continue;
        }
        // Whatever is not a tween is treated as a timeline. It is added ahead of its own children,
        // and they are searched even when timelines themselves are not wanted.
        if (timelines)
            push(frame, result, child->toAtom());
        if (nested) {
            if (!isBasicTimeline(frame, child))
                frame.throwError(razuvez::Toplevel::kTypeErrorClass, 1034);
            // The limit applies to direct children alone. Start times further down are on the
            // nested timeline's own axis and cannot be compared with it.
            collectChildren(frame, child, result, true, tweens, timelines, kLongAgo);
        }
    }
}

VmObject* getChildren(VmObject* self, bool nested, bool tweens, bool timelines, double ignoreBeforeTime,
                      MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom result = newArray(frame);
    collectChildren(frame, self, result, nested, tweens, timelines, ignoreBeforeTime);
    return razuvez::atomObject(result);
}

Atom tweensOf(CompiledFrame& frame, VmObject* self, Atom target, bool nested)
{
    // The tweens are copied into an array before they are filtered, so a caller can disable or
    // remove the matches without disturbing a walk along the links.
    const Atom children = newArray(frame);
    collectChildren(frame, self, children, nested, true, false, kLongAgo);
    const Atom result = newArray(frame);
    const uint32_t count = lengthOf(frame, children);
    for (uint32_t i = 0; i < count; ++i) {
        const Atom tween = elementAt(children, i);
        if (looselyEqual(frame, Slots(razuvez::atomObject(tween)).atom(kTarget), target))
            push(frame, result, tween);
    }
    return result;
}

VmObject* getTweensOf(VmObject* self, Atom target, bool nested, MethodEnv* env)
{
    CompiledFrame frame(env);
    return razuvez::atomObject(tweensOf(frame, self, target, nested));
}

bool killTweensOf(VmObject* self, Atom target, bool nested, Atom vars, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom tweens = tweensOf(frame, self, target, nested);
    const uint32_t count = lengthOf(frame, tweens);
    // The index is signed because it counts down to -1; an empty list begins there and the loop
    // does not run.
    for (int32_t i = int32_t(count) - 1; i >= 0; --i) {
        VmObject* tween = razuvez::atomObject(elementAt(tweens, uint32_t(i)));
        Slots fields(tween);
        if (!razuvez::isNull(vars))
            callVirtual(tween, virtualIds().killVars, vars, true);
        // Without vars the whole tween is stopped. With vars it is stopped once no property tween
        // is left, but an uninitialised tween has an empty property list anyway, so for that one
        // an empty list proves nothing.
        if (razuvez::isNull(vars) || (!fields.object(kCachedPT1) && fields.flag(kInitted)))
            callVirtual(tween, virtualIds().setEnabled, false, false);
    }
    // True when a tween matched the target, even if it only lost some of its properties and plays
    // on.
    return count > 0;
}

Atom clear(VmObject* self, VmObject* childList, MethodEnv* env)
{
    CompiledFrame frame(env);
    Atom children = atomOf(childList);
    // A null list means all direct children. Those inside nested timelines need no listing, since
    // disabling a timeline reaches them.
    if (razuvez::isNull(children)) {
        children = newArray(frame);
        collectChildren(frame, self, children, false, true, true, kLongAgo);
    }
    for (int32_t i = int32_t(lengthOf(frame, children)) - 1; i >= 0; --i)
        callVirtual(razuvez::atomObject(elementAt(children, uint32_t(i))), virtualIds().setEnabled, false, false);
    return razuvez::undefinedAtom;
}

// ---- Navigation -------------------------------------------------------------------------------

Atom gotoTime(VmObject* self, Atom timeOrLabel, bool suppressEvents, MethodEnv* env)
{
    CompiledFrame frame(env);
    // An unknown label throws before the playhead has moved.
    TweenCore::setTotalTime(frame, self, parseTimeOrLabel(frame, self, timeOrLabel), suppressEvents);
    return razuvez::undefinedAtom;
}

Atom gotoAndPlay(VmObject* self, Atom timeOrLabel, bool suppressEvents, MethodEnv* env)
{
    // The seek comes first, so that playing goes on from the new position.
    gotoTime(self, timeOrLabel, suppressEvents, env);
    CompiledFrame frame(env);
    // Called by name on the object, so that a subclass with its own play gets the call.
    frame.callProperty(frame.publicName("play"), self->toAtom());
    return razuvez::undefinedAtom;
}

Atom gotoAndStop(VmObject* self, Atom timeOrLabel, bool suppressEvents, MethodEnv* env)
{
    gotoTime(self, timeOrLabel, suppressEvents, env);
    CompiledFrame frame(env);
    TweenCore::setPaused(frame, self, true);
    return razuvez::undefinedAtom;
}

Atom stop(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    TweenCore::setPaused(frame, self, true);
    return razuvez::undefinedAtom;
}

// ---- Accessors ----------------------------------------------------------------------------------

double currentProgressGet(VmObject* self, MethodEnv* env)
{
    return Slots(self).number(kCachedTime) / durationOf(self, env);
}

Atom currentProgressSet(VmObject* self, double progress, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Events are not suppressed, so a jump by progress runs callbacks: 0.5 on a timeline of 8 goes
    // to time 4.
    TweenCore::setTotalTime(frame, self, durationOf(self, env) * progress, false);
    return razuvez::undefinedAtom;
}

double timeScaleGet(VmObject* self, MethodEnv*) { return Slots(self).number(kCachedTimeScale); }

Atom timeScaleSet(VmObject* self, double scale, MethodEnv* env)
{
    CompiledFrame frame(env);
    BasicTimeline::setTimeScale(frame, self, scale);
    return razuvez::undefinedAtom;
}

// The time that is not clamped to the timeline's length. Between its ends, or while paused, the
// own total time is exact. At 0 or at the end it is worked out from the parent: with parent time
// 12, start 2 and scale 1, a timeline of 5 reports 10. A timeline without a parent reports its own
// total time.
double rawTime(VmObject* self, MethodEnv*)
{
    Slots timeline(self);
    const double total = timeline.number(kCachedTotalTime);
    if (timeline.flag(kCachedPaused) || (total != 0 && total != timeline.number(kCachedTotalDuration)))
        return total;
    VmObject* parent = timeline.object(kTimeline);
    if (!parent)
        return total;
    return (callVirtualNumber(parent, virtualIds().rawTimeGet) - timeline.number(kCachedStartTime))
           * timeline.number(kCachedTimeScale);
}

bool useFrames(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    VmObject* top = Slots(self).object(kTimeline);
    // A timeline with no parent throws, which includes one that is itself at the top.
    if (!top)
        frame.throwError(razuvez::Toplevel::kTypeErrorClass, kNullReferenceError);
    // Climbs to the topmost timeline; which root that is decides the unit of time for everything
    // beneath it.
    while (VmObject* above = Slots(top).object(kTimeline))
        top = above;
    return top == Slots(basicTweenClass(frame)).object(kRootFramesTimeline);
}

// ---- Class and construction -------------------------------------------------------------------

Atom classInit(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots statics(self);
    statics.setNumber(kTimelineVersion, 1.699);
    statics.setInteger(kTimelineOverwriteMode, startingOverwriteMode(frame));
    return razuvez::undefinedAtom;
}

Atom construct(VmObject* self, Atom varsArgument, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The base constructor has to run first, because vars is read back from its slot below.
    coreplayer::api::constructSuper(env, self->toAtom(), {varsArgument});
    Slots timeline(self);
    // Has to exist before children are inserted, since storeEnds writes into this array when the
    // timeline is disabled.
    timeline.setAtom(kEndCaps, emptyEndCaps(frame));
    timeline.setAtom(kLabels, frame.newObject({}));
    const Atom vars = timeline.atom(kVars);
    timeline.setFlag(kAutoRemoveChildren, looselyEqual(frame, key(frame, vars, "autoRemoveChildren"), razuvez::trueAtom));
    timeline.setFlag(kHasUpdate, isFunction(frame, key(frame, vars, "onUpdate")));
    const Atom tweens = key(frame, vars, "tweens");
    if (isArray(frame, tweens)) {
        const Atom align = key(frame, vars, "align");
        // The children go in from time 0. A missing align becomes "normal", which insertMultipleAt
        // treats as neither sequence nor start, and a missing stagger becomes 0.
        insertMultipleAt(frame, self, tweens, razuvez::intAtom(0),
                         razuvez::isNullOrUndefined(align) ? frame.core()->internCString("normal")
                                                           : frame.toString(align),
                         truthyKey(frame, vars, "stagger") ? frame.toNumber(key(frame, vars, "stagger")) : 0, env);
    }
    return razuvez::undefinedAtom;
}

// Where a function has a twin ending in Method, the twin is what script calls, while the C++ code
// here uses the plain helper.
const GameBindings kBasicTimelineBindings{
    {compiled<&classInit>(methods::com_glidekit_BasicTimeline_cinit)},
    {compiled<&construct>(methods::com_glidekit_BasicTimeline_iinit)},
    {compiled<&renderTime>(methods::com_glidekit_BasicTimeline_renderTime)},
    {compiled<&invalidate>(methods::com_glidekit_BasicTimeline_invalidate)},
    {compiled<&setEnabled>(methods::com_glidekit_BasicTimeline_setEnabled)},
    {compiled<&durationGet>(methods::com_glidekit_BasicTimeline_duration_get)},
    {compiled<&durationSet>(methods::com_glidekit_BasicTimeline_duration_set)},
    {compiled<&totalDurationGet>(methods::com_glidekit_BasicTimeline_totalDuration_get)},
    {compiled<&totalDurationSet>(methods::com_glidekit_BasicTimeline_totalDuration_set)},
    {compiled<&insert>(methods::com_glidekit_BasicTimeline_insert)},
    {compiled<&remove>(methods::com_glidekit_BasicTimeline_remove)},
    {compiled<&rawTime>(methods::com_glidekit_BasicTimeline_rawTime_get)},
    {compiled<&append>(methods::com_glidekit_BasicTimeline_append)},
    {compiled<&prepend>(methods::com_glidekit_BasicTimeline_prepend)},
    {compiled<&insertMultiple>(methods::com_glidekit_BasicTimeline_insertMultiple)},
    {compiled<&appendMultiple>(methods::com_glidekit_BasicTimeline_appendMultiple)},
    {compiled<&prependMultiple>(methods::com_glidekit_BasicTimeline_prependMultiple)},
    {compiled<&addLabelMethod>(methods::com_glidekit_BasicTimeline_addLabel)},
    {compiled<&removeLabel>(methods::com_glidekit_BasicTimeline_removeLabel)},
    {compiled<&getLabelTime>(methods::com_glidekit_BasicTimeline_getLabelTime)},
    {compiled<&parseTimeOrLabelMethod>(methods::com_glidekit_BasicTimeline_protected_parseTimeOrLabel)},
    {compiled<&stop>(methods::com_glidekit_BasicTimeline_stop)},
    {compiled<&gotoAndPlay>(methods::com_glidekit_BasicTimeline_gotoAndPlay)},
    {compiled<&gotoAndStop>(methods::com_glidekit_BasicTimeline_gotoAndStop)},
    {compiled<&gotoTime>(methods::com_glidekit_BasicTimeline_goto)},
    {compiled<&forceChildrenToBeginningMethod>(methods::com_glidekit_BasicTimeline_protected_forceChildrenToBeginning)},
    {compiled<&forceChildrenToEndMethod>(methods::com_glidekit_BasicTimeline_protected_forceChildrenToEnd)},
    {compiled<&hasPausedChildMethod>(methods::com_glidekit_BasicTimeline_hasPausedChild)},
    {compiled<&getChildren>(methods::com_glidekit_BasicTimeline_getChildren)},
    {compiled<&getTweensOf>(methods::com_glidekit_BasicTimeline_getTweensOf)},
    {compiled<&shiftChildrenMethod>(methods::com_glidekit_BasicTimeline_shiftChildren)},
    {compiled<&killTweensOf>(methods::com_glidekit_BasicTimeline_killTweensOf)},
    {compiled<&clear>(methods::com_glidekit_BasicTimeline_clear)},
    {compiled<&currentProgressGet>(methods::com_glidekit_BasicTimeline_currentProgress_get)},
    {compiled<&currentProgressSet>(methods::com_glidekit_BasicTimeline_currentProgress_set)},
    {compiled<&timeScaleGet>(methods::com_glidekit_BasicTimeline_timeScale_get)},
    {compiled<&timeScaleSet>(methods::com_glidekit_BasicTimeline_timeScale_set)},
    {compiled<&useFrames>(methods::com_glidekit_BasicTimeline_useFrames_get)},
};

} // namespace

// Changes the speed without a jump: the start time is moved so that the local time at the present
// moment stays the same.
void BasicTimeline::setTimeScale(CompiledFrame& frame, VmObject* self, double scale)
{
    // The scale is a divisor here and in endOf, so 0 is replaced by a very slow speed.
    if (scale == 0)
        scale = 0.0001;
    Slots node(self);
    double parentTime = node.number(kCachedPauseTime);
    // NaN stands for having no pause time. In that case the parent's present time is the fixed
    // point; otherwise it is the moment of the pause.
    if (std::isnan(parentTime)) {
        VmObject* parent = node.object(kTimeline);
        if (!parent)
            frame.throwError(razuvez::Toplevel::kTypeErrorClass, kNullReferenceError);
        parentTime = Slots(parent).number(kCachedTotalTime);
    }
    // With start 2, parent time 8 and a scale going from 1 to 2, the new start is 8 - 6 / 2 = 5.
    // Local time was 6 and still is, as (8 - 5) * 2. The old scale is needed here, so the new one
    // is stored afterwards.
    node.setNumber(kCachedStartTime,
                   parentTime - (parentTime - node.number(kCachedStartTime)) * node.number(kCachedTimeScale) / scale);
    node.setNumber(kCachedTimeScale, scale);
    TweenCore::setDirtyCache(self, false);
}

} // namespace vyr::game::tween
