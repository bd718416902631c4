/*
 * Checks that the core's intern table holds one string per text, whatever form the text arrives
 * in. Tests intern through one entry point and look up through another, comparing pointers, since
 * interned strings of equal text must be the same object. Others watch the live count and
 * capacity, to show that finding adds nothing and that growth loses no name.
 */
#include <gtest/gtest.h>

#include <string>

#include "StringFixture.h"
#include "vm/core/StringInternTable.h"

namespace razuvez {
namespace {

using StringInterningTest = StringFixture;

TEST_F(StringInterningTest, InterningTwiceGivesOneStringAndMakesNoSecond)
{
    String* first = core->internLatin1("some name");
    // The count is read after the first intern, so the second must leave it as it is.
    const uint32_t live = core->stringTable().liveCount();
    String* second = core->internLatin1("some name");
    EXPECT_EQ(first, second);
    EXPECT_EQ(core->stringTable().liveCount(), live);
    EXPECT_TRUE(first->isInterned());
    EXPECT_EQ(first->refCount(), 1u) << "the table's counted reference";
}

TEST_F(StringInterningTest, EveryInputFormFindsTheSameString)
{
    // The name is entered once as Latin-1; the lines below reach it from UTF-16, UTF-8, a string
    // object, a substring and an atom. In "a caf\xE9!" the name takes units 2 to 5, hence the
    // range 2, 6.
    String* name = core->internLatin1("caf\xE9", 4);
    EXPECT_EQ(core->internUtf16(u"caf\u00e9"), name);
    EXPECT_EQ(core->internUtf8("caf\xC3\xA9", -1), name);
    EXPECT_EQ(core->internStringObject(wide(u"caf\u00e9")), name);
    EXPECT_EQ(core->internSubstring(narrow("a caf\xE9!"), 2, 6), name);
    EXPECT_EQ(core->internStringAtom(narrow("caf\xE9")->toAtom()), name);
    EXPECT_EQ(core->findInternedUtf8("caf\xC3\xA9", -1), name);
    EXPECT_EQ(core->internCString("null"), core->convertToString(nullObjectAtom));
}

// A name interned from a text made for the moment stays readable after the
// text is gone, and the next intern of the same text finds it.
TEST_F(StringInterningTest, ACStringNameOutlivesTheTextItCameFrom)
{
    String* name = nullptr;
    {
        std::string transient = "collation";
        transient += "_name";
        name = core->internCString(transient.c_str());
        // Overwriting the buffer before it is freed means a name that still pointed into it would
        // read as x's.
        transient.assign(transient.size(), 'x');
    }
    EXPECT_EQ(core->internLatin1("collation_name"), name);
    EXPECT_EQ(name->length(), 14);
    EXPECT_EQ(name->charCodeAtIndex(0), 'c');
}

TEST_F(StringInterningTest, IntegersAndTheirTextAreOneString)
{
    EXPECT_EQ(core->internInt(-1), core->internLatin1("-1"));
    EXPECT_EQ(core->internInt(42), core->internLatin1("42"));
    EXPECT_EQ(core->internLatin1("7"), core->internInt(7));
    // The number 42 is written without a leading zero, so "042" is another text and another
    // string.
    EXPECT_NE(core->internLatin1("042"), core->internInt(42));
    EXPECT_EQ(core->internInt(0), core->oneCharString('0'));
    // 2147483648 is one more than the largest int32 and so takes the unsigned path.
    String* big = core->internUint(2147483648u);
    EXPECT_TRUE(big->equalsLatin1("2147483648"));
    EXPECT_EQ(core->internLatin1("2147483648"), big);
    EXPECT_EQ(core->internUint(5), core->internInt(5));
    EXPECT_EQ(core->internDouble(0.5), core->internLatin1("0.5"));
}

TEST_F(StringInterningTest, InterningAnExistingStringKeepsOrPrunesIt)
{
    String* s = narrow("fresh");
    // No equal text is in the table yet, so the given object becomes the interned string and no
    // copy is made.
    EXPECT_EQ(core->internStringObject(s), s) << "entered itself";
    EXPECT_TRUE(s->isInterned());
    EXPECT_EQ(core->internStringObject(nullptr), nullptr);

    // The tail is 4 units of a master of 204. Interning gives it characters of its own while the
    // object stays the same, so a long-lived name does not keep the 200 other units in memory.
    String* master = narrow(std::string(200, 'q') + "tail");
    String* tail = master->substring(200, 204);
    EXPECT_EQ(core->internStringObject(tail), tail);
    EXPECT_TRUE(tail->isDynamic()) << "a small dependent does not pin its large master";
    EXPECT_EQ(core->internSubstring(master, 200, 204), tail);
    // A range that covers the whole string interns the master itself.
    EXPECT_EQ(core->internSubstring(master, 0, 204), master);
}

TEST_F(StringInterningTest, FindingDoesNotMakeOrGrow)
{
    StringInternTable& table = core->stringTable();
    const uint32_t live = table.liveCount();
    const uint32_t capacity = table.capacity();
    String* found = nullptr;
    EXPECT_EQ(core->findInternedUtf8("never interned", -1), nullptr);
    EXPECT_EQ(core->findInternedUtf8("n\xC3\xA9ver \xE2\x82\xAC", -1), nullptr);
    EXPECT_FALSE(core->findInternedUint(987654, found));
    // 3000000000 is beyond int32, so both number ranges are tried, first as misses and then as
    // hits.
    EXPECT_FALSE(core->findInternedUint(3000000000u, found));
    EXPECT_EQ(table.liveCount(), live);
    EXPECT_EQ(table.capacity(), capacity);

    core->internInt(987654);
    EXPECT_TRUE(core->findInternedUint(987654, found));
    EXPECT_TRUE(found->equalsLatin1("987654"));
    core->internUint(3000000000u);
    EXPECT_TRUE(core->findInternedUint(3000000000u, found));
    EXPECT_TRUE(found->equalsLatin1("3000000000"));
    std::string longText(5000, 'l');
    core->internLatin1(longText.c_str());
    EXPECT_NE(core->findInternedUtf8(longText.c_str(), -1), nullptr) << "scratch memory beyond the stack buffer";
}

TEST_F(StringInterningTest, StrictUtf8InterningRefusesMalformedText)
{
    EXPECT_EQ(core->internUtf8("bad \x80", -1, false, true), nullptr);
    // The lenient form keeps the bad byte as the unit U+0080, giving five units.
    EXPECT_TRUE(core->internUtf8("bad \x80", -1, false, false)->equalsUtf16(u"bad \u0080", 5));
}

TEST_F(StringInterningTest, TheTableGrowsBeyondFourFifthsFull)
{
    StringInternTable& table = core->stringTable();
    ASSERT_EQ(table.capacity(), 1024u);
    std::vector<String*> names;
    // The loop runs until the capacity changes. Each name is held, because a collection on the way
    // would otherwise drop names and put off the growth.
    for (int i = 0; table.capacity() == 1024; ++i)
        names.push_back(hold(core->internLatin1(("grow" + std::to_string(i)).c_str())));
    EXPECT_EQ(table.capacity(), 2048u);
    // The table grows when one more entry would reach four fifths: 819 live names give 819 * 5 + 5
    // = 4100, which is at least 1024 * 4 = 4096.
    EXPECT_GE(uint64_t(table.liveCount()) * 5 + 5, uint64_t(1024) * 4);
    // After the move to the larger table each text must still lead to the same object.
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(core->internLatin1(("grow" + std::to_string(i)).c_str()), names[i]);
}

} // namespace
} // namespace razuvez
