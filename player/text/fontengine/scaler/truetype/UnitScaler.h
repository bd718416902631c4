#pragma once

#include <cstdint>

#include "player/text/fontengine/scaler/truetype/GlobalGraphicsState.h"

namespace fontengine {

enum UnitScalerKind : int32_t { kShiftScaler = 0, kDivideScaler = 1, kGeneralScaler = 2 };

// A scaler from font units to 26.6 pixels for a scale of s pixels per em
// (16.16) in a font of u units per em: s and u are first reduced by their
// common powers of two, so that most sizes need only a multiply and a
// shift or a divide.
UnitScaler makeUnitScaler(int32_t scale, int32_t unitsPerEm);

int32_t scaleUnits(const UnitScaler& scaler, int32_t value);

} // namespace fontengine
