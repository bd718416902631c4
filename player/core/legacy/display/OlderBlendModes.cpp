/*
 * Turns a script value into a blend mode code by testing emptiness first, then number, then text.
 */
#include "player/core/legacy/display/OlderBlendModes.h"

#include <cmath>

#include "player/core/legacy/LegacyConversions.h"
#include "player/display/SObject.h"

namespace coreplayer {

int32_t OlderBlendModes::codeOf(CorePlayer& player, ScriptAtom value)
{
    const ScriptAtom seen = value.seen();
    if (seen.isEmpty())
        return kNormal;
    if (seen.isNumeric()) {
        const double x = seen.toNumber(player);
        // NaN and infinities become 0, which the range test below rejects; 1.9 gives 1 and 0.9
        // gives -1.
        const double code = std::isfinite(x) ? std::trunc(x) : 0;
        return code >= 1 && code < SObject::kBlendModeCount ? int32_t(code) : -1;
    }
    if (seen.isText())
        return SObject::blendModeCodeOf(LegacyConversions::utf8Text(seen).c_str());
    return -1;
}

} // namespace coreplayer
