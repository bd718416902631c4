#include <gtest/gtest.h>

#include "ScriptBlockFixture.h"

namespace razuvez {
namespace {

class InterpreterScriptTest : public ScriptBlockFixture {};

TEST_F(InterpreterScriptTest, AFunctionOfTheBlockRunsFromItsBody)
{
    CodeBuilder code;
    code.op(OP_getlocal1).op(OP_getlocal2).op(OP_multiply).op(OP_returnvalue);
    function("times", {"int", "Number"}, "Number", code);
    load();
    EXPECT_EQ(atomDouble(call("times", {intAtom(3), number(0.5)})), 1.5);
    EXPECT_EQ(call("times", {str("4"), intAtom(2)}), intAtom(8));
}

} // namespace
} // namespace razuvez
