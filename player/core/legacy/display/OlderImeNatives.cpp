/*
 * Answers method indexes up to 5 with a fixed value, whatever the arguments, and leaves the result
 * alone for higher ones.
 */
#include "player/core/legacy/display/OlderImeNatives.h"

#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/player/CorePlayer.h"

namespace coreplayer {

void OlderImeNatives::dispatch(NativeCallInfo* call)
{
    if (call->methodIndex == kConversionMode)
        call->result = ScriptAtom::fromUtf8(*call->player, kUnknownMode, call->player->currentSwfVersion());
    else if (call->methodIndex <= kLastMethod)
        call->result = ScriptAtom::fromBool(false);
}

} // namespace coreplayer
