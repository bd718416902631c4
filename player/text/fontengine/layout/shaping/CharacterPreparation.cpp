/*
 * Edits the characters of a run in place: maps case, flags nonspacing marks, mirrors characters at
 * odd levels, and turns separators and invisible controls into spaces or merges them away. Splits
 * and merges change the element count, so applyTypographicCase and prepareCharacters return a new
 * end that replaces the caller's. Results travel as bit fields in each element's attributes and
 * flags and in the boundary words between elements. markNonspacingMarks also clears the
 * zero-advance flag, so it has to run before prepareCharacters, which sets that flag on absorbed
 * controls and blanked cluster tails.
 */
#include "player/text/fontengine/layout/shaping/CharacterPreparation.h"

#include "player/text/fontengine/font/unicode/CaseMapping.h"
#include "player/text/fontengine/font/unicode/LanguageRecords.h"
#include "player/text/fontengine/font/unicode/UnicodeProperties.h"
#include "player/text/fontengine/layout/LayoutBufferEditing.h"

namespace fontengine {

namespace {

constexpr uint32_t kZeroWidthNonJoiner = 0x200C;
constexpr uint32_t kZeroWidthJoiner = 0x200D;

bool isCharacter(const LayoutElement& element) { return element.kind() == kElementCharacter; }

bool isTurkic(const LayoutElement& element)
{
    // This field is read as a language record, so the element must be a character;
    // applyTypographicCase skips other kinds before getting here.
    return isTurkicLanguage(static_cast<const LanguageRecord*>(element.languageOrContent));
}

void setCaseSelector(LayoutElement& element, uint32_t selector)
{
    element.attributes = (element.attributes & ~element_attributes::kCaseMask) |
                         (selector << element_attributes::kCaseShift);
}

uint32_t caseSelectorFor(int32_t mode, bool unchanged)
{
    if (mode == kCaseUpper)
        return 2;
    // In this mode only characters that uppercasing altered get selector 3: an "a" that became "A"
    // does, while an "A" typed as such gets 0.
    if (mode == kCaseUpperWithSmallCapitals)
        return unchanged ? 0 : 3;
    return 0;
}

// The mapped characters of one element; returns how many follow it now.
int32_t mapCase(LayoutBuffer* buffer, int32_t i, int32_t mode)
{
    LayoutElement& element = buffer->element(i);
    // Starting with the element's own code and a count of 1 makes a mode without a mapping come
    // out as unchanged.
    uint32_t mapped[kMaxCaseMapping] = {element.code};
    int32_t n = 1;
    if (mode == kCaseUpper || mode == kCaseUpperWithSmallCapitals)
        n = toUpper(element.code, isTurkic(element), mapped);
    else if (mode == kCaseLower)
        n = toLower(element.code, isTurkic(element), mapped);
    bool unchanged = n == 1 && mapped[0] == element.code;
    setCaseSelector(element, caseSelectorFor(mode, unchanged));
    if (n <= 1) {
        element.code = n == 1 ? mapped[0] : element.code;
        return 0;
    }
    splitElement(buffer, i, mapped, n);
    // After a failed split no growth is reported, so the caller does not move its end over
    // elements that were not added.
    return buffer->error() ? 0 : n - 1;
}

bool sameLevel(const LayoutElement& a, const LayoutElement& b)
{
    return (a.flags & element_flags::kLevelMask) == (b.flags & element_flags::kLevelMask);
}

uint32_t breakStatusBefore(const LayoutBuffer* buffer, int32_t i)
{
    return uint32_t((buffer->boundary(i) & boundary_bits::kBreakMask) >> boundary_bits::kBreakShift);
}

// Turns the rest of the cluster from the separator on into spaces.
void blankFromSeparator(LayoutBuffer* buffer, int32_t j, int32_t clusterEnd)
{
    buffer->element(j).code = 0x20;
    // Only the elements after the separator lose their advance: CR LF in one cluster takes the
    // width of one space, not two.
    for (int32_t k = j + 1; k < clusterEnd; ++k) {
        buffer->element(k).code = 0x20;
        buffer->element(k).flags |= element_flags::kZeroAdvance;
    }
}

} // namespace

bool isSeparatorCharacter(uint32_t code)
{
    return code == 0x09 || code == 0x0A || code == 0x0D || code == 0x85 || code == 0x2028 || code == 0x2029;
}

// No character from the space to the end of ASCII, nor from U+3000 to
// before the byte order mark but the Hangul filler (the scripts of East
// Asia), is default ignorable: most text is answered without the property
// search.
bool isInvisibleControl(uint32_t code)
{
    if (code < 0x80)
        return code < 0x20;
    if (code >= 0x3000 && code < 0xFEFF)
        return code == 0x3164;
    return isDefaultIgnorable(code);
}

uint32_t shapingCategory(const LayoutElement& element)
{
    return (element.attributes & element_attributes::kShapingMask) >> element_attributes::kShapingShift;
}

void setShapingCategory(LayoutElement& element, uint32_t category)
{
    // The category is cut to 8 bits so that a larger value cannot spill into neighbouring
    // attributes.
    element.attributes = (element.attributes & ~element_attributes::kShapingMask) |
                         ((category & 0xFF) << element_attributes::kShapingShift);
}

void setLigatureLevel(LayoutBuffer* buffer, int32_t boundary, uint32_t level)
{
    uint64_t& word = buffer->boundary(boundary);
    word = (word & ~boundary_bits::kLigatureMask) | (uint64_t(level & 0xF) << boundary_bits::kLigatureShift);
}

int32_t applyTypographicCase(LayoutBuffer* buffer, int32_t start, int32_t end, int32_t mode)
{
    if (mode == kCaseUnchanged)
        return end;
    for (int32_t i = start; i < end && !buffer->error(); ++i) {
        if (!isCharacter(buffer->element(i)))
            continue;
        int32_t added = mapCase(buffer, i, mode);
        for (int32_t k = i + 1; k <= i + added; ++k)
            setCaseSelector(buffer->element(k), caseSelectorFor(mode, false));
        // Stepping over the added elements keeps mapped characters from being mapped again. If
        // element 0 of a range ending at 3 becomes two, the walk goes on at 2 and the end becomes
        // 4.
        i += added;
        end += added;
    }
    return end;
}

void markNonspacingMarks(LayoutBuffer* buffer, int32_t start, int32_t end)
{
    CodePointMemo<bool, isNonspacingMark> nonspacingMark;
    for (int32_t i = start; i < end; ++i) {
        LayoutElement& element = buffer->element(i);
        if (isCharacter(element) && nonspacingMark(element.code))
            element.flags |= element_flags::kZeroAdvance;
        else
            element.flags &= ~element_flags::kZeroAdvance;
    }
}

int32_t absorbControlCharacter(LayoutBuffer* buffer, int32_t i)
{
    LayoutElement& element = buffer->element(i);
    element.flags |= element_flags::kInvisibleControl | element_flags::kZeroAdvance;
    // Merging needs a text element before the control at the same level, with a break prohibited
    // between them; otherwise a break opportunity or level change would be lost inside one
    // element.
    if (i > 0 && sameLevel(buffer->element(i - 1), element) && breakStatusBefore(buffer, i) == kBreakProhibited &&
        buffer->element(i - 1).isText()) {
        mergeElementRange(buffer, i - 1, i + 1, buffer->element(i - 1).code);
        // The merge has removed the control's element, so the reference taken above must not be
        // used from here on.
        return -1;
    }
    // A control that has to stay keeps its place as a space, with the zero advance set above.
    element.code = 0x20;
    return 0;
}

int32_t prepareCharacters(LayoutBuffer* buffer, int32_t start, int32_t end, uint32_t joinerLevel,
                          uint32_t nonJoinerLevel)
{
    int32_t cluster = start;
    while (cluster < end && !buffer->error()) {
        int32_t clusterEnd = buffer->nextClusterStart(cluster, end);
        if (!isCharacter(buffer->element(cluster))) {
            cluster = clusterEnd;
            continue;
        }
        for (int32_t j = cluster; j < clusterEnd && !buffer->error();) {
            LayoutElement& element = buffer->element(j);
            // The code is copied because absorbing the control overwrites or removes the element,
            // and the joiner tests below still need it.
            uint32_t code = element.code;
            if (isSeparatorCharacter(code)) {
                blankFromSeparator(buffer, j, clusterEnd);
                break;
            }
            if (!isInvisibleControl(code)) {
                if (buffer->effectiveLevel(j) & 1)
                    element.code = bidiMirror(code);
                ++j;
                continue;
            }
            int32_t merged = absorbControlCharacter(buffer, j);
            // After a merge the next character has slid into j; otherwise it is at j + 1. For a
            // control at 5, the boundary to set is 5 when it merged and 6 when it became a space.
            int32_t following = merged ? j : j + 1;
            if (code == kZeroWidthJoiner)
                setLigatureLevel(buffer, following, joinerLevel);
            else if (code == kZeroWidthNonJoiner)
                setLigatureLevel(buffer, following, nonJoinerLevel);
            // Both ends shrink by one with a merge, or the loops would run into the next cluster
            // or past the run.
            clusterEnd += merged;
            end += merged;
            j = following;
        }
        cluster = clusterEnd;
    }
    return end;
}

} // namespace fontengine
