#include <gtest/gtest.h>

#include "ToplevelFixture.h"
#include "vm/core/Toplevel.h"

namespace razuvez {
namespace {

// Scope searches, enumeration and super reads that reach the class
// prototypes of primitives and the method closures of the toplevel.
class MethodEnvPrimitiveTest : public ToplevelFixture {
protected:
    // A method environment of a class whose base table is Widget's.
    MethodEnv* envOverWidget()
    {
        DispatchTable* table = hold(DispatchTable::create(core, resolved("Plain"), widgetTable, toplevel));
        ScopeTypes* types = hold(ScopeTypes::create(gc, table->traits(), nullptr, nullptr, 0, nullptr, nullptr));
        ScopeChain* chain = hold(ScopeChain::create(gc, table, nullptr, types, nullptr, nullptr));
        return hold(MethodEnv::create(gc, widgetMethod("m"), chain));
    }
};

TEST_F(MethodEnvPrimitiveTest, ANumberIsEnumeratedThroughItsClassPrototype)
{
    VmObject* prototype = builtin(Toplevel::kNumberClassId)->prototype();
    prototype->setByAtom(str("extra"), intAtom(1));
    MethodEnv* env = widgetTable->methodEnv(0);
    Atom value = intAtom(5);
    int32_t index = 0;
    ASSERT_TRUE(env->nextForInIndex(value, index));
    EXPECT_EQ(value, intAtom(5));
    EXPECT_EQ(env->nextName(value, index), str("extra"));
}

TEST_F(MethodEnvPrimitiveTest, AScopeSearchOnAPrimitiveLooksAtItsTraitsThenItsClassPrototype)
{
    builtin(Toplevel::kStringClassId)->prototype()->setByAtom(str("shared"), intAtom(1));
    MethodEnv* env = widgetTable->methodEnv(0);
    const Multiname shared = publicName("shared");
    const Multiname absent = publicName("absent");
    EXPECT_EQ(env->searchScopeObject(str("s"), &shared), str("s"));
    EXPECT_EQ(env->searchScopeObject(str("s"), &absent), nullObjectAtom);
}

TEST_F(MethodEnvPrimitiveTest, ReadingABaseMethodThroughSuperGivesItsClosure)
{
    MethodEnv* env = envOverWidget();
    VmObject* w = newWidget();
    const Multiname m = publicName("m");
    const Atom closure = env->getSuper(w->toAtom(), &m);
    ASSERT_TRUE(isObjectAtom(closure));
    MethodClosure* read = atomObject(closure)->asMethodClosure();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->callEnv(), widgetTable->methodEnv(methodIdOf(bindingOf("Widget", "m"))));
    EXPECT_EQ(read->effectiveReceiver(), w->toAtom());
}

} // namespace
} // namespace razuvez
