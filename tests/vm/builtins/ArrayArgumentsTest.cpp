#include <gtest/gtest.h>

#include "ArrayFixture.h"
#include "vm/abc/PoolObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/exec/ScopeChain.h"
#include "vm/exec/ScopeTypes.h"

namespace razuvez {
namespace {

// The arguments and rest arrays a method's environment makes of its values.
class ArrayArgumentsTest : public ArrayFixture {
protected:
    MethodEnv* environment()
    {
        Traits* traits = instance("Array");
        auto* types = hold(ScopeTypes::create(gc, traits, nullptr, nullptr, 0, nullptr, nullptr));
        auto* chain = hold(ScopeChain::create(gc, arrayClass->instanceTable(), nullptr, types, nullptr, nullptr));
        return hold(MethodEnv::create(gc, pool->methodAt(int32_t(oneParameterMethod)), chain));
    }
};

TEST_F(ArrayArgumentsTest, RestHoldsTheValuesBeyondTheDeclaredParameters)
{
    MethodEnv* env = environment();
    Atom argv[] = {nullObjectAtom, n(1), n(2), n(3)};
    EXPECT_EQ(elements(env->createRest(argv, 3)), (std::vector<Atom>{n(2), n(3)}));
    EXPECT_EQ(env->createRest(argv, 1)->getLength(), 0u);
    EXPECT_EQ(env->createRest(argv, 0)->getLength(), 0u);
}

TEST_F(ArrayArgumentsTest, ArgumentsHoldEveryValueAndAHiddenCallee)
{
    MethodEnv* env = environment();
    Atom argv[] = {nullObjectAtom, n(1), n(2)};
    ArrayObject* arguments = env->createArguments(argv, 2);
    EXPECT_EQ(elements(arguments), (std::vector<Atom>{n(1), n(2)}));
    const Atom callee = str("callee");
    EXPECT_TRUE(arguments->hasByAtom(callee));
    EXPECT_FALSE(arguments->isEnumerableByAtom(callee));
    std::vector<Atom> names;
    for (int32_t i = arguments->nextIndex(0); i != 0; i = arguments->nextIndex(i))
        names.push_back(arguments->nameAtIndex(i));
    EXPECT_EQ(names, (std::vector<Atom>{n(0), n(1)}));
}

} // namespace
} // namespace razuvez
