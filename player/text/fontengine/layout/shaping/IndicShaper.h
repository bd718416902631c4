#pragma once

#include <cstdint>

#include "player/text/fontengine/layout/LayoutBuffer.h"

namespace fontengine {

// The Indic category byte of a code point: type in bits 0-2, two-part
// vowel in bit 3, position or reph bits in 4-5, form after a virama in 6-7.
uint32_t indicCategory(uint32_t code);
// Splits a two-part vowel sign in place; returns the elements added.
int32_t decomposeSplitVowel(LayoutBuffer* buffer, int32_t index, uint32_t code);

int32_t shapeIndic(LayoutBuffer* buffer, int32_t start, int32_t end);
int32_t positionIndic(LayoutBuffer* buffer, int32_t start, int32_t end, int32_t hintingResolution);
int32_t shapeKhmer(LayoutBuffer* buffer, int32_t start, int32_t end);
int32_t positionKhmer(LayoutBuffer* buffer, int32_t start, int32_t end, int32_t hintingResolution);

// Puts every syllable of the run into visual order by the shaping
// categories that shapeIndic wrote.
void reorderSyllables(LayoutBuffer* buffer, int32_t start, int32_t end);

} // namespace fontengine
