/*
 * Sets and clears flag bits on the properties of a script object. dispatch reads the two masks,
 * then either looks up the listed names or, when the names are null, walks the records the
 * iterator yields. Both ways end in changeFlags.
 */
#include "player/core/legacy/globals/PropertyFlagSetter.h"

#include <string>

#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptValueText.h"
#include "player/core/legacy/ScriptVariableIterator.h"
#include "player/core/player/CorePlayer.h"

namespace coreplayer {

namespace {

// Keeps the low 16 bits of a mask, so -1 from script becomes 0xffff.
constexpr uint32_t kFlagBits = 0xffff;

void changeFlags(ScriptObject& object, ScriptVariable* record, uint32_t set, uint32_t clear)
{
    // Clearing comes first, so a bit in both masks ends up set: set 1 with clear 3 leaves bit 0 on
    // and bit 1 off.
    record->clearFlags(clear);
    record->setFlags(object, set);
}

void changeNamed(CorePlayer& player, ScriptObject& object, ScriptAtom names, uint32_t set, uint32_t clear)
{
    // Empty names and names the object doesn't have are passed over, and the rest of the list
    // still applies.
    for (const std::string& name : valueNameList(player, names))
        if (ScriptVariable* record = name.empty() ? nullptr : object.getVariableByName(name.c_str()))
            changeFlags(object, record, set, clear);
}

} // namespace

void PropertyFlagSetter::dispatch(NativeCallInfo* call)
{
    CorePlayer& player = *call->player;
    if (call->argc < 3)
        return;
    ScriptObject* object = call->args[0].toObject();
    if (!object)
        return;
    const uint32_t set = uint32_t(LegacyConversions::valueToInteger(player, call->args[2])) & kFlagBits;
    // For other kinds of object the fourth argument is ignored and not even converted, so bits can
    // only be set.
    const bool clears = call->argc > 3 && object->kind() == ScriptObject::kObjectKind;
    const uint32_t clear = clears ? uint32_t(LegacyConversions::valueToInteger(player, call->args[3])) & kFlagBits : 0;
    // Tested after masking, so a set value of 65536 with no clear mask also arrives here as 0.
    if (!set && !clear) {
        object->setLength(0, true);
        return;
    }
    if (call->args[1].seen() != ScriptAtom::null()) {
        changeNamed(player, *object, call->args[1], set, clear);
        return;
    }
    ScriptVariableIterator walk;
    walk.init(object, false);
    while (ScriptVariable* record = walk.next())
        changeFlags(*object, record, set, clear);
}

} // namespace coreplayer
