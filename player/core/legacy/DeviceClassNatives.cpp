/*
 * Builds script texts and name arrays for native calls and puts numbered properties on a class
 * prototype.
 */
#include "player/core/legacy/DeviceClassNatives.h"

#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/swf/ScriptPlayer.h"

namespace coreplayer {

ScriptAtom DeviceClassNatives::text(NativeCallInfo* call, const std::string& value)
{
    // A call without a movie is treated as SWF 10.
    const int32_t version = call->movie ? call->movie->swfVersion() : 10;
    return ScriptAtom::fromUtf8(*call->player, value.c_str(), version);
}

void DeviceClassNatives::setNamesResult(NativeCallInfo* call, const std::vector<std::string>& names)
{
    const ScriptAtom array = ScriptAtom::newArray(*call->player);
    ScriptObject* list = array.asObject();
    // If no array could be made, the call's result stays untouched.
    if (!list)
        return;
    int32_t index = 0;
    for (const std::string& name : names)
        list->setAt(index++, text(call, name));
    call->result = array;
}

void DeviceClassNatives::registerProperties(ScriptObject& object, const char* const* names, int32_t count,
                                            NativeDispatcher dispatcher, uint32_t firstGetter, uint32_t writeId)
{
    ScriptObject* holder = object.getPrototype() ? object.getPrototype() : &object;
    CorePlayer& player = *object.player();
    // The first name stands for the whole set, so later objects sharing the prototype add nothing.
    if (count <= 0 || holder->findPropertyEntry(player.internAtom(names[0])))
        return;
    // Getter ids follow the order of the names: with firstGetter 10, the third name is read
    // through id 12. Reordering the names changes which id answers.
    for (int32_t i = 0; i < count; ++i)
        holder->addNativeProperty(player.internAtom(names[i]), dispatcher, firstGetter + uint32_t(i), writeId, 0);
}

} // namespace coreplayer
