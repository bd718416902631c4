/*
 * Supplies the justification rules for text that is stretched at its spaces and, where the rules
 * allow it, between letters. Clusters are classed first, and the other callbacks then turn a class
 * or a pair of classes into one of the records held in the rules object. With French spacing, the
 * classing pass also writes break prohibitions into the buffer's boundaries.
 */
#include "player/text/fontengine/font/unicode/UnicodeProperties.h"
#include "player/text/fontengine/layout/JustifierRules.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"

namespace fontengine {
namespace {

// A numbering separate from the East Asian one: 5 is a space here but an opening bracket there, so
// classes from one rule set mean nothing to the other.
enum SpaceClass : int32_t {
    kSpaceOther = 0,
    kSpaceTab = 1,
    kSpaceMandatoryBreak = 2,
    kSpaceInlineObject = 3,
    kSpaceGroup = 4,
    kSpaceSpace = 5,
    kSpaceFixed = 6,
    kSpaceThin = 7,
};

// These five code points also make up class 2 in the East Asian range table.
bool isMandatoryBreakCharacter(uint32_t c)
{
    return c == 0x000A || c == 0x000D || c == 0x0085 || c == 0x2028 || c == 0x2029;
}

// French typography keeps a space tied to the guillemet, colon or mark it
// stands beside, so no break may fall after it.
int32_t frenchSpaceClass(LayoutBuffer* buffer, int32_t start, int32_t end, int32_t cluster, int32_t next)
{
    // Neighbours are looked up only within start and end; beyond them 0 matches none of the marks.
    const uint32_t before = cluster > start ? buffer->element(cluster - 1).code : 0;
    const uint32_t after = next < end ? buffer->element(next).code : 0;
    int32_t spacingClass = kSpaceSpace;
    if (before == 0x00AB || after == 0x00BB || after == ':')
        spacingClass = kSpaceFixed;
    else if (after == '!' || after == ';' || after == '?')
        spacingClass = kSpaceThin;
    if (spacingClass != kSpaceSpace) {
        // A break decision already stored at this boundary is kept; the prohibition is written
        // only where the field is still zero.
        uint64_t& boundary = buffer->boundary(next);
        if ((boundary & boundary_bits::kBreakMask) == 0)
            boundary |= uint64_t(kBreakProhibited) << boundary_bits::kBreakShift;
    }
    return spacingClass;
}

int32_t spaceClusterClass(const JustifierRules* rules, LayoutBuffer* buffer, int32_t start, int32_t end,
                          int32_t cluster, int32_t next)
{
    const uint32_t first = buffer->element(cluster).code;
    if (isMandatoryBreakCharacter(first))
        return kSpaceMandatoryBreak;
    if (first == 0x0009)
        return kSpaceTab;
    // Breaks and tabs are tested before this, so they keep their class in a longer cluster, while
    // a space carrying a mark ends up as kSpaceOther.
    if (next - cluster > 1)
        return kSpaceOther;
    if (first == 0x0020)
        return rules->frenchSpacing ? frenchSpaceClass(buffer, start, end, cluster, next) : kSpaceSpace;
    return isWhiteSpace(first) ? kSpaceFixed : kSpaceOther;
}

void assignSpaceClasses(const JustifierRules* rules, LayoutBuffer* buffer, int32_t start, int32_t end)
{
    for (int32_t cluster = start; cluster < end;) {
        const int32_t next = buffer->nextClusterStart(cluster, end);
        const int32_t spacingClass = spaceClusterClass(rules, buffer, start, end, cluster, next);
        for (int32_t i = cluster; i < next; ++i)
            setSpacingClass(buffer, i, spacingClass);
        cluster = next;
    }
}

bool isHangingSpaceClass(const JustifierRules* rules, int32_t spacingClass)
{
    if (spacingClass == kSpaceMandatoryBreak || spacingClass == kSpaceSpace)
        return true;
    if (spacingClass == kSpaceFixed || spacingClass == kSpaceThin)
        return rules->fixedSpacesHang != 0;
    return false;
}

// The pointers lead into the rules object, so they are valid only as long as it is. Tabs, breaks
// and other text have no class record.
const SpacingRecord* spaceClassRecord(const JustifierRules* rules, int32_t spacingClass)
{
    switch (spacingClass) {
    case kSpaceSpace:
        return &rules->spaceRecords[kSpaceRecord];
    case kSpaceFixed:
        return &rules->spaceRecords[kFixedSpaceRecord];
    case kSpaceThin:
        return &rules->spaceRecords[kThinSpaceRecord];
    default:
        return nullptr;
    }
}

// Letters are spaced apart, but never towards a tab or a line end, and
// neither tabs nor fixed spaces take letter spacing.
bool takesLetterSpacing(int32_t spacingClass, int32_t other)
{
    return !(other == kSpaceTab || other == kSpaceMandatoryBreak || spacingClass == kSpaceTab ||
             spacingClass == kSpaceFixed);
}

const SpacingRecord* spacePairRecord(const JustifierRules* rules, int32_t spacingClass, int32_t other, int32_t)
{
    return takesLetterSpacing(spacingClass, other) ? &rules->spaceRecords[kLetterSpacingRecord] : nullptr;
}

// Only the maximum is looked at: any nonzero value makes measuring pairs necessary.
bool spacePairMeasureOptional(const JustifierRules* rules)
{
    return rules->spaceRecords[kLetterSpacingRecord].maximum == 0;
}

// A measure that needed no last resort passes; otherwise its level must reach the one set in the
// letter spacing record.
bool isSpaceLineAcceptable(const JustifierRules* rules, const LineMeasure* measure)
{
    const int32_t level = lastResortLevel(measure);
    return level == kNoLastResort || level >= rules->spaceRecords[kLetterSpacingRecord].lastResortLevel;
}

const SpacingRecord* spaceDefaultRecord(const JustifierRules* rules) { return &rules->spaceRecords[kSpaceRecord]; }

// Shares its test with spacePairRecord, so tracking and letter spacing apply to the same pairs.
bool spacePairTrackingApplies(const JustifierRules*, int32_t spacingClass, int32_t other, int32_t)
{
    return takesLetterSpacing(spacingClass, other);
}

} // namespace

// The second slot, halfWidthOf in the East Asian table, is null here.
const JustifierOperations kSpaceJustifierOperations = {
    nullptr,
    nullptr,
    &assignSpaceClasses,
    &isHangingSpaceClass,
    &spaceClassRecord,
    &spacePairRecord,
    &spacePairMeasureOptional,
    &isSpaceLineAcceptable,
    &spaceDefaultRecord,
    &spacePairTrackingApplies,
    &chooseLeastAdjustment,
};

} // namespace fontengine
