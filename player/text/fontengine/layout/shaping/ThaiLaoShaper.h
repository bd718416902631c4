#pragma once

#include <cstdint>

#include "player/text/fontengine/layout/LayoutBuffer.h"

namespace fontengine {

enum ThaiClass : uint32_t {
    kThaiOther = 0,
    kThaiConsonant = 1,
    kThaiTallConsonant = 2,
    kThaiDescenderConsonant = 3,
    kThaiCutConsonant = 4,
    kThaiAboveVowel = 5,
    kThaiBelowVowel = 6,
    kThaiToneMark = 7,
};

// Presentation forms from the private use area, for fonts without 'GSUB'.
enum ThaiPresentation : int32_t {
    kThaiLoweredOrCut = 0,
    kThaiShiftedLeft = 1,
    kThaiShiftedLeftLowered = 2,
};

// The shaping category of a character: the low byte of U+0E01 to U+0E4F, else 0.
uint32_t thaiShapingCategory(uint32_t code);
uint32_t thaiClass(uint32_t category);
// The form's code point for the category's character, or the character itself.
uint32_t thaiPresentationForm(uint32_t category, ThaiPresentation table);

int32_t shapeThaiLao(LayoutBuffer* buffer, int32_t start, int32_t end);
int32_t positionThaiLao(LayoutBuffer* buffer, int32_t start, int32_t end, int32_t hintingResolution);

} // namespace fontengine
