#pragma once

#include <cstdint>

#include "player/text/fontengine/layout/LayoutBuffer.h"

namespace fontengine {

// Bidirectional levels per paragraph (skipped for text that cannot be
// right-to-left unless the buffer's level is 1), then cluster and word
// starts, scripts and automatic kerning of elements start to end - 1.
void analyzeText(LayoutBuffer* buffer, int32_t start, int32_t end);
// Elements from lineEnd on take the paragraph direction when a line is drawn.
void markTrailingElements(LayoutBuffer* buffer, int32_t start, int32_t lineEnd, int32_t end);

// The steps of analyzeText, for callers that need one of them.
int32_t findParagraphEnd(const LayoutBuffer* buffer, int32_t start, int32_t end);
bool isFreeOfRightToLeft(const LayoutBuffer* buffer, int32_t start, int32_t end);
int32_t markClusters(LayoutBuffer* buffer, int32_t start, int32_t end);
void markWords(LayoutBuffer* buffer, int32_t start, int32_t end);
void resolveScripts(LayoutBuffer* buffer, int32_t start, int32_t end);
void resolveAutoKerning(LayoutBuffer* buffer, int32_t start, int32_t end);

} // namespace fontengine
