#include "player/core/legacy/globals/LegacyExternalCallback.h"

#include <optional>
#include <utility>

#include "player/core/legacy/LegacyCalls.h"
#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/MovieContextScope.h"
#include "player/swf/ScriptValueStack.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

LegacyExternalCallback::LegacyExternalCallback(CorePlayer* player, std::string name, SecurityContext* context,
                                               ScriptObject* function, ScriptPlayer* movie)
    : ExternalCallback(player, std::move(name), context), m_movie(movie)
{
    m_function.assign(ScriptAtom::fromObject(function));
}

// An object whose count reaches zero goes to the collector's zero-count table.
LegacyExternalCallback::~LegacyExternalCallback()
{
    m_function.clear();
}

std::optional<std::string> LegacyExternalCallback::invoke(std::string_view request, razuvez::ArrayObject*)
{
    CorePlayer& player = *this->player();
    ScriptValueStack& stack = player.actionLists().contexts.values();
    const int32_t before = stack.used();
    stack.push(ScriptAtom::fromUtf8(player, std::string(request).c_str(), player.currentSwfVersion()));
    {
        // The function runs as code of the movie that registered it.
        std::optional<MovieContextScope> context;
        if (m_movie)
            context.emplace(&player, m_movie);
        LegacyCalls::callFunction(player, nullptr, ScriptAtom::undefined(), 1, false, m_function.asObject());
        player.debuggerSafePoint(CorePlayer::kSafePointAfterOlderEngineCall);
    }
    // An aborting player answers nothing; whatever the call left, the
    // request included when it never ran, goes.
    const bool answered = !player.life().aborting && stack.used() > before;
    const ScriptAtom result = answered ? stack.pop() : ScriptAtom::undefined();
    if (stack.used() > before)
        stack.release(stack.used() - before);
    if (!answered)
        return std::nullopt;
    char* text = LegacyConversions::valueToCString(player, result);
    std::string answer = text ? text : "";
    TVgc::systemFree(text);
    return answer;
}

} // namespace coreplayer
