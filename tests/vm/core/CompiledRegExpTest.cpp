/*
 * Checks the wrapper around the regular expression library: compiling, matching, reading groups
 * and names, and the guard against deep nesting. A pattern is compiled first, a match then fills a
 * RegExpMatchRecord, and groups are read from that record. Offsets and lengths count UTF-8 bytes,
 * not characters. The nesting tests depend on the thread's toplevel, without which the guard does
 * nothing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "VmCoreFixture.h"
#include "vm/core/CompiledRegExp.h"
#include "vm/core/Toplevel.h"

namespace razuvez {
namespace {

class CompiledRegExpTest : public VmCoreFixture {
protected:
    void TearDown() override
    {
        // The toplevel is a per-thread setting, so it is cleared before its core goes away and
        // cannot reach the next test on this thread.
        VmCore::setThreadToplevel(nullptr);
        VmCoreFixture::TearDown();
    }

    // Returns an object even when the pattern does not compile; callers have to ask isCompiled.
    static std::unique_ptr<CompiledRegExp> compiled(const std::string& pattern, uint32_t options = CompiledRegExp::kUtf)
    {
        auto made = std::make_unique<CompiledRegExp>();
        made->compile(pattern.data(), pattern.size(), options);
        return made;
    }
};

TEST_F(CompiledRegExpTest, InvalidPatternsGiveNoCodeAndNeverMatch)
{
    // An unclosed group, a repeat whose minimum exceeds its maximum, a class range that runs
    // backwards and a group name used twice.
    for (const char* pattern : {"(", "a{2,1}", "[z-a]", "(?P<x>a)(?P<x>b)"}) {
        auto regexp = compiled(pattern);
        EXPECT_FALSE(regexp->isCompiled()) << pattern;
        RegExpMatchRecord record;
        EXPECT_LT(regexp->match("a", 1, 0, 0, record), 0) << pattern;
    }
}

TEST_F(CompiledRegExpTest, OutputVectorCarriesByteOffsetsAndUnsetGroups)
{
    auto regexp = compiled("(x)|(é+)");
    const char* subject = "aéé";
    RegExpMatchRecord record;
    // The result is one more than the highest group that took part: group 2 matched, so 3. Each é
    // is two bytes, so the match runs from byte 1, after the a, to byte 5.
    ASSERT_EQ(regexp->match(subject, std::strlen(subject), 0, 0, record), 3);
    EXPECT_EQ(record.start(0), 1u);
    EXPECT_EQ(record.end(0), 5u);
    EXPECT_FALSE(record.took(1));
    EXPECT_TRUE(record.took(2));
    char* text = nullptr;
    EXPECT_EQ(regexp->substring(record, 2, text), 4);
    EXPECT_STREQ(text, "éé");
    // The caller owns the extracted text and has to free it through the class.
    CompiledRegExp::freeSubstring(text);
    // For a group that did not take part the length is -1, not 0, and the pointer is overwritten
    // with null, so the freed text is no longer reachable through it.
    EXPECT_EQ(regexp->substring(record, 1, text), -1);
    EXPECT_EQ(text, nullptr);
}

TEST_F(CompiledRegExpTest, AlwaysOnOptionsApply)
{
    struct Case {
        const char* pattern;
        const char* subject;
        bool matches;
    };
    const Case cases[] = {
        {"^\\w$", "é", true},          // Unicode properties for \w
        {"\\u0041", "A", true},        // \u escapes
        {"[]a", "a", false},           // an empty class matches nothing
        {"(a)?\\1b", "b", true},       // a back reference to an unset group matches empty
    };
    for (const Case& c : cases) {
        auto regexp = compiled(c.pattern);
        ASSERT_TRUE(regexp->isCompiled()) << c.pattern;
        RegExpMatchRecord record;
        // A match gives a positive count and a miss a negative code, so the sign is enough here.
        EXPECT_EQ(regexp->match(c.subject, std::strlen(c.subject), 0, 0, record) > 0, c.matches) << c.pattern;
    }
}

TEST_F(CompiledRegExpTest, NameTableListsGroupNumbersAndNames)
{
    auto regexp = compiled("(?P<year>\\d+)-(?P<month>\\d+)");
    uint32_t count = 0;
    uint32_t entrySize = 0;
    const uint8_t* table = nullptr;
    ASSERT_EQ(regexp->patternInfo(CompiledRegExp::kInfoNameCount, &count), 0);
    ASSERT_EQ(regexp->patternInfo(CompiledRegExp::kInfoNameEntrySize, &entrySize), 0);
    ASSERT_EQ(regexp->patternInfo(CompiledRegExp::kInfoNameTable, &table), 0);
    // Stops before the table is read if the entries are not there. An entry is a two-byte group
    // number, high byte first, followed by a zero-terminated name, and entries lie entrySize bytes
    // apart.
    ASSERT_EQ(count, 2u);
    // Sorted by name: month (2) before year (1).
    EXPECT_EQ((table[0] << 8) | table[1], 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(table + 2), "month");
    EXPECT_EQ((table[entrySize] << 8) | table[entrySize + 1], 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(table + entrySize + 2), "year");
}

TEST_F(CompiledRegExpTest, NestingBeyondTheStackLimitReachesTheCoresCheckAfterTheLibraryReturns)
{
    Toplevel* toplevel = Toplevel::create(core);
    VmCore::setThreadToplevel(toplevel);
    // With the highest possible address as the limit, any stack position counts as beyond it, so
    // two nested groups are enough to trip the guard.
    core->setStackLimit(UINTPTR_MAX);
    auto regexp = compiled("((a))");
    ASSERT_EQ(core->overflowToplevels.size(), 1u);
    EXPECT_EQ(core->overflowToplevels[0], toplevel);
    EXPECT_TRUE(regexp->isCompiled()) << "the player made room, so the second attempt compiles";
    // The overflow handling must leave the thread's toplevel as it was.
    EXPECT_EQ(VmCore::threadToplevel(), toplevel);
}

TEST_F(CompiledRegExpTest, WithoutAThreadToplevelTheGuardNeverTrips)
{
    // The same limit and even deeper nesting, but no toplevel is set for the thread, so the
    // pattern compiles and no overflow is recorded.
    core->setStackLimit(UINTPTR_MAX);
    EXPECT_TRUE(compiled("((((a))))")->isCompiled());
    EXPECT_TRUE(core->overflowToplevels.empty());
}

} // namespace
} // namespace razuvez
