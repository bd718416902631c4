#pragma once

// A clip loader's listener as a load carries it: the object that hears the
// load's events and what it heard so far.

#include "player/core/player/ScriptAtom.h"

namespace coreplayer {

struct LoadListener {
    // Undefined once the object was collected.
    ScriptAtom object = ScriptAtom::undefined();
    bool started = false;
    bool completed = false;
};

} // namespace coreplayer
