/*
 * Hands the value bridge objects and numbers of the older engine and calls the engine's native
 * methods for it. Objects given out as pointers, found or new, pass through one private step that
 * records them in a value stack and a set; numbers go onto the stack directly. The destructor
 * clears those slots, so such a pointer must not be used after the model is gone.
 */
#include "player/core/legacy/LegacyObjectModel.h"

#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptPlayer.h"

namespace coreplayer {

LegacyObjectModel::LegacyObjectModel(CorePlayer& player) : m_player(player), m_handedOut(player.gc()) {}

LegacyObjectModel::~LegacyObjectModel()
{
    for (int32_t i = 0; i < m_handedOut.used(); ++i)
        m_handedOut.at(i).clear();
}

CoreObject* LegacyObjectModel::objectOf(ScriptAtom value)
{
    return value.asObject() ? keep(value) : nullptr;
}

CoreObject* LegacyObjectModel::keep(ScriptAtom object)
{
    // An object handed out again is counted once: the table stays as long
    // as the number of distinct objects.
    if (!m_kept.insert(object.asObject()).second)
        return object.asObject();
    // The slot is pushed empty and then filled in place, so the reference that keeps the object is
    // the slot's own, the one the destructor clears.
    m_handedOut.push(ScriptAtom::undefined());
    m_handedOut.at(m_handedOut.used() - 1).setObject(object.asObject());
    return object.asObject();
}

CoreObject* LegacyObjectModel::newObject()
{
    return keep(ScriptAtom::newObject(m_player));
}

CoreObject* LegacyObjectModel::newScriptObjectHolder(razuvez::VmObject* object)
{
    const ScriptAtom holder = ScriptAtom::newObject(m_player);
    holder.asObject()->setVmObject(object);
    return keep(holder);
}

ScriptAtom LegacyObjectModel::newNumber(double value)
{
    // Each number takes a new slot, even for a value handed out before; the set covers objects
    // only.
    const ScriptAtom number = ScriptAtom::fromDouble(m_player, value);
    m_handedOut.push(number);
    return number;
}

ScriptAtom LegacyObjectModel::rootObjectHandle(SObject* node)
{
    const SCharacter* character = node ? node->character() : nullptr;
    ScriptPlayer* movie = character ? character->movie : nullptr;
    // A movie without a root movie counts as its own root.
    ScriptPlayer* root = movie && movie->rootMovie() ? movie->rootMovie() : movie;
    return root ? ScriptAtom::fromScriptThread(m_player, *root) : ScriptAtom::undefined();
}

ScriptAtom LegacyObjectModel::callNative(CoreObject* receiver, int32_t nativeClassId, uint32_t method,
                                         const ScriptAtom* arguments, int32_t count)
{
    ScriptAtom function = ScriptAtom::undefined();
    NativeClassIdTable::newNativeFunction(m_player, uint32_t(nativeClassId), method, false, function);
    ScriptObject* native = function.asObject();
    // Leaving before anything is pushed keeps the stack level.
    if (!native || !receiver)
        return ScriptAtom::undefined();
    ScriptValueStack& stack = m_player.actionLists().contexts.values();
    stack.push(function);
    // Arguments go on last first: for two, the stack gets the function, the second, then the
    // first, and three entries are released after the call.
    for (int32_t i = count - 1; i >= 0; --i)
        stack.push(arguments[i]);
    const ScriptAtom result = native->call(static_cast<ScriptObject*>(receiver)->toAtom(), arguments, count, false);
    stack.release(count + 1);
    m_player.debuggerSafePoint(CorePlayer::kSafePointAfterOlderEngineCall);
    return result;
}

} // namespace coreplayer
