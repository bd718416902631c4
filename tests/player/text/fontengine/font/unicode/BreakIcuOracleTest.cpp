#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <unicode/ubrk.h>
#include <vector>

#include "player/text/fontengine/font/unicode/BreakStateMachines.h"
#include "player/text/fontengine/font/unicode/UnicodeProperties.h"

namespace fontengine {
namespace break_icu_oracle_test {

// Random text over characters whose classes and rules are the same in 7.0
// and in ICU: no doubled spaces (later Unicode keeps them together), no
// number punctuation in line text (later number rules), no hyphen at a word's
// start (ICU keeps it with what follows), no colon in words (ICU does not
// take it as a letter joiner), no small kana (CJ) or emoji.
std::u16string randomText(std::mt19937& random, const std::u16string& alphabet, size_t length)
{
    std::u16string text;
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    while (text.size() < length) {
        char16_t c = alphabet[pick(random)];
        if (c == u' ' && !text.empty() && text.back() == u' ')
            continue;
        if (c == u'-' && (text.empty() || text.back() == u' '))
            continue;
        text += c;
    }
    return text;
}

struct RecordedBreaks {
    const std::u16string* text;
    bool lines;
    std::vector<int32_t> positions;
    static uint32_t classAt(void* context, int32_t position)
    {
        auto* self = static_cast<RecordedBreaks*>(context);
        uint32_t c = (*self->text)[size_t(position)];
        return self->lines ? lineBreakClass(c) : wordBreakClass(c);
    }
    static void record(void* context, int32_t position, int32_t)
    {
        static_cast<RecordedBreaks*>(context)->positions.push_back(position);
    }
};

std::string hexOf(const std::u16string& text)
{
    std::string out;
    char unit[8];
    for (char16_t c : text) {
        std::snprintf(unit, sizeof unit, "%04X ", unsigned(c));
        out += unit;
    }
    return out;
}

std::vector<int32_t> ourBreaks(const std::u16string& text, bool lines)
{
    RecordedBreaks breaks{&text, lines, {}};
    BreakSource source{&RecordedBreaks::classAt, &RecordedBreaks::record, &breaks};
    if (lines)
        findLineBreaks(0, int32_t(text.size()), source);
    else
        findWordBreaks(0, int32_t(text.size()), source);
    return breaks.positions;
}

std::vector<int32_t> icuBreaks(const std::u16string& text, UBreakIteratorType type)
{
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* iterator =
        ubrk_open(type, "en", reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status));
    std::vector<int32_t> out;
    for (int32_t at = ubrk_first(iterator); at != UBRK_DONE; at = ubrk_next(iterator)) {
        if (type != UBRK_LINE || at != 0)
            out.push_back(at);
    }
    ubrk_close(iterator);
    return out;
}

TEST(BreakIcuOracleTest, WordBoundariesOfRandomTextAgreeWithIcu)
{
    std::mt19937 random(7);
    const std::u16string alphabet = u"abcXYZ019 .,'-\"\u05D0\u05D1\u0301";
    for (int round = 0; round < 3000; ++round) {
        std::u16string text = randomText(random, alphabet, 1 + round % 12);
        ASSERT_EQ(ourBreaks(text, false), icuBreaks(text, UBRK_WORD))
            << hexOf(text);
    }
}

TEST(BreakIcuOracleTest, LineBreaksOfRandomTextAgreeWithIcu)
{
    std::mt19937 random(14);
    const std::u16string alphabet = u"abcXYZ019 -()!?\u05D0\u05D1\u0301\u6F22\u5B57\u3042\u3044";
    for (int round = 0; round < 3000; ++round) {
        std::u16string text = randomText(random, alphabet, 1 + round % 12);
        ASSERT_EQ(ourBreaks(text, true), icuBreaks(text, UBRK_LINE)) << hexOf(text);
    }
}

} // namespace break_icu_oracle_test
} // namespace fontengine
