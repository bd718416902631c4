#include "player/core/legacy/ScriptValueText.h"

#include <algorithm>
#include <cmath>

#include "player/core/player/CorePlayer.h"
#include "player/core/util/NumberText15.h"
#include "player/core/util/StringRep16.h"
#include "player/core/util/ZephylString16.h"

namespace coreplayer {

StringRep16* valueText(CorePlayer& player, ScriptAtom value)
{
    const ScriptAtom seen = value.seen();
    if (seen.isText())
        return seen.asText();
    const char* constant = nullptr;
    switch (seen.valueKind()) {
    case ScriptAtom::kIntegerKind:
    case ScriptAtom::kNumberKind: {
        char digits[kNumberText15Size];
        return ZephylString16::fromCString(player, formatNumber15(seen.toNumber(player), digits), 7).body();
    }
    case ScriptAtom::kUndefinedKind: constant = "undefined"; break;
    case ScriptAtom::kNullKind: constant = "null"; break;
    case ScriptAtom::kBooleanKind: constant = seen == ScriptAtom::fromBool(true) ? "true" : "false"; break;
    default: constant = "[object Object]"; break;
    }
    return ZephylString16::fromCString(player, constant, 7).body();
}

int32_t valueInteger(CorePlayer& player, ScriptAtom value)
{
    const double x = value.toNumber(player);
    if (!std::isfinite(x))
        return 0;
    return int32_t(std::clamp(std::trunc(x), -2147483648.0, 2147483647.0));
}

bool valueBoolean(CorePlayer& player, ScriptAtom value)
{
    const ScriptAtom seen = value.seen();
    switch (seen.valueKind()) {
    case ScriptAtom::kIntegerKind:
    case ScriptAtom::kNumberKind: {
        const double x = seen.toNumber(player);
        return x != 0 && !std::isnan(x);
    }
    case ScriptAtom::kBooleanKind: return seen == ScriptAtom::fromBool(true);
    case ScriptAtom::kUndefinedKind:
    case ScriptAtom::kNullKind: return false;
    case ScriptAtom::kStringKind:
    case ScriptAtom::kNameKind: {
        if (player.currentSwfVersion() >= 7)
            return !seen.asText()->isEmpty();
        const double x = seen.toNumber(player);
        return x != 0 && !std::isnan(x);
    }
    default: return true;
    }
}

} // namespace coreplayer
