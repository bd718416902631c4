#pragma once

// The older engine's four action lists (made with the player,
// CorePlayerTimelines.cpp) and the chain of running contexts with the
// argument and register stacks they take slots on. The lists are collector
// objects, found through the player's scan of itself.

#include "player/swf/ActionContext.h"

namespace coreplayer {

class ActionList;

struct PlayerActionLists {
    explicit PlayerActionLists(TVgc::GC* gc) : contexts(gc) {}

    ActionList* init = nullptr;
    ActionList* load = nullptr;
    ActionList* frame = nullptr;
    ActionList* early = nullptr;
    ActionContextChain contexts;
};

} // namespace coreplayer
