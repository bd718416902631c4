/*
 * Boils the text around a formatted number down to a short string of shape characters and ties
 * such strings to rows of a constant table. Every character comparison goes through the folding
 * functions, so a look-alike sign, bracket or space gives the same shape as its ASCII form. An
 * affix is peeled from both ends, and what is left in the middle becomes "$". The prefix's and
 * suffix's shapes joined around "#" are spelled as the table spells its rows. Nothing here keeps
 * state between calls.
 */
#include "player/globalization/NumberShapes.h"

namespace coreplayer::globalization {

namespace {

// The masks link the kinds: a number row carries the union of the currency rows it can stand for.
// "(#)" has 0x3, which is 0x1 of "($#)" plus 0x2 of "(#$)", and "#" has 0x300, which is 0x100 plus
// 0x200.
constexpr FormatShape kShapes[] = {
    {"($#)", 0, 1, 0x1},   {"-$#", 1, 1, 0x20},   {"$-#", 2, 1, 0x40},   {"$#-", 3, 1, 0x4},    {"(#$)", 4, 1, 0x2},
    {"-#$", 5, 1, 0x80},   {"#-$", 6, 1, 0x10},   {"#$-", 7, 1, 0x8},    {"-# $", 8, 1, 0x80},  {"-$ #", 9, 1, 0x20},
    {"# $-", 10, 1, 0x8},  {"$ #-", 11, 1, 0x4},  {"$ -#", 12, 1, 0x40}, {"#- $", 13, 1, 0x10}, {"($ #)", 14, 1, 0x1},
    {"(# $)", 15, 1, 0x2}, {"$#", 0, 2, 0x100},   {"#$", 1, 2, 0x200},   {"$ #", 2, 2, 0x100},  {"# $", 3, 2, 0x200},
    {"#", 0, 4, 0x300},    {"(#)", 0, 3, 0x3},    {"(# )", 0, 3, 0x3},   {"( #)", 0, 3, 0x3},   {"-#", 1, 3, 0xE0},
    {"- #", 2, 3, 0xE0},   {"#-", 3, 3, 0x1C},    {"# -", 4, 3, 0x1C},
};

// Both ends are inclusive and the offset is subtracted: 0x0665 less 0x630 is 0x35, the digit 5.
struct FoldRange {
    char32_t first;
    char32_t last;
    char32_t offset;
};

constexpr FoldRange kFoldRanges[] = {
    {0xFF01, 0xFF5E, 0xFEE0}, {0x0660, 0x0669, 0x630},   {0x06F0, 0x06F9, 0x6C0},   {0x0966, 0x096F, 0x936},
    {0x09E6, 0x09EF, 0x9B6},  {0x0A66, 0x0A6F, 0xA36},   {0x0AE6, 0x0AEF, 0xAB6},   {0x0B66, 0x0B6F, 0xB36},
    {0x0C66, 0x0C6F, 0xC36},  {0x0CE6, 0x0CEF, 0xCB6},   {0x0D66, 0x0D6F, 0xD36},   {0x0E50, 0x0E59, 0xE20},
    {0x0ED0, 0x0ED9, 0xEA0},  {0x17E0, 0x17E9, 0x17B0},  {0x07C0, 0x07C9, 0x790},   {0x0BE6, 0x0BEF, 0xBB6},
    {0x0F20, 0x0F2F, 0xEF0},  {0x1040, 0x104F, 0x1010},  {0x1090, 0x109F, 0x1060},  {0x1810, 0x181F, 0x17E0},
    {0x1946, 0x194F, 0x1916}, {0x19D0, 0x19D9, 0x19A0},  {0x1B50, 0x1B59, 0x1B20},  {0x1BB0, 0x1BB9, 0x1B80},
    {0x1C40, 0x1C49, 0x1C10}, {0x1C50, 0x1C59, 0x1C20},  {0xA620, 0xA629, 0xA5F0},  {0xA8D0, 0xA8D9, 0xA8A0},
    {0xA900, 0xA909, 0xA8D0}, {0xAA50, 0xAA59, 0xAA20},  {0x104A0, 0x104A9, 0x10470},
};

constexpr size_t kShapeLimit = 7;

// Folding first lets U+00A0, U+202F and U+3000 count as spaces; a tab does not.
bool isSpace(char32_t c) { return foldChar(c) == U' '; }

} // namespace

// Three rows share the negative number kind with index 0, so row order decides: the answer is
// "(#)", not its spaced forms.
const FormatShape* FormatShapes::find(int32_t kind, int32_t index)
{
    for (const FormatShape& row : kShapes) {
        if (row.kind == kind && row.index == index)
            return &row;
    }
    return nullptr;
}

const FormatShape* FormatShapes::withText(std::string_view shape)
{
    for (const FormatShape& row : kShapes) {
        if (row.text == shape)
            return &row;
    }
    return nullptr;
}

char32_t foldChar(char32_t c)
{
    switch (c) {
    case 0x00A0:
    case 0x202F:
    case 0x3000: return U' ';
    case 0x2212:
    case 0xFE63:
    case 0xFF0D: return U'-';
    case 0xFB29:
    case 0xFE62:
    case 0xFF0B: return U'+';
    default: break;
    }
    for (const FoldRange& range : kFoldRanges) {
        if (c >= range.first && c <= range.last)
            return c - range.offset;
    }
    return c;
}

// The position must lie inside the text. An unpaired surrogate comes back as itself with one unit,
// so a caller stepping by the units still moves on. D801 DCA0 gives 0x10000 + 0x400 + 0xA0 =
// 0x104A0, in two units.
char32_t codePointAt(std::u16string_view text, size_t position, size_t& units)
{
    const char16_t lead = text[position];
    if (lead >= 0xD800 && lead <= 0xDBFF && position + 1 < text.size()) {
        const char16_t trail = text[position + 1];
        if (trail >= 0xDC00 && trail <= 0xDFFF) {
            units = 2;
            return 0x10000 + ((char32_t(lead) - 0xD800) << 10) + (char32_t(trail) - 0xDC00);
        }
    }
    units = 1;
    return lead;
}

// The units count the text, not the pattern, as a two-unit digit can match a one-unit one. A
// mismatch leaves them unset, and an empty pattern is no match.
bool matchesFolded(std::u16string_view text, size_t position, std::u16string_view pattern, size_t& units)
{
    size_t at = position;
    size_t inPattern = 0;
    while (inPattern < pattern.size()) {
        if (at >= text.size())
            return false;
        size_t textUnits = 0;
        size_t patternUnits = 0;
        if (foldChar(codePointAt(text, at, textUnits)) != foldChar(codePointAt(pattern, inPattern, patternUnits)))
            return false;
        at += textUnits;
        inPattern += patternUnits;
    }
    units = at - position;
    return !pattern.empty();
}

bool isBidiMark(char16_t c) { return c >= 0x202A && c <= 0x202D; }

// A minus sign of any length is taken at the front, but at the back just one of a single unit. The
// end > first tests keep a lone "-" from being counted at both ends.
AffixShape shapeOfAffix(std::u16string_view affix, std::u16string_view minusSign)
{
    AffixShape result;
    size_t first = 0;
    size_t end = affix.size();
    if (first < end && isBidiMark(affix[first]))
        ++first;
    std::string front;
    std::string back;
    size_t units = 0;
    if (first < end && foldChar(affix[first]) == U'(') {
        front += '(';
        ++first;
    } else if (first < end && matchesFolded(affix, first, minusSign, units)) {
        front += '-';
        first += units;
    }
    // A space stands on its own next to a sign or at either end.
    if (first < end && isSpace(affix[first])) {
        front += ' ';
        ++first;
    }
    if (end > first && foldChar(affix[end - 1]) == U')') {
        back += ')';
        --end;
    } else if (end > first && minusSign.size() == 1 && foldChar(affix[end - 1]) == foldChar(minusSign[0])) {
        back += '-';
        --end;
    }
    if (end > first && isSpace(affix[end - 1])) {
        back += ' ';
        --end;
    }
    result.shape = front;
    if (end > first) {
        result.shape += '$';
        result.runStart = first;
        result.runEnd = end;
    }
    // The back was gathered from the outside in, so it is reversed here: the prefix "kr -"
    // collects "- " and ends as "$ -", which with "#" makes the row "$ -#".
    result.shape.append(back.rbegin(), back.rend());
    if (result.shape.size() > kShapeLimit)
        result.shape.resize(kShapeLimit);
    return result;
}

std::string shapeOfAffixes(std::u16string_view prefix, std::u16string_view suffix, std::u16string_view minusSign)
{
    return shapeOfAffix(prefix, minusSign).shape + "#" + shapeOfAffix(suffix, minusSign).shape;
}

} // namespace coreplayer::globalization
