#include <gtest/gtest.h>

#include <string>

#include "VmObjectFixture.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Multiname.h"
#include "vm/exec/ScopeChain.h"
#include "vm/exec/ScopeTypes.h"

namespace razuvez {
namespace {

// A method whose outer chain captures the global object (with the dynamic
// property "g"), searched with a local scope stack of [other, c] where c is
// an instance of C, which declares "s".
class MethodEnvFindPropertyTest : public VmObjectFixture {
protected:
    void SetUp() override
    {
        VmObjectFixture::SetUp();
        const uint32_t f = method();
        addClass("C", "Object", {Trait::method(name("f"), f), slot("s", "*")});
        loadClasses();
        DispatchTable* table = tableOf("C");
        global = hold(make("Object"));
        global->setByAtom(interned("g"), intAtom(1));
        const uintptr_t globalType = reinterpret_cast<uintptr_t>(tableOf("Object")->traits());
        ScopeTypes* types = ScopeTypes::create(gc, table->traits(), nullptr, &globalType, 1, nullptr, nullptr);
        outer = hold(ScopeChain::create(gc, table, nullptr, types, nullptr, nullptr));
        outer->setValue(gc, 0, global->toAtom());
        env = hold(MethodEnv::create(gc, pool->methodAt(int32_t(f)), outer));
        withObject = hold(make("Object"));
        withObject->setByAtom(interned("w"), intAtom(2));
        scopes[0] = hold(make("Object"))->toAtom();
        scopes[1] = hold(make("C"))->toAtom();
        scopes[2] = withObject->toAtom();
    }

    Multiname named(std::string_view member, bool attribute = false)
    {
        Multiname m(publicNamespace(), intern(member));
        m.setAttribute(attribute);
        return m;
    }

    MethodEnv* env = nullptr;
    ScopeChain* outer = nullptr;
    VmObject* global = nullptr;
    VmObject* withObject = nullptr;
    Atom scopes[3] = {};
};

TEST_F(MethodEnvFindPropertyTest, TheNearestScopeThatHasTheNameWins)
{
    const struct {
        const char* what;
        const char* member;
        int32_t depth;
        bool withScope;
        Atom expected;
    } cases[] = {
        {"declared by a local scope", "s", 2, false, scopes[1]},
        {"dynamic on a with scope", "w", 3, true, scopes[2]},
        {"dynamic on the global", "g", 2, false, global->toAtom()},
        {"a with scope passed over", "g", 3, true, global->toAtom()},
    };
    for (const auto& c : cases) {
        const Multiname name = named(c.member);
        for (bool strict : {false, true})
            EXPECT_EQ(env->findProperty(outer, scopes, c.depth, &name, strict, c.withScope ? &scopes[2] : nullptr),
                      c.expected)
                << c.what;
    }
}

TEST_F(MethodEnvFindPropertyTest, AnUnknownNameIsTheGlobalUnlessStrict)
{
    const Multiname name = named("nowhere");
    EXPECT_EQ(env->findProperty(outer, scopes, 2, &name, false, nullptr), global->toAtom());
    EXPECT_EQ(raised([&] { env->findProperty(outer, scopes, 2, &name, true, nullptr); }).rfind(
                  "ReferenceError: Error #1065", 0),
              0u);
}

TEST_F(MethodEnvFindPropertyTest, AnUnknownAttributeIsUndefinedUnlessStrict)
{
    const Multiname name = named("g", true);
    EXPECT_EQ(env->findProperty(outer, scopes, 2, &name, false, nullptr), undefinedAtom);
    EXPECT_EQ(raised([&] { env->findProperty(outer, scopes, 2, &name, true, nullptr); }).rfind(
                  "ReferenceError: Error #1065", 0),
              0u);
}

TEST_F(MethodEnvFindPropertyTest, TheGlobalAnswersForItsDelegates)
{
    VmObject* proto = make("Object");
    proto->setByAtom(interned("inherited"), intAtom(3));
    global->setDelegate(proto);
    const Multiname name = named("inherited");
    EXPECT_EQ(env->findGlobalProperty(global->toAtom(), &name), global->toAtom());
    const Multiname missing = named("missing");
    EXPECT_EQ(env->findGlobalProperty(global->toAtom(), &missing), nullObjectAtom);
}

} // namespace
} // namespace razuvez
