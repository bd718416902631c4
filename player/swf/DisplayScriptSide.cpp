#include "player/swf/DisplayScriptSide.h"

#include "vm/gc/GCHeap.h"

namespace coreplayer {

namespace {

// Set from a module initialiser before any script runs; read only after.
DisplayScriptSideFactory registeredFactory = nullptr;

} // namespace

void registerDisplayScriptSideFactory(DisplayScriptSideFactory factory)
{
    if (registeredFactory)
        TVgc::GCHeap::failInconsistentState("display script side registered twice");
    registeredFactory = factory;
}

std::unique_ptr<DisplayScriptSide> makeDisplayScriptSide(CorePlayer* player)
{
    return registeredFactory ? registeredFactory(player) : nullptr;
}

} // namespace coreplayer
