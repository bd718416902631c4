#pragma once

#include <cstdint>

namespace fontengine {

class LayoutBuffer;
struct JustifierRules;

// Once per buffer, while its elements are still characters: every character
// gets its half-width and spacing classes, every undetermined boundary its
// break status, and the range end a mandatory break.
void analyzeBreaks(LayoutBuffer* buffer, int32_t start, int32_t end, const JustifierRules* rules);

void assignHalfWidthClasses(LayoutBuffer* buffer, int32_t start, int32_t end, int32_t rotation,
                            const JustifierRules* rules);
void assignClassesToRuns(const JustifierRules* rules, LayoutBuffer* buffer, int32_t start, int32_t end);

} // namespace fontengine
