#pragma once

#include <cstdint>

#include "player/text/fontengine/layout/LayoutBuffer.h"

namespace fontengine {

// The text engine's hinting resolution: 72 dots per inch in 21.11.
constexpr int32_t kHintedAdvanceResolution = 0x24000;

// Characters become positioned glyphs: script runs through their shapers,
// clusters mapped with fallback fonts, font runs through the positioners,
// cursive chains settled and metrics scaled to layout units. Returns the new end.
int32_t placeGlyphs(LayoutBuffer* buffer, int32_t start, int32_t end, FallbackFontRegistry* registry,
                    int32_t hintingResolution);

// The cluster's element count after mapping to the font's glyphs, 0 when
// the font cannot show it.
int32_t mapCluster(LayoutBuffer* buffer, int32_t first, int32_t end, FontObject* font);
int32_t mapClusterWithFallback(LayoutBuffer* buffer, int32_t first, int32_t end, FallbackFontRegistry* registry);

// The width of a space-like character the font lacks, in layout units; -1
// for characters that are no such space.
int32_t synthesizedSpaceWidth(uint32_t code, FontObject* font, int32_t fontSize);

int32_t groupAdvance(const LayoutBuffer* buffer, int32_t start, int32_t end);
int32_t resolveAutoRotation(LayoutBuffer* buffer, int32_t start, int32_t end, int32_t uprightRotation,
                            int32_t otherRotation);
void remapSymbolCharacters(LayoutBuffer* buffer, int32_t start, int32_t end);

// Sets each element's vertical baseline offset from the line's offsets of
// the baselines (positionCount of them; a group passes its eight box values
// to its elements).
void alignBaselines(LayoutBuffer* buffer, int32_t start, int32_t end, const int32_t* positions,
                    int32_t positionCount);

} // namespace fontengine
