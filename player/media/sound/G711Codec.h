#pragma once

// The two sample laws of telephone speech, one 16-bit sample to one byte.

#include <cstdint>

namespace coreplayer {

uint8_t linearToALaw(int32_t sample);
int32_t aLawToLinear(uint8_t code);
uint8_t linearToMuLaw(int32_t sample);
int32_t muLawToLinear(uint8_t code);

} // namespace coreplayer
