/*
 * Gives a range of elements the classes and break statuses that line breaking works from. Two
 * class passes walk the elements and descend into the sub-buffers of groups; then the break
 * machine runs over the outer range alone, through callbacks that read an element's class and
 * write a boundary's status. The callbacks share the buffer and the rule set through one context
 * struct. A zero break field in a boundary word means undetermined, so the steps that fill it
 * depend on their order.
 */
#include "player/text/fontengine/layout/BreakAnalysis.h"

#include "player/text/fontengine/font/unicode/BreakStateMachines.h"
#include "player/text/fontengine/font/unicode/UnicodeProperties.h"
#include "player/text/fontengine/layout/JustifierRules.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"

namespace fontengine {
namespace {

constexpr int32_t kInlineObjectClass = 3;
constexpr int32_t kGroupClass = 4;

int32_t rotationOf(const LayoutElement& element)
{
    return int32_t((element.flags & element_flags::kRotationMask) >> element_flags::kRotationShift);
}

struct LineBreakContext {
    LayoutBuffer* buffer;
    const JustifierRules* rules;
};

// Groups break like ideographs, other objects as contingent breaks, and a
// soft hyphen stays with what it follows: the hyphenator, not the break
// machine, decides about it.
uint32_t elementLineBreakClass(void* context, int32_t i)
{
    const auto* c = static_cast<const LineBreakContext*>(context);
    const LayoutElement& element = c->buffer->element(i);
    if (element.kind() == kElementGroup)
        return kLineID;
    if (element.kind() != kElementCharacter)
        return kLineCB;
    // Tested before the rule set's override, so a rule set cannot reclassify a soft hyphen.
    if (element.code == 0x00AD)
        return kLineCM;
    if (c->rules->operations->breakClassOverride)
        return uint32_t(c->rules->operations->breakClassOverride(c->rules, element.code));
    return lineBreakClass(element.code);
}

void recordLineBreak(void* context, int32_t i, int32_t kind)
{
    uint64_t& boundary = static_cast<LineBreakContext*>(context)->buffer->boundary(i);
    // A status that is already there wins over what the break machine finds.
    if (boundary & boundary_bits::kBreakMask)
        return;
    const uint64_t status = kind == kBreakMandatory ? kBreakRequired : kBreakAllowed;
    boundary |= status << boundary_bits::kBreakShift;
}

void setBreakStatusIfUndetermined(uint64_t& boundary, uint64_t status)
{
    if (!(boundary & boundary_bits::kBreakMask))
        boundary |= status << boundary_bits::kBreakShift;
}

} // namespace

// The rotation argument accumulates the turns of the enclosing groups, 0 at the top, so a
// character is classed by how it finally stands, not by its own flags alone. Sub-buffers are
// covered whole, whatever the outer range.
void assignHalfWidthClasses(LayoutBuffer* buffer, int32_t start, int32_t end, int32_t rotation,
                            const JustifierRules* rules)
{
    for (int32_t i = start; i < end; ++i) {
        LayoutElement& element = buffer->element(i);
        const int32_t combined = combineQuarterRotations(rotation, rotationOf(element));
        if (element.kind() == kElementGroup) {
            if (LayoutBuffer* sub = buffer->subBuffer(i))
                assignHalfWidthClasses(sub, 0, sub->count(), combined, rules);
            continue;
        }
        if (element.kind() != kElementCharacter)
            continue;
        const auto halfWidth = rules->operations->halfWidthClass;
        const uint32_t value =
            halfWidth ? uint32_t(halfWidth(rules, element.code, isSidewaysRotation(combined))) : 3u;
        // The value goes in unshifted, so the half-width field has to sit in the lowest bits; the
        // mask keeps a larger value out of the neighbouring attributes.
        element.attributes = (element.attributes & ~element_attributes::kHalfWidthMask) |
                             (value & element_attributes::kHalfWidthMask);
    }
}

void assignClassesToRuns(const JustifierRules* rules, LayoutBuffer* buffer, int32_t start, int32_t end)
{
    int32_t runStart = start;
    // Runs one step past the last element to flush the final run. With elements 0 to 4 and a group
    // at 2, the rule set gets [0, 2) and [3, 5), and the group gets class 4.
    for (int32_t i = start; i <= end; ++i) {
        if (i < end && buffer->element(i).kind() == kElementCharacter)
            continue;
        if (runStart < i)
            rules->operations->assignSpacingClasses(rules, buffer, runStart, i);
        runStart = i + 1;
        if (i == end)
            break;
        const LayoutElement& element = buffer->element(i);
        if (element.kind() == kElementInlineObject) {
            setSpacingClass(buffer, i, kInlineObjectClass);
        } else if (element.kind() == kElementGroup) {
            if (LayoutBuffer* sub = buffer->subBuffer(i))
                assignClassesToRuns(rules, sub, 0, sub->count());
            setSpacingClass(buffer, i, kGroupClass);
        } else {
            setSpacingClass(buffer, i, 0);
        }
    }
}

void analyzeBreaks(LayoutBuffer* buffer, int32_t start, int32_t end, const JustifierRules* rules)
{
    if (start >= end || buffer->error() != 0)
        return;
    assignHalfWidthClasses(buffer, start, end, 0, rules);
    assignClassesToRuns(rules, buffer, start, end);
    LineBreakContext context{buffer, rules};
    findLineBreaks(start, end, BreakSource{&elementLineBreakClass, &recordLineBreak, &context});
    // Has to follow findLineBreaks: recordLineBreak leaves decided boundaries alone, so
    // prohibiting first would suppress the breaks.
    for (int32_t i = start; i < end; ++i)
        setBreakStatusIfUndetermined(buffer->boundary(i), kBreakProhibited);
    // The boundary after the last element is overwritten even when it already has a status.
    uint64_t& last = buffer->boundary(end);
    last = (last & ~boundary_bits::kBreakMask) | (uint64_t(kBreakRequired) << boundary_bits::kBreakShift);
}

} // namespace fontengine
