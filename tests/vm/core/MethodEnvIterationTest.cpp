#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "VmObjectFixture.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/exec/ScopeChain.h"
#include "vm/exec/ScopeTypes.h"

namespace razuvez {
namespace {

class MethodEnvIterationTest : public VmObjectFixture {
protected:
    void SetUp() override
    {
        VmObjectFixture::SetUp();
        const uint32_t f = method();
        addClass("C", "Object", {Trait::method(name("f"), f)});
        loadClasses();
        DispatchTable* table = tableOf("C");
        ScopeTypes* types = ScopeTypes::create(gc, table->traits(), nullptr, nullptr, 0, nullptr, nullptr);
        ScopeChain* chain = ScopeChain::create(gc, table, nullptr, types, nullptr, nullptr);
        env = hold(MethodEnv::create(gc, pool->methodAt(int32_t(f)), chain));
    }

    VmObject* withProperties(std::vector<std::string> names, VmObject* delegate)
    {
        VmObject* o = make("Object", delegate);
        for (const std::string& n : names)
            o->setByAtom(interned(n), interned(n + "!"));
        return o;
    }

    MethodEnv* env = nullptr;
};

TEST_F(MethodEnvIterationTest, ForInWalksTheObjectThenItsDelegates)
{
    VmObject* a = withProperties({"y", "z"}, nullptr);
    VmObject* b = withProperties({}, a);
    VmObject* c = withProperties({"x"}, b);

    Atom value = c->toAtom();
    int32_t index = 0;
    std::vector<std::pair<VmObject*, std::string>> seen;
    while (env->nextForInIndex(value, index)) {
        seen.emplace_back(atomObject(value), textOf(env->nextName(value, index)));
        EXPECT_EQ(textOf(env->nextValue(value, index)), seen.back().second + "!");
    }
    std::sort(seen.begin() + 1, seen.end());
    EXPECT_EQ(seen, (std::vector<std::pair<VmObject*, std::string>>{{c, "x"}, {a, "y"}, {a, "z"}}));
    EXPECT_EQ(value, nullObjectAtom);
    EXPECT_EQ(index, 0);
}

TEST_F(MethodEnvIterationTest, NullAndUndefinedRunNoIteration)
{
    for (Atom start : {nullObjectAtom, undefinedAtom}) {
        Atom value = start;
        int32_t index = 5;
        EXPECT_FALSE(env->nextForInIndex(value, index));
        EXPECT_EQ(value, nullObjectAtom);
        EXPECT_EQ(index, 0);
        EXPECT_EQ(env->hasNext(start, 0), 0);
    }
}

TEST_F(MethodEnvIterationTest, ANegativeIndexEndsWithoutChange)
{
    VmObject* o = withProperties({"x"}, nullptr);
    Atom value = o->toAtom();
    int32_t index = -1;
    EXPECT_FALSE(env->nextForInIndex(value, index));
    EXPECT_EQ(value, o->toAtom());
    EXPECT_EQ(index, -1);
    EXPECT_EQ(env->hasNext(value, -1), 0);
}

TEST_F(MethodEnvIterationTest, IndexZeroAnswersNoNameAndNoValue)
{
    for (Atom value : {nullObjectAtom, undefinedAtom, withProperties({"x"}, nullptr)->toAtom()}) {
        EXPECT_EQ(env->nextName(value, 0), nullStringAtom);
        EXPECT_EQ(env->nextValue(value, 0), undefinedAtom);
    }
}

TEST_F(MethodEnvIterationTest, NamesOfNullOrUndefinedAreTypeErrors)
{
    const struct {
        Atom value;
        const char* expected;
    } cases[] = {{nullObjectAtom, "TypeError: Error #1009"}, {undefinedAtom, "TypeError: Error #1010"}};
    for (const auto& c : cases) {
        EXPECT_EQ(raised([&] { env->nextName(c.value, 1); }).rfind(c.expected, 0), 0u) << c.expected;
        EXPECT_EQ(raised([&] { env->nextValue(c.value, 1); }).rfind(c.expected, 0), 0u) << c.expected;
    }
}

TEST_F(MethodEnvIterationTest, ANamespaceEnumeratesItsUriAndPrefix)
{
    const Atom ns = publicNamespace()->toAtom();
    EXPECT_EQ(env->hasNext(ns, 0), 1);
    EXPECT_EQ(env->hasNext(ns, 1), 2);
    EXPECT_EQ(env->hasNext(ns, 2), 0);
    EXPECT_EQ(textOf(env->nextName(ns, 1)), "uri");
    EXPECT_EQ(textOf(env->nextName(ns, 2)), "prefix");
}

} // namespace
} // namespace razuvez
