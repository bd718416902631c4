#pragma once

// The shapes of formatted numbers: which of the script's negative and
// positive formats a text's affixes stand for ("#" the number, "$" the
// currency text, "-" the minus sign, "(" and ")", " " a space), and the
// folding of look-alike characters under every comparison of number text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace coreplayer::globalization {

enum ShapeKind : int32_t {
    kNegativeCurrencyShape = 1,
    kPositiveCurrencyShape = 2,
    kNegativeNumberShape = 3,
    kBareNumberShape = 4,
};

struct FormatShape {
    std::string_view text;
    int32_t index;
    int32_t kind;
    uint32_t compatibility;
};

class FormatShapes {
public:
    // The row of the kind and index; null when none.
    static const FormatShape* find(int32_t kind, int32_t index);
    // The first row whose text is the shape, of any kind; null when none.
    static const FormatShape* withText(std::string_view shape);
};

// A character as number text compares it: full-width forms as ASCII, the
// digits of the national digit sets as ASCII digits, the spaces and minus
// and plus signs of other scripts as theirs.
char32_t foldChar(char32_t c);
// The code point at the position (a valid surrogate pair is one), and its units.
char32_t codePointAt(std::u16string_view text, size_t position, size_t& units);
// True when the pattern matches the text at the position, folded; the units matched.
bool matchesFolded(std::u16string_view text, size_t position, std::u16string_view pattern, size_t& units);
bool isBidiMark(char16_t c);

// The shape of one affix: shape characters, and where the run that became
// "$" lies in it (start equal to end when there is none).
struct AffixShape {
    std::string shape;
    size_t runStart = 0;
    size_t runEnd = 0;
    bool hasRun() const { return runEnd > runStart; }
};

AffixShape shapeOfAffix(std::u16string_view affix, std::u16string_view minusSign);
// The prefix's shape, "#", the suffix's shape.
std::string shapeOfAffixes(std::u16string_view prefix, std::u16string_view suffix, std::u16string_view minusSign);

} // namespace coreplayer::globalization
