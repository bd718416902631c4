#include <gtest/gtest.h>

#include <array>

#include "vm/abc/TraitsFixture.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Multiname.h"
#include "vm/core/VmObject.h"
#include "vm/exec/DispatchTable.h"
#include "vm/exec/ScopeChain.h"
#include "vm/exec/ScopeTypes.h"

namespace razuvez {
namespace {

// A method of B running on an instance of B, where B extends A.
class MethodEnvSuperTest : public TraitsFixture {
protected:
    void SetUp() override
    {
        TraitsFixture::SetUp();
        toplevel->builtinClasses()->setClass(Toplevel::kReferenceErrorClass, new (gc) IdErrorClass());
        toplevel->builtinClasses()->setClass(Toplevel::kTypeErrorClass, new (gc) IdErrorClass());
        addBuiltinTypeClasses();
        addClass("A", "Object",
                 {Trait::slot(name("v"), name("int")), Trait::constant(name("c"), name("int")),
                  Trait::method(name("m"), method()), Trait::getter(name("g"), method()),
                  Trait::setter(name("s"), setterMethod())});
        const uint32_t own = method();
        addClass("B", "A", {Trait::method(name("own"), own)});
        loadBlock();
        applyBuiltinTypes();
        heldRoot.emplace(gc, &held, sizeof held);

        Traits* b = resolved("B");
        held[0] = DispatchTable::create(core, resolved("A"), nullptr, toplevel);
        held[1] = DispatchTable::create(core, b, static_cast<DispatchTable*>(held[0]), toplevel);
        auto* table = static_cast<DispatchTable*>(held[1]);
        ScopeTypes* types = ScopeTypes::create(gc, b, nullptr, nullptr, 0, nullptr, nullptr);
        held[2] = ScopeChain::create(gc, table, nullptr, types, nullptr, nullptr);
        held[3] = env = MethodEnv::create(gc, pool->methodAt(int32_t(own)), static_cast<ScopeChain*>(held[2]));
        held[4] = receiver = VmObject::create(gc, table, nullptr);
    }

    void TearDown() override
    {
        heldRoot.reset();
        TraitsFixture::TearDown();
    }

    Multiname named(std::string_view member) { return Multiname(publicNamespace(), intern(member)); }

    int32_t errorOf(auto body) { return verifyErrorOf(body); }

    std::array<void*, 5> held = {};
    std::optional<TVgc::GCRoot> heldRoot;
    MethodEnv* env = nullptr;
    VmObject* receiver = nullptr;
};

TEST_F(MethodEnvSuperTest, AccessThatTheBaseBindingDoesNotAllowIsRefused)
{
    const Atom self = receiver->toAtom();
    Atom argv[1] = {self};
    const struct {
        const char* what;
        const char* member;
        int32_t expected;
        int32_t kind;  // 0 call, 1 get, 2 set
    } cases[] = {
        {"call of an unknown name", "nope", 1070, 0},
        {"call of a write-only property", "s", 1077, 0},
        {"read of an unknown name", "nope", 1069, 1},
        {"read of a write-only property", "s", 1077, 1},
        {"write of a constant", "c", 1074, 2},
        {"write of a read-only property", "g", 1074, 2},
        {"write of a method", "m", 1037, 2},
        {"write of an unknown name", "nope", 1056, 2},
        {"write of a name only the subclass declares", "own", 1056, 2},
    };
    for (const auto& c : cases) {
        const Multiname name = named(c.member);
        const int32_t id = errorOf([&] {
            if (c.kind == 0)
                env->callSuper(self, &name, 0, argv);
            else if (c.kind == 1)
                env->getSuper(self, &name);
            else
                env->setSuper(self, &name, intAtom(1));
        });
        EXPECT_EQ(id, c.expected) << c.what;
    }
}

TEST_F(MethodEnvSuperTest, ASlotOfTheBaseIsWrittenAndReadThroughSuper)
{
    const Multiname v = named("v");
    env->setSuper(receiver->toAtom(), &v, intAtom(42));
    EXPECT_EQ(env->getSuper(receiver->toAtom(), &v), intAtom(42));
}

TEST_F(MethodEnvSuperTest, CallingASlotThatHoldsNoFunctionIsATypeError)
{
    const Multiname v = named("v");
    Atom argv[1] = {receiver->toAtom()};
    EXPECT_EQ(errorOf([&] { env->callSuper(receiver->toAtom(), &v, 0, argv); }), 1006);
}

} // namespace
} // namespace razuvez
