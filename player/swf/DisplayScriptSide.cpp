#include "player/swf/DisplayScriptSide.h"

#include "player/core/util/RegisteredOnce.h"

namespace coreplayer {

namespace {

constinit RegisteredOnce<DisplayScriptSideFactory> registeredFactory{"display script side registered twice"};

} // namespace

void registerDisplayScriptSideFactory(DisplayScriptSideFactory factory)
{
    registeredFactory.set(factory);
}

std::unique_ptr<DisplayScriptSide> makeDisplayScriptSide(CorePlayer* player)
{
    return registeredFactory.get() ? registeredFactory.get()(player) : nullptr;
}

} // namespace coreplayer
