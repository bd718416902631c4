#include "player/core/legacy/LegacyCallbacks.h"

#include "player/core/legacy/LegacyCalls.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/net/ActiveMovieScope.h"
#include "player/core/player/CorePlayer.h"
#include "player/swf/ScriptValueStack.h"

namespace coreplayer {

void LegacyCallbacks::callByName(CorePlayer& player, ScriptObject& object, const char* name,
                                 std::initializer_list<ScriptAtom> arguments)
{
    if (player.stopping())
        return;
    ScriptAtom self = ScriptAtom::undefined();
    self.setObject(&object);
    {
        ActiveMovieScope scope(player, object.securityContext());
        ScriptValueStack& stack = player.actionLists().contexts.values();
        for (const ScriptAtom* last = arguments.end(); last != arguments.begin();)
            stack.push(*--last);
        LegacyCalls::callMethodByName(player, &object, name, int32_t(arguments.size()));
        stack.pop();
        player.debuggerSafePoint(CorePlayer::kSafePointAfterOlderEngineCall);
    }
    self.clear();
}

} // namespace coreplayer
