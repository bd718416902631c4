#include "player/core/legacy/ScriptValueText.h"

#include "player/core/legacy/LegacyConversions.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/util/StringRep16.h"
#include "player/core/util/ZephylString16.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

StringRep16* valueText(CorePlayer& player, ScriptAtom value)
{
    const ScriptAtom seen = value.seen();
    if (seen.isText())
        return seen.asText();
    char* text = LegacyConversions::valueToCString(player, seen);
    StringRep16* body = ZephylString16::fromCString(player, text, 7).body();
    TVgc::systemFree(text);
    return body;
}

int32_t valueInteger(CorePlayer& player, ScriptAtom value)
{
    return LegacyConversions::valueToInteger(player, value);
}

bool valueBoolean(CorePlayer& player, ScriptAtom value)
{
    return LegacyConversions::valueToBoolean(player, value);
}

std::vector<std::string> valueNameList(CorePlayer& player, ScriptAtom value)
{
    char* text = LegacyConversions::valueToCString(player, value);
    const std::string list = text ? text : "";
    TVgc::systemFree(text);
    std::vector<std::string> names;
    size_t start = 0;
    for (size_t comma = list.find(','); comma != std::string::npos; comma = list.find(',', start)) {
        names.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    names.push_back(list.substr(start));
    return names;
}

} // namespace coreplayer
