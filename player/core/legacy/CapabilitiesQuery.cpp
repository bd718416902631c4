#include "player/core/legacy/CapabilitiesQuery.h"

#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerCapabilities.h"

namespace coreplayer {

namespace {

ScriptAtom textAtom(CorePlayer& player, const std::string& text)
{
    return ScriptAtom::fromUtf8(player, text.c_str(), player.currentSwfVersion());
}

void writeValue(CorePlayer& player, ScriptObject* object, const std::string& name,
                const PlayerCapabilities::Value& value)
{
    using Kind = PlayerCapabilities::Value::Kind;
    const ScriptAtom key = player.internAtom(name.c_str());
    switch (value.kind) {
    case Kind::Text:
        object->setVariable(key, textAtom(player, value.text), 0);
        break;
    case Kind::Number:
        object->setVariable(key, ScriptAtom::fromDouble(player, value.number), 0);
        break;
    case Kind::Boolean:
        object->setVariable(key, ScriptAtom::fromBool(value.flag), 0);
        break;
    case Kind::Texts: {
        const ScriptAtom array = ScriptAtom::newArray(player);
        ScriptObject* elements = array.asObject();
        object->setVariable(key, array, 0);
        for (const std::string& text : value.texts)
            elements->push(textAtom(player, text), 0);
        break;
    }
    }
}

} // namespace

void CapabilitiesQuery::writeValues(CorePlayer& player, ScriptObject* object, const PlayerCapabilities& values)
{
    for (const auto& [name, value] : values.entries())
        writeValue(player, object, name, value);
}

void CapabilitiesQuery::dispatch(NativeCallInfo* call)
{
    CorePlayer& player = *call->player;
    if (call->methodIndex == kNumber) {
        call->result = ScriptAtom::fromDouble(player, player.globals()->capabilitiesQueryNumber);
        return;
    }
    ScriptObject* self = call->thisValue.asObject();
    if (call->methodIndex != kFill || !self)
        return;
    self->setVariable(player.internAtom("serverString"), textAtom(player, player.serverString()), 0);
    writeValues(player, self, PlayerCapabilities::of(player));
}

} // namespace coreplayer
