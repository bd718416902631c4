#pragma once

// Instruction sequences of common fonts that misbehave in the oversampled
// mode (and one in every mode) and are recognised by their bytes, so that
// their effect can be neutralised.

#include <cstdint>

#include "player/text/fontengine/scaler/truetype/LocalGraphicsState.h"

namespace fontengine {

enum class RecognisedIf { kNone, kConditionFalse, kSkipBlock };
enum class RecognisedShift { kNone, kNoShift, kNoXShiftAndSmallY };

// pcAfterOpcode: the position after the instruction's own opcode.
RecognisedIf recognisedIfSequence(const LocalGraphicsState& gs, const uint8_t* pcAfterOpcode);
bool storageReadNeutralised(const LocalGraphicsState& gs, int32_t location);
bool cvtWriteNeutralised(const LocalGraphicsState& gs, const uint8_t* pcAfterOpcode, int32_t index);
RecognisedShift recognisedPixelShift(const LocalGraphicsState& gs);
bool mirpCutInSkipped(const LocalGraphicsState& gs);
bool mirpHeldInPlace(const LocalGraphicsState& gs, const uint8_t* pcAfterOpcode, uint8_t opcode);

} // namespace fontengine
