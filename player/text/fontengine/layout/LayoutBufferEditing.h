#pragma once

#include <cstdint>

#include "player/text/fontengine/layout/LayoutBuffer.h"

namespace fontengine {

// One element becomes n: the new ones copy it, inside its cluster.
void splitElement(LayoutBuffer* buffer, int32_t i, const uint32_t* codes, int32_t n);
// Elements first to end - 1 become one; the boundaries between them live on
// in its inner boundary list.
void mergeElementRange(LayoutBuffer* buffer, int32_t first, int32_t end, uint32_t code);
// The listed elements (ascending) become the first of them; those between stay.
void mergeElementList(LayoutBuffer* buffer, const int32_t* indices, int32_t n, uint32_t code);
// As mergeElementList, but the elements merged away stay where they are,
// released and without a placement, until removeReleasedElements: a walk
// that merges many times over a long buffer moves its tail once.
void mergeElementsLeavingGaps(LayoutBuffer* buffer, const int32_t* indices, int32_t n, uint32_t code);
// Removes the released elements among first to end - 1, each element kept
// with the boundary word before it; returns how many went.
int32_t removeReleasedElements(LayoutBuffer* buffer, int32_t first, int32_t end);
void removeElement(LayoutBuffer* buffer, int32_t i);
// Moves one element, or two when end - first is 2 or more, before the
// element now at index to.
void moveElements(LayoutBuffer* buffer, int32_t first, int32_t end, int32_t to);
// Puts source's elements in place of start to end - 1 and keeps those with
// element start, to be restored; returns the change in count.
int32_t replaceRange(LayoutBuffer* buffer, int32_t start, int32_t end, LayoutBuffer* source, int32_t sourceStart,
                     int32_t sourceEnd);
int32_t restoreReplacement(LayoutBuffer* buffer, int32_t i, bool all);
int32_t restoreReplacementsFrom(LayoutBuffer* buffer, int32_t i);
// Elements start to end - 1 become one group element holding them.
void groupRange(LayoutBuffer* buffer, int32_t start, int32_t end);

// Caret stops (word false) or word starts (word true) after or before a
// text offset; -1 when there is none.
int32_t nextCaretBoundary(LayoutBuffer* buffer, int32_t offset, bool word);
int32_t previousCaretBoundary(LayoutBuffer* buffer, int32_t offset, bool word);
int32_t collectCaretBoundaries(const LayoutBuffer* buffer, int32_t n, uint32_t* destination, int32_t k);

struct FeatureSettingSummary {
    uint32_t words[2];
};
// rotatedOnce, when given, learns whether an element of the range is
// rotated once: feature selection asks both of every run.
void collectFeatureSettings(const LayoutBuffer* buffer, int32_t start, int32_t end, FeatureSettingSummary* summary,
                            bool* rotatedOnce = nullptr);
// Inline: feature selection asks it for every feature of every run.
inline bool testFeatureSetting(const FeatureSettingSummary& summary, int32_t selector, int32_t value)
{
    struct Selector {
        int word;
        int base;
    };
    static constexpr Selector kSelectors[] = {{0, 0},  {0, 0},  {0, 5},  {0, 7},  {0, 10}, {0, 13},
                                              {0, 15}, {0, 19}, {0, 21}, {0, 23}, {0, 25}, {1, 0},
                                              {1, 11}, {1, 13}, {1, 19}, {1, 21}, {1, 23}};
    if (selector < 0 || selector >= int32_t(sizeof(kSelectors) / sizeof(kSelectors[0])))
        return false;
    int32_t bit = kSelectors[selector].base + value;
    return bit >= 0 && bit < 32 && (summary.words[kSelectors[selector].word] >> bit) & 1;
}

} // namespace fontengine
