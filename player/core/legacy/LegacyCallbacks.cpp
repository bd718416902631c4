/*
 * Runs a named function on an object and takes its answer off the value stack. The name is looked
 * up once here, only to report whether a function was there, and again by LegacyCalls for the call
 * itself, so a getter behind the name can run twice.
 */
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
    callWithArguments(player, object, name, arguments.begin(), arguments.size(), nullptr);
}

bool LegacyCallbacks::callWithArguments(CorePlayer& player, ScriptObject& object, const char* name,
                                        const ScriptAtom* arguments, size_t count, ScriptAtom* result)
{
    // A stopping player leaves result untouched.
    if (player.stopping())
        return false;
    ScriptAtom self = ScriptAtom::undefined();
    self.setObject(&object);
    bool ran = false;
    {
        ActiveMovieScope scope(player, object.securityContext());
        ScriptAtom method = ScriptAtom::undefined();
        ran = LegacyCalls::getVariable(player, &object, player.internAtom(name), method, LegacyCalls::kUseResolve) &&
              method.asObject() && method.asObject()->isFunction();
        ScriptValueStack& stack = player.actionLists().contexts.values();
        // Pushed from last to first: for two arguments the second goes down first and the first
        // ends on top, where the callee expects it.
        for (const ScriptAtom* last = arguments + count; last != arguments;)
            stack.push(*--last);
        // The call is made even when the lookup found no function; it then replaces the arguments
        // with undefined, which the pop below takes off.
        LegacyCalls::callMethodByName(player, &object, name, int32_t(count));
        const ScriptAtom answer = stack.pop();
        if (result)
            *result = answer;
        player.debuggerSafePoint(CorePlayer::kSafePointAfterOlderEngineCall);
    }
    self.clear();
    return ran;
}

} // namespace coreplayer
