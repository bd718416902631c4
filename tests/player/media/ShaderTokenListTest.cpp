/*
 * Builds token lists and compares the raw 32-bit words with expected ones, then follows how the
 * buffer grows. Lists come either from create(), which starts with room for 16 tokens and hands
 * ownership to the caller, or from the default constructor, which starts with no buffer. The
 * static append functions write into a list passed to them, and tokensOf copies the result out for
 * comparison.
 */
#include "player/media/ShaderTokenList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "vm/gc/HeapFixture.h"
#include "vm/platform/PlatformOutput.h"

namespace coreplayer {
namespace {

class ShaderTokenListTest : public TVgc::HeapFixture {};

std::vector<uint32_t> tokensOf(const ShaderTokenList& list)
{
    return std::vector<uint32_t>(list.tokens(), list.tokens() + list.count());
}

TEST_F(ShaderTokenListTest, DefinesAConstantRegisterInSixTokens)
{
    std::unique_ptr<ShaderTokenList> list(ShaderTokenList::create());
    const uint32_t registerNumber = 3;
    ShaderTokenList::appendConstantDefinition(*list, &registerNumber, 1.0f, 0.0f, 0.5f, 2.0f);
    // The leading 05 matches the five tokens that follow the first. The second carries register
    // number 3 in its low bits, and the rest are the bit patterns of 1, 0, 0.5 and 2.
    EXPECT_EQ(tokensOf(*list),
              (std::vector<uint32_t>{0x05000051, 0xA00F0003, 0x3F800000, 0x00000000, 0x3F000000, 0x40000000}));
}

TEST_F(ShaderTokenListTest, RelativeAddressingAddsOneParameterToVertexInstructions)
{
    // Bit 63 of a source marks it indirect; the "both direct" case sets the 56 low bits to show
    // that they don't count.
    constexpr uint64_t kIndirect = uint64_t(0x80) << 56;
    struct Case {
        const char* what;
        int32_t kind;
        uint64_t source0, source1;
        int32_t answer;
    };
    const Case cases[] = {
        {"first source indirect", kVertexProgram, kIndirect | 5, 7, 1},
        {"second source indirect", kVertexProgram, 5, kIndirect, 1},
        {"both indirect: still one token", kVertexProgram, kIndirect, kIndirect, 1},
        {"both direct", kVertexProgram, 0x00ffffffffffffff, 0, 0},
        {"fragment program", kFragmentProgram, kIndirect, kIndirect, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ShaderTokenList> list(ShaderTokenList::create());
        list->append(0xFFFE0200);
        list->append(0x04000002);
        list->append(0x800F0000);
        const AgalInstruction instruction{1, 0, {c.source0, c.source1}};
        // The last argument is the index of the instruction's first token, which must be patched
        // after the fact: its top byte goes from 04 to 05 when the parameter is appended.
        EXPECT_EQ(ShaderTokenList::appendRelativeAddress(c.kind, instruction, *list, 1), c.answer);
        std::vector<uint32_t> expected{0xFFFE0200, 0x04000002, 0x800F0000};
        if (c.answer) {
            expected[1] = 0x05000002;
            expected.push_back(0xB0000000);
        }
        EXPECT_EQ(tokensOf(*list), expected);
    }
}

TEST_F(ShaderTokenListTest, GrowsInStepsOf32TokensKeepingWhatWasWritten)
{
    struct Case {
        uint64_t reserve;
        uint64_t written; // appended after the reserve
        uint64_t capacity;
    };
    // From 16: 16 + 6 + 32 cut to 32, then 32 + 6 + 32 cut to 64, then
    // 64 + 100 + 32 cut to 192.
    const Case steps[] = {{6, 6, 16}, {6, 6, 16}, {6, 6, 32}, {6, 6, 32}, {6, 6, 32}, {6, 6, 64}, {100, 0, 192}};
    std::unique_ptr<ShaderTokenList> list(ShaderTokenList::create());
    EXPECT_EQ(list->capacity(), 16u);
    uint32_t next = 0;
    // The count runs 6, 12, 18, 24, 30, 36, so the third reserve (12 + 6 > 16) and the sixth (30 +
    // 6 > 32) are the first to overflow their buffers. The last needs 136 places and has 64.
    for (const Case& step : steps) {
        list->reserve(step.reserve);
        EXPECT_EQ(list->capacity(), step.capacity) << "at " << list->count();
        for (uint64_t i = 0; i < step.written; ++i)
            list->append(next++);
    }
    for (uint32_t i = 0; i < next; ++i)
        ASSERT_EQ(list->tokens()[i], i);
}

TEST_F(ShaderTokenListTest, AListWithoutBufferGrowsFromNothingAndReleasesNothing)
{
    {
        const ShaderTokenList empty;
        EXPECT_EQ(empty.tokens(), nullptr);
    }
    ShaderTokenList list;
    list.append(7);
    // The growth rule holds from zero too: 0 + 1 + 32 cut to 32.
    EXPECT_EQ(list.capacity(), 32u);
    EXPECT_EQ(tokensOf(list), std::vector<uint32_t>{7});
}

void printToStandardError(const char* text)
{
    std::fputs(text, stderr);
}

using ShaderTokenListDeathTest = ShaderTokenListTest;

TEST_F(ShaderTokenListDeathTest, ABillionTokensStopTheProcess)
{
    // From an empty list the rule gives 2^30 tokens of four bytes, 4 GiB. The hook sends the
    // message to stderr, where EXPECT_DEATH looks for it, and is set inside the statement so that
    // it stays in the child process.
    EXPECT_DEATH(
        {
            razuvez::setPrintHook(printToStandardError);
            ShaderTokenList list;
            list.reserve((uint64_t(1) << 30) - 32);
        },
        "attempting to allocate too-large object");
}

} // namespace
} // namespace coreplayer
