#pragma once

// A node of the tween library's time model: its timing fields, play
// controls and accessors, and the base operations that its subclasses call.

#include "game/tween/TweenSlots.h"
#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace vyr::game::tween {

// The value of a key of a property bag (undefined when absent).
razuvez::Atom key(razuvez::CompiledFrame& frame, razuvez::Atom vars, const char* name);
bool truthyKey(razuvez::CompiledFrame& frame, razuvez::Atom vars, const char* name);
// Calls the function held in the key with no receiver and the elements of
// the Array in the params key as its arguments.
void callKey(razuvez::CompiledFrame& frame, razuvez::Atom vars, const char* function, const char* params);

void setKey(razuvez::CompiledFrame& frame, razuvez::Atom object, const char* name, razuvez::Atom value);
// The keys of an object in its enumeration order, none for a non-object,
// walked in place: a script error raised by the loop's body leaves through
// it without destructors, so the walk holds no memory of its own.
class KeyWalk {
public:
    explicit KeyWalk(razuvez::VmObject* bag) : m_bag(bag) {}

    struct Position {
        razuvez::VmObject* bag;
        int32_t index;
        razuvez::Atom operator*() const { return bag->nameAtIndex(index); }
        Position& operator++()
        {
            index = bag->nextIndex(index);
            return *this;
        }
        bool operator!=(const Position&) const { return index > 0; }
    };
    Position begin() const { return {m_bag, m_bag ? m_bag->nextIndex(0) : 0}; }
    Position end() const { return {m_bag, 0}; }

private:
    razuvez::VmObject* m_bag;
};

KeyWalk keysOf(razuvez::Atom object);

bool isTweenCore(razuvez::CompiledFrame& frame, razuvez::Atom value);

// BasicTween's class object, whose statics hold the library's global state.
razuvez::VmObject* basicTweenClass(razuvez::CompiledFrame& frame);

// The overwrite mode a tween class starts with: the manager's own when it is
// already on, else the mode it answers on being turned on in AUTO.
int32_t startingOverwriteMode(razuvez::CompiledFrame& frame);

class TweenCore {
public:
    // The base operations, which overrides extend.
    static bool setEnabled(razuvez::CompiledFrame& frame, razuvez::VmObject* self, bool enabled, bool ignoreTimeline);
    static void complete(razuvez::CompiledFrame& frame, razuvez::VmObject* self, bool skipRender, bool suppressEvents);
    static void setTotalTime(razuvez::CompiledFrame& frame, razuvez::VmObject* self, double time, bool suppressEvents);
    static void setDirtyCache(razuvez::VmObject* self, bool includeSelf);
    static void setPaused(razuvez::CompiledFrame& frame, razuvez::VmObject* self, bool paused);
    // The node's total duration through its getter, which subclasses may
    // recompute, when its cache is dirty.
    static double currentTotalDuration(razuvez::VmObject* self);
};

} // namespace vyr::game::tween
