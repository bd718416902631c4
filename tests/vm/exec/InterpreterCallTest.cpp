/*
 * Checks the shortest path through the interpreter: bytecode adding two untyped arguments is
 * assembled, loaded and called by name, and must answer 42.
 */
#include <gtest/gtest.h>

#include "InterpreterFixture.h"

namespace razuvez {
namespace {

class InterpreterCallTest : public InterpreterFixture {};

TEST_F(InterpreterCallTest, AddsItsTwoArguments)
{
    CodeBuilder code;
    code.op(OP_getlocal1).op(OP_getlocal2).op(OP_add).op(OP_returnvalue);
    interpretedMethod("sum", {"", ""}, "", code);
    loadCompiled();
    EXPECT_EQ(run("sum", {intAtom(2), intAtom(40)}), intAtom(42));
}

} // namespace
} // namespace razuvez
