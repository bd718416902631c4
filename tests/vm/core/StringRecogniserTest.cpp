/*
 * Asks strings whether their text is an array index, an integer atom, blank or a number, and
 * checks the answers and the flags that remember them. The first two questions are linked: parsing
 * an index can also settle whether the string is an integer atom, so later calls on the same
 * string must agree with what was stored. Dependent strings must give the same answers without
 * storing one, because they need their master field.
 */
#include <gtest/gtest.h>

#include "StringFixture.h"

namespace razuvez {
namespace {

using StringRecogniserTest = StringFixture;

TEST_F(StringRecogniserTest, ArrayIndicesAndIntegerAtoms)
{
    struct Case {
        const char* text;
        bool index;
        uint32_t value;
        bool intAtom;
    };
    // The two limits differ: 4294967294 (2^32 - 2) is the largest index, while integer atoms stop
    // at 268435455 (2^28 - 1). So 268435456 is an index but not an atom.
    const Case cases[] = {
        {"0", true, 0, true},
        {"7", true, 7, true},
        {"00", false, 0, false},
        {"01", false, 0, false},
        {"-1", false, 0, false},
        {"", false, 0, false},
        {"12a", false, 0, false},
        {" 1", false, 0, false},
        {"4294967295", false, 0, false},
        {"4294967294", true, 4294967294u, false},
        {"268435455", true, 268435455, true},
        {"268435456", true, 268435456, false},
        {"99999999999", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each question on a fresh string and then again on the cached answer.
        String* s = narrow(c.text);
        // A second string, so that the first intAtom call is not answered from what
        // parseArrayIndex stored on s.
        String* t = narrow(c.text);
        for (int round = 0; round < 2; ++round) {
            uint32_t value = 12345;
            EXPECT_EQ(s->parseArrayIndex(value), c.index);
            if (c.index) {
                EXPECT_EQ(value, c.value);
            }
            EXPECT_EQ(t->intAtom(), c.intAtom ? intAtom(c.value) : 0);
        }
    }
}

TEST_F(StringRecogniserTest, AnswersAreCachedInTheString)
{
    String* index = narrow("123");
    uint32_t value;
    ASSERT_TRUE(index->parseArrayIndex(value));
    EXPECT_TRUE(index->flags() & String::kArrayIndexCached);
    EXPECT_EQ(index->intAtom(), intAtom(123));
    String* big = narrow("4294967294");
    ASSERT_TRUE(big->parseArrayIndex(value));
    EXPECT_TRUE(big->flags() & String::kNotIntAtom) << "known not to be an integer atom";
    String* word = narrow("word");
    EXPECT_FALSE(word->parseArrayIndex(value));
    EXPECT_TRUE(word->flags() & String::kNotArrayIndex);
    EXPECT_TRUE(word->flags() & String::kNotIntAtom);
}

TEST_F(StringRecogniserTest, DependentStringsAnswerWithoutCaching)
{
    String* master = narrow("x42x");
    // The end is exclusive, so this is "42", cut from the middle of a master that is not itself a
    // number.
    String* digits = master->substring(1, 3);
    uint32_t value = 0;
    EXPECT_TRUE(digits->parseArrayIndex(value));
    EXPECT_EQ(value, 42u);
    EXPECT_EQ(digits->intAtom(), intAtom(42));
    EXPECT_EQ(digits->master(), master) << "the master field is not a cache";
    EXPECT_FALSE(digits->flags() & (String::kArrayIndexCached | String::kIntAtomCached));
}

TEST_F(StringRecogniserTest, SpaceOnlyAndNumbers)
{
    EXPECT_TRUE(narrow("")->isSpaceOnly());
    EXPECT_TRUE(narrow(" \t\r\n")->isSpaceOnly());
    EXPECT_FALSE(narrow(" x ")->isSpaceOnly());
    EXPECT_FALSE(wide(u"\u00a0")->isSpaceOnly());
    EXPECT_EQ(narrow(" 1.5e3 ")->toNumber(), 1500.0);
    EXPECT_EQ(wide(u"\u0020-2")->toNumber(), -2.0);
}

} // namespace
} // namespace razuvez
