/*
 * Changes the cursor with one player call that also returns the state before it, so no separate
 * read is needed; other indices leave cursor and result alone.
 */
#include "player/core/legacy/globals/MouseNatives.h"

#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/player/CorePlayer.h"

namespace coreplayer {

void MouseNatives::dispatch(NativeCallInfo* call)
{
    if (call->methodIndex != kShow && call->methodIndex != kHide)
        return;
    const bool wasVisible = call->player->setMouseVisible(call->methodIndex == kShow);
    call->result = ScriptAtom::fromInt(wasVisible ? 1 : 0);
}

} // namespace coreplayer
