/*
 * Builds short instruction sequences through the chained builder calls and inspects the method
 * body that finish() returns. Labels are created first, bound to positions as code is appended,
 * and resolved to offsets in finish(). The same call works out stack, local and scope limits,
 * unless the caller supplies them.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tools/abc/CodeBuilder.h"

namespace abcasm {
namespace {

using namespace razuvez;

TEST(CodeBuilderTest, FixesBranchesUpForwardsAndBackwards)
{
    CodeBuilder code;
    Label top = code.newLabel();
    Label end = code.newLabel();
    // Offsets count from the end of the branch instruction. The forward one ends at 5 and aims at
    // 9, giving 4; the jump ends at 9 and aims at 0, giving -9, or 0xF7 0xFF 0xFF.
    code.bind(top).op(OP_pushtrue).branch(OP_iftrue, end).branch(OP_jump, top).bind(end).op(OP_returnvoid);
    const std::vector<uint8_t> expected = {OP_pushtrue, OP_iftrue, 4, 0, 0, OP_jump, 0xF7, 0xFF, 0xFF, OP_returnvoid};
    EXPECT_EQ(code.finish(0).code, expected);
}

TEST(CodeBuilderTest, ExceptionEntriesTakeTheirLabelsOffsets)
{
    CodeBuilder code;
    Label from = code.newLabel();
    Label to = code.newLabel();
    Label target = code.newLabel();
    // Two one-byte instructions put both the range end and the target at offset 2; the end is
    // exclusive.
    code.bind(from).op(OP_pushnull).op(OP_throw).bind(to).bind(target).op(OP_pop).op(OP_returnvoid);
    code.handler(from, to, target, 5, 6);
    const MethodBody body = code.finish(3);
    ASSERT_EQ(body.exceptions.size(), 1u);
    const ExceptionEntry& e = body.exceptions[0];
    EXPECT_EQ(std::vector<uint32_t>({e.from, e.to, e.target, e.type, e.varName}),
              std::vector<uint32_t>({0, 2, 2, 5, 6}));
    EXPECT_EQ(body.method, 3u);
}

TEST(CodeBuilderTest, WorksOutLimitsUnlessGiven)
{
    CodeBuilder code;
    // The receiver, local 5 and the byte make a stack of 3, which callproperty with two arguments
    // reduces to one result. Local 5 needs six registers, more than the three argument locals, and
    // one pushscope on an initial depth of 2 gives 3.
    code.op(OP_getlocal0)
        .op(OP_pushscope)
        .op(OP_findpropstrict, {1})
        .op(OP_getlocal, {5})
        .pushbyte(1)
        .op(OP_callproperty, {1, 2})
        .op(OP_setlocal2)
        .op(OP_returnvoid);
    BodyLimits lower;
    lower.initScopeDepth = 2;
    lower.argumentLocals = 3;
    const MethodBody computed = code.finish(0, lower);
    EXPECT_EQ(computed.maxStack, 3u);
    EXPECT_EQ(computed.localCount, 6u);
    EXPECT_EQ(computed.initScopeDepth, 2u);
    EXPECT_EQ(computed.maxScopeDepth, 3u);
    // Given limits win even when they are too small for the code, and zero counts as given. The
    // builder can be finished a second time.
    BodyLimits fixed;
    fixed.maxStack = 1;
    fixed.localCount = 2;
    fixed.maxScopeDepth = 0;
    const MethodBody given = code.finish(0, fixed);
    EXPECT_EQ(std::vector<uint32_t>({given.maxStack, given.localCount, given.maxScopeDepth}),
              std::vector<uint32_t>({1, 2, 0}));
}

TEST(CodeBuilderTest, RefusesMisuse)
{
    CodeBuilder code;
    Label nowhere = code.newLabel();
    EXPECT_THROW(code.op(OP_getlocal), std::invalid_argument) << "operand missing";
    EXPECT_THROW(code.op(OP_lix8), std::invalid_argument) << "not allowed in a body";
    EXPECT_THROW(code.op(OP_jump, {0}), std::invalid_argument) << "a branch needs a label";
    EXPECT_THROW(code.branch(OP_pop, nowhere), std::invalid_argument);
    // Branching to an unbound label is allowed, since it may be bound later; the failure comes
    // from finish().
    code.branch(OP_jump, nowhere);
    EXPECT_THROW(code.finish(0), std::logic_error) << "label never placed";
}

} // namespace
} // namespace abcasm

namespace abcasm {
namespace {

// A handler starts with the thrown value on the stack, wherever its entry is
// declared; code reached only by a branch takes the branch's depth.
TEST(CodeBuilderTest, LimitsFollowBranchesAndHandlers)
{
    CodeBuilder code;
    Label from = code.newLabel();
    Label to = code.newLabel();
    Label handler = code.newLabel();
    Label skip = code.newLabel();
    code.bind(from).pushbyte(1).branch(OP_jump, skip).bind(to);
    // The thrown value plus two pushes reach depth 3. Starting the handler at zero would give only
    // 2.
    code.bind(handler).pushbyte(2).pushbyte(3).op(OP_add).op(OP_add).op(OP_returnvalue);
    code.bind(skip).pushbyte(4).op(OP_add).op(OP_returnvalue);
    code.handler(from, to, handler);
    EXPECT_EQ(code.finish(0).maxStack, 3u);
}

} // namespace
} // namespace abcasm
