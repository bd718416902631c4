/*
 * Copies the receiver's text into a local string, changes the letters there unit by unit, and
 * returns the result as a new string, so the receiver's own text is never written to.
 */
#include "player/core/legacy/globals/StringCaseNatives.h"

#include <string>

#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptValueText.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/util/StringRep16.h"

namespace coreplayer {

void StringCaseNatives::dispatch(NativeCallInfo* call)
{
    CorePlayer& player = *call->player;
    StringRep16* text = valueText(player, call->thisValue);
    std::u16string units(text->chars(), text->length());
    const bool upper = call->methodIndex == kToUpperCase;
    for (char16_t& unit : units) {
        // The two cases lie 32 apart: 'a' (97) becomes 'A' (65).
        if (upper && unit >= u'a' && unit <= u'z')
            unit = char16_t(unit - 32);
        else if (!upper && unit >= u'A' && unit <= u'Z')
            unit = char16_t(unit + 32);
    }
    call->result = ScriptAtom::fromString(
        StringRep16::create(player.gc(), units.data(), uint32_t(units.size()), player.currentSwfVersion() < 6));
}

} // namespace coreplayer
