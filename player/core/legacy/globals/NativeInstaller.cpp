/*
 * Fills a script object with native functions taken from a list of names. For each entry dispatch
 * turns the version prefix into visibility flags, interns the rest of the name and binds it to the
 * next index of the class. Since indices follow position in the list, the order of the names has
 * to match the numbering of the class's methods.
 */
#include "player/core/legacy/globals/NativeInstaller.h"

#include <string>

#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptValueText.h"
#include "player/core/player/CorePlayer.h"

namespace coreplayer {

namespace {

ScriptAtom nativeFunction(CorePlayer& player, uint32_t classId, uint32_t index)
{
    ScriptAtom function = ScriptAtom::undefined();
    NativeClassIdTable::newNativeFunction(player, classId, index, false, function);
    return function;
}

} // namespace

// Moves the caller's pointer past the prefix, so it must run before the name is interned. "10x"
// leaves "x" and "6x" leaves "x" with different flags; a name without a prefix stays whole and
// gets 0.
uint32_t NativeInstaller::takeVersionPrefix(const char*& name)
{
    switch (name[0]) {
    case '6':
        ++name;
        return ScriptVariable::kVisibleFrom6;
    case '7':
        ++name;
        return ScriptVariable::kVisibleFrom7;
    case '8':
        ++name;
        return ScriptVariable::kVisibleFrom8;
    case '9':
        ++name;
        return ScriptVariable::kVisibleFrom9;
    case '1':
        if (name[1] == '0') {
            name += 2;
            return ScriptVariable::kVisibleFrom10;
        }
        ++name;
        return 0;
    default:
        return 0;
    }
}

void NativeInstaller::dispatch(NativeCallInfo* call)
{
    CorePlayer& player = *call->player;
    if (call->argc < 3 || call->args[2].seen().isEmpty())
        return;
    ScriptObject* object = call->args[0].toObject();
    if (!object)
        return;
    const uint32_t classId = NativeClassIdTable::toUint32(player, call->args[1]);
    uint32_t index = call->argc > 3 ? NativeClassIdTable::toUint32(player, call->args[3]) : 0;
    const bool accessors = call->methodIndex == kAccessors;
    for (const std::string& entry : valueNameList(player, call->args[2])) {
        // Tested again before each name, so installing stops as soon as the object has been
        // finalized.
        if (object->isFinalized())
            return;
        // Points into entry, so it is good only for this pass of the loop.
        const char* name = entry.c_str();
        const uint32_t flags = takeVersionPrefix(name);
        const ScriptAtom atom = player.internAtom(name);
        if (accessors) {
            object->addProperty(atom, nativeFunction(player, classId, index), nativeFunction(player, classId, index + 1),
                                flags);
            // With a first index of 10, two accessor names use 10 and 11, then 12 and 13; as plain
            // functions they would use 10 and 11.
            index += 2;
        } else {
            object->setVariable(atom, nativeFunction(player, classId, index), flags);
            index += 1;
        }
    }
}

} // namespace coreplayer
