#pragma once

#include <cstdint>

#include "player/text/fontengine/layout/LayoutBuffer.h"

namespace fontengine {

// Arabic joining forms, kept in an element's shaping category.
enum JoiningForm : uint32_t {
    kFormIsolated = 0,
    kFormInitial = 1,
    kFormMedial = 2,
    kFormFinal = 3,
    kFormTransparent = 4,
};

int32_t shapeDefault(LayoutBuffer* buffer, int32_t start, int32_t end);
int32_t positionDefault(LayoutBuffer* buffer, int32_t start, int32_t end, int32_t hintingResolution);
int32_t shapeArabic(LayoutBuffer* buffer, int32_t start, int32_t end);
int32_t positionArabic(LayoutBuffer* buffer, int32_t start, int32_t end, int32_t hintingResolution);
int32_t shapeHebrew(LayoutBuffer* buffer, int32_t start, int32_t end);
int32_t positionHebrew(LayoutBuffer* buffer, int32_t start, int32_t end, int32_t hintingResolution);

// Writes the joining form of every element of the run.
void assignJoiningForms(LayoutBuffer* buffer, int32_t start, int32_t end);
bool everyMatchHasForm(const LayoutBuffer* buffer, const int32_t* matched, int32_t count, uint32_t form);

// The OpenType script tag of the run's first element.
uint32_t runScriptTag(const LayoutBuffer* buffer, int32_t start);

} // namespace fontengine
