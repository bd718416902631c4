#pragma once

#include <cstdint>

#include "player/text/fontengine/layout/LayoutBuffer.h"

namespace fontengine {

// The order class of a Tibetan mark in its cluster; 0 for everything else.
uint32_t tibetanMarkClass(uint32_t code);

int32_t shapeTibetan(LayoutBuffer* buffer, int32_t start, int32_t end);
int32_t positionTibetan(LayoutBuffer* buffer, int32_t start, int32_t end, int32_t hintingResolution);

} // namespace fontengine
