#pragma once

#include <cstdint>

#include "player/text/fontengine/layout/LayoutBuffer.h"

namespace fontengine {

struct FontObject;
struct LookupSelection;

// Asked before a lookup acts on a match: the matched element indices and
// the positions, among the requested feature tags, of the features whose
// lookup it is. Non-zero lets the lookup act.
struct LookupFilter {
    int32_t (*filter)(LookupFilter* self, LayoutBuffer* buffer, const int32_t* matched, int32_t matchCount,
                      const int32_t* featurePositions, int32_t featureCount);
};

bool hasGsub(const FontObject* font);
bool hasGpos(const FontObject* font);
bool hasKernTable(const FontObject* font);
bool hasVerticalMetrics(const FontObject* font);
// Whether the table's ScriptList names the script ('DFLT' does not stand in).
bool hasScript(int32_t* error, FontObject* font, bool useGsub, uint32_t script);
// Non-zero when at least one lookup of the features would run.
int32_t hasFeatures(FontObject* font, int32_t* error, uint32_t table, uint32_t script, uint32_t language,
                    const uint32_t* features, int32_t count);
// Runs the features' lookups in lookup-list order over elements rangeStart to
// rangeEnd - 1 (backtrack and lookahead reach contextStart to contextEnd - 1)
// and returns the new range end. Errors go to the buffer's error word.
// keptSelection, when given, receives the selection the font's cache holds
// for these arguments (null when it holds none).
int32_t applyFeatures(FontObject* font, uint32_t table, uint32_t script, uint32_t language, const uint32_t* features,
                      int32_t count, LayoutBuffer* buffer, int32_t contextStart, int32_t contextEnd,
                      int32_t rangeStart, int32_t rangeEnd, LookupFilter* filter,
                      const LookupSelection** keptSelection = nullptr);
// As applyFeatures over the range as its own context, with a selection an
// earlier applyFeatures handed back for the same font, table and arguments.
int32_t applyKeptSelection(FontObject* font, uint32_t table, const LookupSelection* kept, LayoutBuffer* buffer,
                           int32_t rangeStart, int32_t rangeEnd, LookupFilter* filter);
// The number of carets of the ligature glyph (values written when capacity
// suffices), 0 when it has none, -1 after an error.
int32_t getLigatureCarets(int32_t* error, FontObject* font, uint32_t glyph, int32_t* values, int32_t capacity);

} // namespace fontengine
