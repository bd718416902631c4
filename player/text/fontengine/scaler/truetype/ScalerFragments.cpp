/*
 * Passes table reads to the client's callbacks after checking the range against the lengths
 * recorded in the key. A fragment obtained here goes back through releaseScalerFragment.
 */
#include "player/text/fontengine/scaler/truetype/ScalerFragments.h"

#include "player/text/fontengine/font/FontEngineError.h"

namespace fontengine {

const uint8_t* fetchScalerFragment(int32_t* error, const ScalerKey* key, ScalerTable table, uint32_t offset,
                                   uint32_t length, bool required)
{
    const uint32_t tableLength = key->tableLength[table];
    if (tableLength == 0) {
        if (required)
            latchError(error, kScalerTableTooShort);
        return nullptr;
    }
    // Subtracting avoids overflow in offset + length: with 100 bytes, offset 90 and length 20
    // fail, as 20 exceeds 10. This is an error even for optional data.
    if (offset > tableLength || length > tableLength - offset) {
        latchError(error, kScalerTableTooShort);
        return nullptr;
    }
    const void* fragment = key->getFragment(key->tableTag[table], offset, length, key->clientValue);
    if (!fragment && required)
        latchError(error, kScalerNullFragment);
    return static_cast<const uint8_t*>(fragment);
}

void releaseScalerFragment(const ScalerKey* key, const uint8_t* fragment)
{
    // Null is accepted, so a failed fetch needs no test before release.
    if (fragment)
        key->releaseFragment(fragment, key->clientValue);
}

} // namespace fontengine
