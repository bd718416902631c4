#pragma once

#include <cstdint>

#include "player/text/fontengine/scaler/cff/CffStream.h"
#include "player/text/fontengine/scaler/cff/OperandStack.h"

namespace fontengine {

// Reads the nibbles of a DICT real number (after its operator byte 30) up to
// the end nibble, without going past `end`, and pushes the value in the
// narrowest form that holds it: an integer when 16.16 cannot, 2.30 when it
// is small and finer than 16.16, else 16.16.
void readCffRealNumber(CffStream& stream, uint64_t end, OperandStack& stack);

constexpr int32_t kMalformedReal = 0x02DF2D07;

} // namespace fontengine
