/*
 * Moves a call's target and arguments off the player's value stack into slots of its own, and
 * later pushes the arguments back and makes the call through LegacyCalls::callFunction.
 */
#include "player/core/legacy/LegacyDeferredCall.h"

#include "player/core/legacy/LegacyCalls.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/swf/ScriptValueStack.h"

namespace coreplayer {

LegacyDeferredCall::LegacyDeferredCall(CorePlayer& player, ScriptObject* thisObject, ScriptAtom name, int32_t count,
                                       bool construct, ScriptObject* function)
    : DeferredAction(kCall), TVgc::GCRoot(player.gc(), nullptr, 0), m_player(player), m_construct(construct)
{
    ScriptValueStack& stack = player.actionLists().contexts.values();
    m_values.assign(kFirstArgument + size_t(count), ScriptAtom::undefined());
    m_values[kThis].setObject(thisObject);
    m_values[kFunction].setObject(function);
    m_values[kName].assign(name);
    for (int32_t i = 0; i < count; ++i)
        m_values[kFirstArgument + size_t(i)].assign(stack.fromTop(i));
    // The root starts without a range and covers the slots from here on. The vector must not be
    // resized afterwards, since that could move the storage the collector was given.
    setRange(m_values.data(), m_values.size() * sizeof(ScriptAtom));
    stack.release(count);
}

LegacyDeferredCall::~LegacyDeferredCall()
{
    // The root goes first, so the collector no longer looks at the slots while they are cleared
    // and freed.
    destroy();
    for (ScriptAtom& value : m_values)
        value.clear();
}

// The arguments go back on the stack as the caller had pushed them, the
// first on top.
void LegacyDeferredCall::run()
{
    ScriptValueStack& stack = m_player.actionLists().contexts.values();
    const int32_t below = stack.used();
    const int32_t count = int32_t(m_values.size() - kFirstArgument);
    for (int32_t i = count - 1; i >= 0; --i)
        stack.push(m_values[kFirstArgument + size_t(i)]);
    LegacyCalls::callFunction(m_player, m_values[kThis].toObject(true), m_values[kName], count, m_construct,
                              m_values[kFunction].toObject(true));
    // This drops one value normally and none after an abort.
    stack.release(stack.used() - below);
}

} // namespace coreplayer
