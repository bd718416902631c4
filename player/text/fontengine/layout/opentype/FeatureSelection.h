#pragma once

#include <climits>
#include <cstdint>

#include "player/text/fontengine/layout/LayoutBufferEditing.h"
#include "player/text/fontengine/layout/opentype/LookupEngine.h"

namespace fontengine {

// Whether a feature may act on a match; none means it always may.
using FeaturePredicate = bool (*)(const LayoutBuffer* buffer, const int32_t* matched, int32_t count,
                                  uint32_t argument);

struct FeatureCondition {
    FeaturePredicate predicate;
    uint8_t argument;
    // The attribute (a summary selector) whose value must occur in the run; 0 for none.
    uint8_t presenceSelector;
    uint8_t presenceValue;
};

constexpr int32_t kDefaultSubstitutionFeatures = 36;
constexpr int32_t kMaxSubstitutionFeatures = 43;
constexpr int32_t kDefaultPositioningFeatures = 6;
constexpr int32_t kMaxPositioningFeatures = 9;

// What a script shaper adds after the default features.
using FeatureExtras = void (*)(const FeatureSettingSummary* summary, uint32_t* tags, int32_t tagCapacityBytes,
                               FeatureCondition* conditions, int32_t conditionCapacityBytes);

// The OpenType script tag of a script code; 'DFLT' from 65 on.
uint32_t scriptTagForCode(int32_t code);

// 0 when copied, -1 for a null pointer, -2 when the destination is smaller.
int32_t copyBounded(void* destination, int64_t destinationSize, const void* source, int64_t sourceSize);
// The number of leading non-zero bytes, at most limit; 0 for null.
int32_t boundedLength(const char* bytes, int32_t limit);
// -1 when the first is shorter, else the sign of the first difference of
// the second's length of bytes.
int32_t compareCounted(const char* first, int32_t firstLength, const char* second, int32_t secondLength);

// Copies the features and clears the tag of those whose attribute value
// does not occur in the run.
void copyFeatureList(const FeatureSettingSummary* summary, uint32_t* tags, int32_t tagCapacityBytes,
                     FeatureCondition* conditions, int32_t conditionCapacityBytes, const uint32_t* sourceTags,
                     const FeatureCondition* sourceConditions, int32_t count);

// Clears the tag of each feature whose attribute value does not occur in
// the run.
void clearAbsentFeatures(const FeatureSettingSummary* summary, uint32_t* tags, const FeatureCondition* conditions,
                         int32_t count);

// The filter the lookup engine asks for every match of a run's features;
// features from `extraFrom` on take their conditions from `extras`.
struct FeatureFilter : LookupFilter {
    bool substitution;
    const FeatureCondition* conditions;
    int32_t extraFrom = INT32_MAX;
    const FeatureCondition* extras = nullptr;
};
int32_t lookupFilter(LookupFilter* filter, LayoutBuffer* buffer, const int32_t* matched, int32_t count,
                     const int32_t* featurePositions, int32_t featureCount);

// Glyph metrics of elements first to end - 1 in font units; hintingResolution
// (dots per inch in 21.11, 0 for none) asks device fonts for pixel advances.
void computeGlyphAdvances(LayoutBuffer* buffer, int32_t first, int32_t end, FontObject* font,
                          int32_t hintingResolution);

// Substitution, metrics, table kerning and positioning of one run; returns
// its new end.
int32_t applyOpenTypeFeatures(LayoutBuffer* buffer, int32_t first, int32_t end, int32_t hintingResolution,
                              uint32_t script, FeatureExtras substitutionExtras, int32_t substitutionExtraCount,
                              FeatureExtras positioningExtras, int32_t positioningExtraCount);

} // namespace fontengine
