#pragma once

#include <cstdint>

#include "player/text/fontengine/font/unicode/CodePointMemo.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"

namespace fontengine {

// Typographic case modes of the text engine's settings.
enum TypographicCaseMode : int32_t {
    kCaseUnchanged = 0,
    kCaseUpper = 1,
    kCaseLower = 2,
    kCaseUpperWithSmallCapitals = 3,
};

// Line and paragraph separators, tab and the other characters that end a
// cluster's visible text.
bool isSeparatorCharacter(uint32_t code);
// Controls below U+0020 and default-ignorable code points (variation
// selectors are not among them).
bool isInvisibleControl(uint32_t code);

int32_t applyTypographicCase(LayoutBuffer* buffer, int32_t start, int32_t end, int32_t mode);
void markNonspacingMarks(LayoutBuffer* buffer, int32_t start, int32_t end);
// -1 when the control merged into the element before it, 0 when it became a space.
int32_t absorbControlCharacter(LayoutBuffer* buffer, int32_t i);
// Separators to spaces, controls absorbed (a ZWJ or ZWNJ sets the ligature
// level of the boundary after it), mirrored forms at odd levels; returns the
// new end.
int32_t prepareCharacters(LayoutBuffer* buffer, int32_t start, int32_t end, uint32_t joinerLevel,
                          uint32_t nonJoinerLevel);

uint32_t shapingCategory(const LayoutElement& element);
void setShapingCategory(LayoutElement& element, uint32_t category);
void setLigatureLevel(LayoutBuffer* buffer, int32_t boundary, uint32_t level);

} // namespace fontengine
