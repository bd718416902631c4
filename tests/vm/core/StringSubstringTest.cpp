/*
 * Takes substrings and follows where their characters live: in a shared string, in a master, or in
 * a buffer of their own. substring, substrByLength and slice differ in how they read their bounds.
 * A dependent string holds a reference on its master, and pruneDependent, makeIndependent and
 * detachFromRange are checked for when they replace that link with a copy and for leaving the text
 * unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "StringFixture.h"

namespace razuvez {
namespace {

using StringSubstringTest = StringFixture;

TEST_F(StringSubstringTest, SharedResultsForWholeEmptyAndSmallOneUnitRanges)
{
    String* s = narrow("abcdef");
    EXPECT_EQ(s->substring(0, 6), s);
    EXPECT_EQ(s->substring(-5, 99), s);
    EXPECT_EQ(s->substring(3, 3), core->emptyString());
    EXPECT_EQ(s->substring(4, 2), core->emptyString());
    EXPECT_EQ(s->substring(1, 2), core->oneCharString('b'));
    String* high = narrow("a\xE9")->substring(1, 2);
    EXPECT_TRUE(high->isDependent()) << "units of 128 and above are not shared";
    EXPECT_EQ(high->charCodeAtIndex(0), 0xE9);
}

TEST_F(StringSubstringTest, DependentStringsPointIntoTheOneMaster)
{
    String* s = narrow("hello, world");
    // Marked before the substring is taken, so that the dependent string can be checked for the
    // flag.
    s->markAscii();
    String* middle = s->substring(3, 10);
    EXPECT_TRUE(middle->isDependent());
    EXPECT_EQ(middle->master(), s);
    EXPECT_TRUE(middle->isKnownAscii()) << "flags of the master";
    EXPECT_EQ(middle->charsLeft(), 0u);
    // middle starts at 3 and inner at 2 within it, so the offset into s is 3 + 2 = 5.
    String* inner = middle->substring(2, 5);
    EXPECT_EQ(inner->master(), s) << "never a dependent of a dependent";
    EXPECT_EQ(inner->dependentOffset(), 5u);
    EXPECT_EQ(unitsOf(inner), u", w");

    String* w = wide(u"\u0100\u0101\u0102\u0103");
    // Two steps of one unit each make two units, and at two bytes a unit the offset is 4.
    String* wideInner = w->substring(1, 3)->substring(1, 2);
    EXPECT_EQ(wideInner->dependentOffset(), 4u) << "byte offsets";
    EXPECT_EQ(unitsOf(wideInner), u"\u0102");
}

TEST_F(StringSubstringTest, SubstrByLengthAndSliceCountFromTheEnd)
{
    String* s = narrow("abcdef");
    struct Case {
        const char* name;
        String* (*take)(String*);
        std::u16string expected;
    };
    // Negative starts count from the end and stop at 0: -3 of 6 becomes 3, -99 becomes 0. A
    // negative length is also added to 6, so substr 1, -2 takes 4 units, while the -1 of a slice
    // is an end index, 5.
    const Case cases[] = {
        {"substr -3, 2", [](String* x) { return x->substrByLength(-3, 2); }, u"de"},
        {"substr 1, -2", [](String* x) { return x->substrByLength(1, -2); }, u"bcde"},
        {"substr -99, 2", [](String* x) { return x->substrByLength(-99, 2); }, u"ab"},
        {"substr 9, 2", [](String* x) { return x->substrByLength(9, 2); }, u""},
        {"substr 2, 99", [](String* x) { return x->substrByLength(2, 99); }, u"cdef"},
        {"slice -3, -1", [](String* x) { return x->slice(-3, -1); }, u"de"},
        {"slice 4, 2", [](String* x) { return x->slice(4, 2); }, u""},
        {"slice 2, 99", [](String* x) { return x->slice(2, 99); }, u"cdef"},
        {"slice -99, 1", [](String* x) { return x->slice(-99, 1); }, u"a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unitsOf(c.take(s)), c.expected) << c.name;
}

TEST_F(StringSubstringTest, PruningCopiesOnlySmallDependentsOfLargeMasters)
{
    String* master = narrow(std::string(100, 'm'));
    // 59 of 100 bytes leaves 41 unused, just past the 40 that are tolerated; 60 leaves exactly 40
    // and stays dependent.
    String* small = master->substring(0, 59);
    small->pruneDependent();
    EXPECT_TRUE(small->isDynamic());
    EXPECT_EQ(small->master(), nullptr);
    EXPECT_EQ(unitsOf(small), std::u16string(59, u'm'));
    String* large = master->substring(0, 60);
    large->pruneDependent();
    EXPECT_TRUE(large->isDependent()) << "within 40 bytes of the master";

    String* wideMaster = wide(std::u16string(100, u'\u0100'));
    String* wideLarge = wideMaster->substring(0, 80);
    wideLarge->pruneDependent();
    EXPECT_TRUE(wideLarge->isDependent()) << "within 20 units for 16-bit strings";
    // Leaves 21 units unused, one more than the limit, so it is copied.
    String* wideSmall = wideMaster->substring(0, 79);
    wideSmall->pruneDependent();
    EXPECT_TRUE(wideSmall->isDynamic());
}

TEST_F(StringSubstringTest, MakeIndependentDropsTheMasterReference)
{
    String* master = narrow("0123456789");
    String* part = master->substring(2, 8);
    EXPECT_EQ(master->refCount(), 1u);
    part->makeIndependent();
    EXPECT_EQ(master->refCount(), 0u);
    EXPECT_TRUE(part->isDynamic());
    EXPECT_EQ(unitsOf(part), u"234567");
    // charsLeft is the spare room after the 6 units, so the two together must fill the block the
    // collector allotted.
    EXPECT_EQ(part->charsLeft() + 6, TVgc::GC::sizeOf(part->chars8()));
}

TEST_F(StringSubstringTest, DetachFromRangeCopiesStaticStringsInsideTheRange)
{
    static const char kBlock[] = "name-one name-two";
    String* inside = String::createLatin1(gc, kBlock + 9, 8, String::kWidthAny, true);
    String* outside = core->newStringLatin1CString("elsewhere");
    inside->detachFromRange(kBlock, sizeof kBlock);
    outside->detachFromRange(kBlock, sizeof kBlock);
    EXPECT_TRUE(inside->isDynamic());
    EXPECT_EQ(unitsOf(inside), u"name-two");
    EXPECT_TRUE(outside->isStatic());
    // The text of this string does not lie in kBlock, yet a dependent string is copied all the
    // same.
    String* dependent = narrow("abcdef")->substring(1, 4);
    dependent->detachFromRange(kBlock, sizeof kBlock);
    EXPECT_TRUE(dependent->isDynamic());
}

} // namespace
} // namespace razuvez
