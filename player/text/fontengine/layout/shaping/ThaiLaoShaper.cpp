/*
 * Shapes Thai and Lao runs and, for fonts without 'GSUB', picks Thai presentation forms by
 * context. shapeThaiLao() splits SARA AM, stores a category on each element and hands over to the
 * default shaper. positionThaiLao() later reads those categories, swaps in glyphs of shifted,
 * lowered or cut forms, and then positions as usual. The categories link the two steps, so shaping
 * has to come first.
 */
#include "player/text/fontengine/layout/shaping/ThaiLaoShaper.h"

#include <cstddef>

#include "player/text/fontengine/font/CharacterMap.h"
#include "player/text/fontengine/layout/LayoutBufferEditing.h"
#include "player/text/fontengine/layout/opentype/LookupEngine.h"
#include "player/text/fontengine/layout/shaping/CharacterPreparation.h"
#include "player/text/fontengine/layout/shaping/DefaultShapers.h"

namespace fontengine {

namespace {

struct FormEntry {
    uint8_t category;
    uint16_t form;
};

// Holds both cut consonants (0x0D, 0x10) and lowered marks, which cannot clash because their
// categories differ.
constexpr FormEntry kLoweredOrCut[] = {
    {0x0D, 0xF70F}, {0x10, 0xF700}, {0x38, 0xF718}, {0x39, 0xF719}, {0x3A, 0xF71A},
    {0x48, 0xF70A}, {0x49, 0xF70B}, {0x4A, 0xF70C}, {0x4B, 0xF70D}, {0x4C, 0xF70E},
};
constexpr FormEntry kShiftedLeft[] = {
    {0x31, 0xF710}, {0x34, 0xF701}, {0x35, 0xF702}, {0x36, 0xF703}, {0x37, 0xF704}, {0x47, 0xF712},
    {0x48, 0xF713}, {0x49, 0xF714}, {0x4A, 0xF715}, {0x4B, 0xF716}, {0x4C, 0xF717}, {0x4D, 0xF711},
};
constexpr FormEntry kShiftedLeftLowered[] = {
    {0x48, 0xF705}, {0x49, 0xF706}, {0x4A, 0xF707}, {0x4B, 0xF708}, {0x4C, 0xF709},
};

template <std::size_t N>
uint32_t lookUpForm(const FormEntry (&table)[N], uint32_t category)
{
    for (const FormEntry& entry : table) {
        if (entry.category == category)
            return entry.form;
    }
    // A category without an entry gives back its own character, such as 0x0E4E for 0x4E, which
    // present() takes as nothing to do.
    return 0x0E00 + category;
}

bool isSaraAm(uint32_t code) { return code == 0x0E33 || code == 0x0EB3; }

bool isToneMark(uint32_t code) { return (code >= 0x0E48 && code <= 0x0E4B) || (code >= 0x0EC8 && code <= 0x0ECB); }

// SARA AM becomes NIKHAHIT and SARA AA, the NIKHAHIT before the tone marks
// that precede it; returns the number of elements added.
int32_t decomposeSaraAm(LayoutBuffer* buffer, int32_t start, int32_t i)
{
    // The code is read before the split, which overwrites the element. Thai 0x0E33 yields 0x0E4D
    // and 0x0E32, Lao 0x0EB3 yields 0x0ECD and 0x0EB2.
    uint32_t code = buffer->element(i).code;
    const uint32_t parts[2] = {code == 0x0E33 ? 0x0E4Du : 0x0ECDu, code == 0x0E33 ? 0x0E32u : 0x0EB2u};
    splitElement(buffer, i, parts, 2);
    if (buffer->error())
        return 0;
    // For 0E01 0E48 0E33 the split gives 0E01 0E48 0E4D 0E32. The walk back passes the tone mark
    // 0E48 and stops at index 1, so the result is 0E01 0E4D 0E48 0E32.
    int32_t to = i;
    while (to > start && buffer->element(to - 1).kind() == kElementCharacter && isToneMark(buffer->element(to - 1).code))
        --to;
    if (to < i)
        moveElements(buffer, i, i + 1, to);
    return 1;
}

// The presentation passes of fonts without 'GSUB' over one font run.
class ThaiPresentationPass {
public:
    ThaiPresentationPass(LayoutBuffer* buffer, FontObject* font) : m_buffer(buffer), m_font(font) {}

    // Must be called in text order, as the form of a mark depends on the consonant and above
    // vowels visited before it. For categories 0x1B 0x34 0x48, the vowel after the tall consonant
    // becomes 0xF701 and the tone mark 0xF713; without the vowel, the tone mark becomes 0xF705.
    void visit(int32_t i)
    {
        uint32_t category = shapingCategory(m_buffer->element(i));
        switch (thaiClass(category)) {
        case kThaiAboveVowel:
            if (m_state == kThaiTallConsonant)
                present(i, category, kThaiShiftedLeft);
            m_aboveSeen = true;
            break;
        case kThaiToneMark:
            if (m_state == kThaiTallConsonant) {
                present(i, category, m_aboveSeen ? kThaiShiftedLeft : kThaiShiftedLeftLowered);
            } else if (!m_aboveSeen) {
                // With no above vowel to clear, the mark is lowered: 0x01 0x48 gives 0xF70A. After
                // an above vowel on a consonant that is not tall, it keeps its normal glyph.
                present(i, category, kThaiLoweredOrCut);
            }
            break;
        case kThaiBelowVowel:
            if (m_state == kThaiDescenderConsonant) {
                // A descender consonant stays whole and the vowel moves down, whereas a cut
                // consonant is itself replaced below and the vowel stays.
                present(i, category, kThaiLoweredOrCut);
            } else if (m_state == kThaiCutConsonant) {
                present(m_base, m_baseCategory, kThaiLoweredOrCut);
                // The base is already cut, so a second below vowel must not look it up again.
                m_state = kThaiConsonant;
            }
            break;
        default:
            // Consonants and everything unclassed start afresh here, so marks do not take their
            // form from a consonant before, say, a space.
            m_state = thaiClass(category);
            m_aboveSeen = false;
            m_base = i;
            m_baseCategory = category;
            break;
        }
    }

    int32_t lookupError() const { return m_error; }

private:
    void present(int32_t i, uint32_t category, ThaiPresentation table)
    {
        uint32_t form = thaiPresentationForm(category, table);
        if (form == 0x0E00 + category)
            return;
        m_buffer->element(i).code = glyphForChar(&m_error, m_font, form);
    }

    LayoutBuffer* m_buffer;
    FontObject* m_font;
    uint32_t m_state = kThaiOther;
    bool m_aboveSeen = false;
    int32_t m_base = -1;
    uint32_t m_baseCategory = 0;
    int32_t m_error = 0;
};

} // namespace

// Lao characters give 0 and thus class kThaiOther, so the presentation pass leaves them alone.
uint32_t thaiShapingCategory(uint32_t code) { return code >= 0x0E01 && code <= 0x0E4F ? code & 0xFF : 0; }

uint32_t thaiClass(uint32_t category)
{
    switch (category) {
    case 0x1B: case 0x1D: case 0x1F: case 0x2C:
        return kThaiTallConsonant;
    case 0x0E: case 0x0F: case 0x24: case 0x26:
        return kThaiDescenderConsonant;
    case 0x0D: case 0x10:
        return kThaiCutConsonant;
    case 0x31: case 0x34: case 0x35: case 0x36: case 0x37: case 0x47: case 0x4D:
        return kThaiAboveVowel;
    case 0x38: case 0x39: case 0x3A:
        return kThaiBelowVowel;
    case 0x48: case 0x49: case 0x4A: case 0x4B: case 0x4C: case 0x4E:
        return kThaiToneMark;
    default:
        break;
    }
    return category >= 0x01 && category <= 0x2E ? kThaiConsonant : kThaiOther;
}

uint32_t thaiPresentationForm(uint32_t category, ThaiPresentation table)
{
    switch (table) {
    case kThaiLoweredOrCut:
        return lookUpForm(kLoweredOrCut, category);
    case kThaiShiftedLeft:
        return lookUpForm(kShiftedLeft, category);
    case kThaiShiftedLeftLowered:
        return lookUpForm(kShiftedLeftLowered, category);
    }
    return 0x0E00 + category;
}

int32_t shapeThaiLao(LayoutBuffer* buffer, int32_t start, int32_t end)
{
    // Splitting comes before the categories are set, because the new NIKHAHIT needs its own
    // category (0x4D, an above vowel).
    for (int32_t i = start; i < end && !buffer->error(); ++i) {
        const LayoutElement& element = buffer->element(i);
        if (element.kind() != kElementCharacter || !isSaraAm(element.code))
            continue;
        int32_t added = decomposeSaraAm(buffer, start, i);
        // The run has grown by one element: end must cover it, and i steps on to the SARA AA.
        end += added;
        i += added;
    }
    for (int32_t i = start; i < end; ++i) {
        LayoutElement& element = buffer->element(i);
        // Stored while the element still holds its character; the later pass has only the category
        // to go by.
        setShapingCategory(element, element.kind() == kElementCharacter ? thaiShapingCategory(element.code) : 0);
    }
    return shapeDefault(buffer, start, end);
}

int32_t positionThaiLao(LayoutBuffer* buffer, int32_t start, int32_t end, int32_t hintingResolution)
{
    if (start >= end)
        return end;
    // The first element's font stands for the whole run.
    auto* font = static_cast<FontObject*>(buffer->element(start).fontOrGroupBox);
    if (font && !hasGsub(font)) {
        ThaiPresentationPass pass(buffer, font);
        for (int32_t i = start; i < end; ++i)
            pass.visit(i);
        if (pass.lookupError())
            buffer->recordError(pass.lookupError());
    }
    return positionDefault(buffer, start, end, hintingResolution);
}

} // namespace fontengine
