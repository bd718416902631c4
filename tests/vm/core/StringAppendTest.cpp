/*
 * Checks when appending to a string can write into the receiver's buffer and when it must copy. In
 * place, the result is a dependent string that shares its master's buffer; otherwise it is a new
 * dynamic string. Writing in place needs a receiver that ends the used part of the buffer, enough
 * room, and a buffer wide enough for the new units. The tests tell the two outcomes apart by
 * isDependent(), isDynamic() and master(), and check that older strings keep their text.
 */
#include <gtest/gtest.h>

#include <vector>

#include "StringFixture.h"

namespace razuvez {
namespace {

class StringAppendTest : public StringFixture {
protected:
    String* appendNarrow(String* s, const char* text)
    {
        return s->appendChars(nullptr, text, int32_t(std::char_traits<char>::length(text)), String::k8);
    }
};

TEST_F(StringAppendTest, SecondAppendToTheSameReceiverCopies)
{
    String* a = String::createDynamic(gc, "a", 1, String::k8, true);
    ASSERT_GT(a->charsLeft(), 0u);
    String* first = appendNarrow(a, "b");
    EXPECT_TRUE(first->isDependent());
    EXPECT_EQ(first->master(), a);
    EXPECT_EQ(first->chars8(), a->chars8()) << "in place: one buffer";

    // The buffer already holds "ab" while a still ends after one unit. Writing here again would
    // overwrite a unit that belongs to first, even though the letter happens to be the same.
    String* second = appendNarrow(a, "b");
    EXPECT_TRUE(second->isDynamic()) << "a no longer ends the buffer's used part";
    EXPECT_NE(second->chars8(), a->chars8());
    EXPECT_EQ(unitsOf(first), u"ab");
    EXPECT_EQ(unitsOf(second), u"ab");
    EXPECT_EQ(unitsOf(a), u"a");
}

TEST_F(StringAppendTest, RepeatedAppendsToTheLatestResultFillOneBuffer)
{
    // Room for 40 more units, which the 20 appends of two units use up exactly.
    String* s = String::createDynamic(gc, "x", 1, String::k8, true, 40);
    std::vector<String*> results;
    std::u16string expected = u"x";
    for (int i = 0; i < 20; ++i) {
        s = appendNarrow(s, "yz");
        results.push_back(hold(s));
        expected += u"yz";
    }
    String* base = results.front()->master();
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i]->master(), base) << i;
        // Result i has 3 + 2 * i units: "xyz" for the first, 41 units for the last. Later appends
        // must not lengthen the earlier results.
        EXPECT_EQ(unitsOf(results[i]), expected.substr(0, 3 + 2 * i));
    }
    EXPECT_EQ(base->length(), 1) << "the master keeps its own characters";
}

TEST_F(StringAppendTest, AGrownBufferIsSharedByTheAppendsThatFollow)
{
    String* s = String::createDynamic(gc, "ab", 2, String::k8, true);
    // A dependent string has no buffer of its own, so the room left is asked of its master. The
    // loop ends with a full buffer, which forces the next append to grow.
    while ((s->isDependent() ? s->master() : s)->charsLeft() > 0)
        s = appendNarrow(s, "c");
    String* grown = appendNarrow(s, "d");
    ASSERT_TRUE(grown->isDynamic());
    EXPECT_GE(grown->charsLeft() + grown->length(), 32u) << "at least 32 units of capacity";
    String* next = appendNarrow(grown, "e");
    EXPECT_EQ(next->master(), grown);
}

TEST_F(StringAppendTest, WideUnitsNeverGoIntoANarrowBuffer)
{
    String* a = String::createDynamic(gc, "ab", 2, String::k8, true, 8);
    const char16_t euro = u'\u20ac';
    // The buffer has room, but its units are 8 bits wide, so the result is a 16-bit copy.
    String* mixed = a->appendChars(nullptr, &euro, 1, String::k16);
    EXPECT_TRUE(mixed->isDynamic());
    EXPECT_FALSE(mixed->is8Bit());
    EXPECT_EQ(unitsOf(mixed), u"ab\u20ac");
    String* after = appendNarrow(a, "c");
    EXPECT_TRUE(after->isDependent()) << "the narrow buffer's room is untouched";
}

TEST_F(StringAppendTest, NarrowUnitsAreWidenedIntoAWideBuffer)
{
    String* w = String::createUtf16(gc, u"\u0100", 1);
    // The escape ends at z, which is no hex digit, so these are two units. The first must widen to
    // 0x00E9; extending the sign of a char would give 0xFFE9.
    String* grown = w->appendChars(nullptr, "\xE9z", 2, String::k8);
    EXPECT_EQ(grown->master(), w);
    EXPECT_EQ(unitsOf(grown), u"\u0100\u00e9z");
}

TEST_F(StringAppendTest, StaticAndMiddleReceiversCopy)
{
    String* borrowed = core->newStringLatin1CString("static");
    String* fromStatic = appendNarrow(borrowed, "!");
    EXPECT_TRUE(fromStatic->isDynamic());
    EXPECT_EQ(unitsOf(fromStatic), u"static!");

    String* whole = String::createDynamic(gc, "abcdef", 6, String::k8, true, 16);
    String* head = whole->substring(0, 3);
    // head ends at unit 3 but the used part at 6, so an X written in place would replace the d of
    // whole.
    String* branched = appendNarrow(head, "X");
    EXPECT_TRUE(branched->isDynamic()) << "head does not end the used part";
    EXPECT_EQ(unitsOf(branched), u"abcX");
    EXPECT_EQ(unitsOf(whole), u"abcdef");
    String* tail = whole->substring(3, 6);
    // tail ends at unit 6, where the used part ends, so the g goes in right behind it. whole keeps
    // its length of 6 and does not see it.
    String* extended = appendNarrow(tail, "g");
    EXPECT_EQ(extended->master(), whole) << "a dependent receiver that ends the used part";
    EXPECT_EQ(unitsOf(extended), u"defg");
}

TEST_F(StringAppendTest, AppendAndConcatShortCuts)
{
    String* s = narrow("abc");
    EXPECT_EQ(s->append(nullptr), s);
    EXPECT_EQ(s->append(core->emptyString()), s);
    EXPECT_EQ(String::concat(core->emptyString(), s), s);
    EXPECT_EQ(String::concat(nullptr, s), s);
    EXPECT_EQ(core->emptyString()->appendChars(nullptr, "q", 1, String::k8), core->oneCharString('q'));
    // The string is source and receiver at once, so its own characters must still be readable
    // while they are appended.
    EXPECT_EQ(unitsOf(s->append(s)), u"abcabc");
    EXPECT_EQ(unitsOf(String::concat(s, wide(u"\u0101"))), u"abc\u0101");
    // An empty string without a buffer: the append has to make one first. The string itself stays
    // empty, which the comparison with a wide empty string relies on.
    String* bufferless = String::createDynamic(gc, nullptr, 0, String::k8, false);
    EXPECT_EQ(unitsOf(bufferless->appendChars(nullptr, "ab", 2, String::k8)), u"ab");
    EXPECT_TRUE(bufferless->equals(String::createDynamic(gc, nullptr, 0, String::k16, false)));
}

} // namespace
} // namespace razuvez
