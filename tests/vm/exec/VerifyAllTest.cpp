#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ScriptBlockFixture.h"

namespace razuvez {
namespace {

class VerifyAllTest : public ScriptBlockFixture {
protected:
    void configure() override { core->config().verifyAll = true; }

    MethodInfo* functionMethod(std::string_view name)
    {
        return blockHeld.script->method()->pool()->methodAt(int32_t(indices.at(std::string(name))));
    }

    std::map<std::string, uint32_t> indices;
};

TEST_F(VerifyAllTest, EveryMethodWithABodyIsVerifiedWhenItsBlockIsReady)
{
    CodeBuilder code;
    code.pushbyte(3).op(OP_returnvalue);
    indices["three"] = function("three", {}, "", code);
    load();
    EXPECT_TRUE(functionMethod("three")->flags() & MethodInfo::kVerified) << "verified before any call";
    EXPECT_EQ(call("three", {}), intAtom(3));
}

TEST_F(VerifyAllTest, ABadMethodFailsTheLoadOfItsBlock)
{
    CodeBuilder code;
    code.op(OP_pop).op(OP_returnvoid);
    function("underflow", {}, "", code);
    EXPECT_NE(tryLoad().find("#1024"), std::string::npos);
}

class VerifyOnlyTest : public VerifyAllTest {
protected:
    void configure() override
    {
        core->config().verifyAll = true;
        core->config().verifyOnly = true;
    }
};

TEST_F(VerifyOnlyTest, VerifiedMethodsAnswerUndefined)
{
    CodeBuilder code;
    code.pushbyte(3).op(OP_returnvalue);
    indices["three"] = function("three", {}, "", code);
    const std::string failure = tryLoad();
    ASSERT_EQ(failure, "");
    EXPECT_EQ(call("three", {}), undefinedAtom);
}

} // namespace
} // namespace razuvez
