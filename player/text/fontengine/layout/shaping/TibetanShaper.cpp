/*
 * Shapes Tibetan runs by normalizing the characters first and applying font features afterwards.
 * shapeTibetan() splits composite vowels, cleans up the clusters, sorts their marks and prepares
 * the characters. positionTibetan() then applies both the substitution and the positioning
 * features of the font. The early steps change the number of elements, so each returns the new end
 * of the run and the next one must use it.
 */
#include "player/text/fontengine/layout/shaping/TibetanShaper.h"

#include "player/text/fontengine/layout/LayoutBufferEditing.h"
#include "player/text/fontengine/layout/opentype/FeatureSelection.h"
#include "player/text/fontengine/layout/opentype/OpenTypeTables.h"
#include "player/text/fontengine/layout/shaping/CharacterPreparation.h"
#include "player/text/fontengine/layout/shaping/DefaultShapers.h"

namespace fontengine {

namespace {

struct TibetanDecomposition {
    uint16_t code;
    uint8_t count;
    // Only the first count parts are meaningful; in entries with two parts the third is zero.
    uint16_t parts[3];
};

// No part is itself a key of this table, so one pass splits everything. For example, 0F77 becomes
// 0FB2 0F71 0F80.
constexpr TibetanDecomposition kDecompositions[] = {
    {0x0F73, 2, {0x0F71, 0x0F72}},         {0x0F75, 2, {0x0F71, 0x0F74}},
    {0x0F76, 2, {0x0FB2, 0x0F80}},         {0x0F77, 3, {0x0FB2, 0x0F71, 0x0F80}},
    {0x0F78, 2, {0x0FB3, 0x0F80}},         {0x0F79, 3, {0x0FB3, 0x0F71, 0x0F80}},
    {0x0F81, 2, {0x0F71, 0x0F80}},
};

constexpr FeatureCondition kNoCondition{nullptr, 0, 0, 0};
constexpr uint32_t kSubstitutionTags[] = {openTypeTag("abvs"), openTypeTag("blws")};
constexpr uint32_t kPositioningTags[] = {openTypeTag("abvm"), openTypeTag("blwm")};
// Runs parallel to either tag list, one condition per tag. A new tag needs a condition here as
// well as a higher count in the copy call and in positionTibetan().
constexpr FeatureCondition kConditions[] = {kNoCondition, kNoCondition};

void substitutionExtras(const FeatureSettingSummary* summary, uint32_t* tags, int32_t tagBytes,
                        FeatureCondition* conditions, int32_t conditionBytes)
{
    copyFeatureList(summary, tags, tagBytes, conditions, conditionBytes, kSubstitutionTags, kConditions, 2);
}

void positioningExtras(const FeatureSettingSummary* summary, uint32_t* tags, int32_t tagBytes,
                       FeatureCondition* conditions, int32_t conditionBytes)
{
    copyFeatureList(summary, tags, tagBytes, conditions, conditionBytes, kPositioningTags, kConditions, 2);
}

const TibetanDecomposition* decompositionOf(uint32_t code)
{
    for (const TibetanDecomposition& entry : kDecompositions) {
        if (entry.code == code)
            return &entry;
    }
    return nullptr;
}

int32_t decompose(LayoutBuffer* buffer, int32_t start, int32_t end)
{
    for (int32_t i = start; i < end && !buffer->error(); ++i) {
        if (buffer->element(i).kind() != kElementCharacter)
            continue;
        const TibetanDecomposition* entry = decompositionOf(buffer->element(i).code);
        if (!entry)
            continue;
        const uint32_t parts[3] = {entry->parts[0], entry->parts[1], entry->parts[2]};
        splitElement(buffer, i, parts, entry->count);
        if (buffer->error())
            break;
        // Skips the parts just written. A split into three moves both i and end by 2.
        i += entry->count - 1;
        end += entry->count - 1;
    }
    return end;
}

// A stable exchange sort of the marks after the cluster's first element.
void orderMarks(LayoutBuffer* buffer, int32_t first, int32_t clusterEnd)
{
    for (bool moved = true; moved && !buffer->error();) {
        moved = false;
        for (int32_t j = first + 1; j + 1 < clusterEnd; ++j) {
            // The strict comparison leaves marks of equal class in their order and lets the loop
            // end. After 0F40, the marks 0F72 0F71 have classes 6 and 3 and are swapped. The first
            // element is not compared, so the base stays in front.
            if (tibetanMarkClass(buffer->element(j).code) > tibetanMarkClass(buffer->element(j + 1).code)) {
                moveElements(buffer, j + 1, j + 2, j);
                moved = true;
            }
        }
    }
}

// Separator clusters become one space, controls go, marks are ordered.
int32_t tidyClusters(LayoutBuffer* buffer, int32_t start, int32_t end)
{
    int32_t cluster = start;
    while (cluster < end && !buffer->error()) {
        int32_t clusterEnd = buffer->nextClusterStart(cluster, end);
        uint32_t code = buffer->element(cluster).code;
        if (buffer->element(cluster).kind() != kElementCharacter) {
            cluster = clusterEnd;
        } else if (isSeparatorCharacter(code)) {
            if (clusterEnd - cluster > 1)
                mergeElementRange(buffer, cluster, clusterEnd, 0x20);
            else
                buffer->element(cluster).code = 0x20;
            // Merging n elements leaves one, so a cluster of 3 shortens the run by 2 and a single
            // separator by 0.
            end -= clusterEnd - cluster - 1;
            ++cluster;
        } else if (isInvisibleControl(code)) {
            // cluster is not advanced, because the element after the removed one now stands at
            // this index.
            removeElement(buffer, cluster);
            --end;
        } else {
            // With fewer than two marks behind the first element there is nothing to sort.
            if (clusterEnd - cluster > 2)
                orderMarks(buffer, cluster, clusterEnd);
            cluster = clusterEnd;
        }
    }
    return end;
}

} // namespace

// Gives the sort rank of a mark within its cluster: 0F39 comes first, then the range 0F90 to 0FBC,
// then the vowels and signs. Characters without a rank get 0 and so move ahead of the ranked
// marks.
uint32_t tibetanMarkClass(uint32_t code)
{
    if (code < 0x0F00 || code > 0x0FFF)
        return 0;
    if (code == 0x0F39)
        return 1;
    if (code >= 0x0F90 && code <= 0x0FBC)
        return 2;
    switch (code) {
    case 0x0F71: return 3;
    case 0x0F74: return 4;
    case 0x0F84: return 5;
    case 0x0F72: case 0x0F7A: case 0x0F7B: case 0x0F7C: case 0x0F7D: case 0x0F7E: case 0x0F80: return 6;
    case 0x0F82: case 0x0F83: return 7;
    case 0x0F86: case 0x0F87: return 8;
    case 0x0F18: case 0x0F35: case 0x0F37: case 0x0F7F: case 0x0FC6: return 9;
    default: return 0;
    }
}

int32_t shapeTibetan(LayoutBuffer* buffer, int32_t start, int32_t end)
{
    // Splitting must come before sorting, as other marks may belong between the parts. 0F40 0F73
    // 0F74 splits into 0F40 0F71 0F72 0F74 with mark classes 3, 6 and 4, and sorting gives 0F40
    // 0F71 0F74 0F72.
    end = decompose(buffer, start, end);
    end = tidyClusters(buffer, start, end);
    if (buffer->error())
        return end;
    return prepareCharacters(buffer, start, end, 0, 0);
}

int32_t positionTibetan(LayoutBuffer* buffer, int32_t start, int32_t end, int32_t hintingResolution)
{
    if (start >= end)
        return end;
    // Each 2 is the number of tags the callback before it adds, and must match the lists above.
    return applyOpenTypeFeatures(buffer, start, end, hintingResolution, runScriptTag(buffer, start),
                                 substitutionExtras, 2, positioningExtras, 2);
}

} // namespace fontengine
