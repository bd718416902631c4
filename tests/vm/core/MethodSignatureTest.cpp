/*
 * Checks the signature that a MethodInfo builds from its ABC data: types, defaults, frame sizes,
 * and the changes made when a method becomes a free function. The usual path is to describe the
 * method and its body, load the block, apply the builtin types and then call getMethodSignature. A
 * signature can be collected and built again at need, with a cache in the core keeping recent ones
 * alive, so two tests control that cache and the collector. Others cover resolveSignature, which
 * validates a method and marks it resolved.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vm/abc/TraitsFixture.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/MethodSignature.h"
#include "vm/gc/GCWeakRef.h"

namespace razuvez {
namespace {

class MethodSignatureTest : public TraitsFixture {
protected:
    void SetUp() override
    {
        TraitsFixture::SetUp();
        // The classes for int, String and the like have to be in the block before it is loaded, so
        // that parameter and return types can name them.
        addBuiltinTypeClasses();
    }

    abcasm::Parameter param(std::string_view typeName, std::optional<abcasm::ConstantValue> value = {})
    {
        abcasm::Parameter p;
        // Type index 0 stands for an untyped parameter, which an empty type name asks for.
        p.type = typeName.empty() ? 0 : name(typeName);
        p.defaultValue = value;
        return p;
    }

    // A method of the class "C" named f, with a body of the given figures.
    MethodInfo* loadMethod(std::vector<abcasm::Parameter> params, uint32_t returnType, abcasm::MethodBody body = {})
    {
        const uint32_t id = method(std::move(params), returnType);
        // The body is tied to its method by id, so the id a caller may have put in the body is
        // overwritten here.
        body.method = id;
        abc.addBody(body);
        addClass("C", "Object", {Trait::method(name("f"), id)});
        loadBlock();
        // Comes after loadBlock, because the class traits it needs exist just from then on.
        applyBuiltinTypes();
        return pool->methodAt(int32_t(id));
    }

    std::vector<Traits*> typesOf(MethodSignature* s)
    {
        std::vector<Traits*> types;
        // The bound is inclusive: index 0 is the receiver and the declared parameters follow from
        // 1, so a method with three parameters gives four types.
        for (int32_t i = 0; i <= s->paramCount(); ++i)
            types.push_back(s->paramType(i));
        return types;
    }
};

TEST_F(MethodSignatureTest, TypesAndDefaultsComeFromTheMethodInfo)
{
    MethodInfo* m = loadMethod({param("int"), param("String", abc.stringValue("x")), param("Number", abc.doubleValue(2.5))},
                               name("int"));
    MethodSignature* s = m->getMethodSignature();
    EXPECT_EQ(s->returnType(), instance("int"));
    EXPECT_EQ(typesOf(s), (std::vector<Traits*>{instance("C"), instance("int"), instance("String"), instance("Number")}));
    EXPECT_EQ(s->paramCount(), 3);
    EXPECT_EQ(s->optionalCount(), 2);
    // Three parameters less the two with defaults leave one that a caller must pass.
    EXPECT_EQ(s->requiredParamCount(), 1);
    // The receiver counts too: four arguments at 8 bytes each make 32.
    EXPECT_EQ(s->argBytes(), 32);
    // Defaults are indexed from the first optional parameter, so 0 is the String, the second
    // parameter in the list.
    EXPECT_EQ(text(atomString(s->optionalDefault(0))), "x");
    EXPECT_EQ(atomDouble(s->optionalDefault(1)), 2.5);
    EXPECT_FALSE(m->flags() & MethodInfo::kAllParamsUntyped);
}

TEST_F(MethodSignatureTest, FrameFiguresComeFromTheBody)
{
    abcasm::MethodBody body;
    body.maxStack = 5;
    body.localCount = 3;
    body.initScopeDepth = 2;
    body.maxScopeDepth = 6;
    body.code = {0x47};
    MethodInfo* m = loadMethod({param("")}, 0, body);
    MethodSignature* s = m->getMethodSignature();
    EXPECT_EQ(s->returnType(), nullptr);
    EXPECT_EQ(s->maxStack(), 5);
    EXPECT_EQ(s->localCount(), 3);
    // The scopes that are already open on entry are taken off: 6 - 2 = 4.
    EXPECT_EQ(s->maxScope(), 4);
    // The frame holds locals, scopes and stack together: 3 + 4 + 5 = 12.
    EXPECT_EQ(s->frameSize(), 12);
    ASSERT_NE(s->codeStart(), nullptr);
    EXPECT_EQ(*s->codeStart(), 0x47);
    EXPECT_TRUE(m->flags() & MethodInfo::kAllParamsUntyped);
}

TEST_F(MethodSignatureTest, AnUnboundMethodTakesAnObjectReceiver)
{
    const uint32_t id = method({param("")});
    abc.addBody(id);
    addClass("C", "Object", {});
    loadBlock();
    // With no class to supply the receiver type, the signature falls back on the object traits set
    // in the core, so this must happen before the signature is asked for.
    core->setObjectTraits(instance("Object"));
    EXPECT_EQ(pool->methodAt(int32_t(id))->getMethodSignature()->paramType(0), instance("Object"));
}

TEST_F(MethodSignatureTest, ASignatureDroppedByTheCollectorIsBuiltAgainAlike)
{
    MethodInfo* m = loadMethod({param("int"), param("String", abc.stringValue("y"))}, name("Boolean"));
    MethodSignature* first = m->getMethodSignature();
    const std::vector<Traits*> types = typesOf(first);
    const Atom defaultValue = first->optionalDefault(0);
    TVgc::GCWeakRef* ref = gc->weakRefFor(first);
    // Both this pointer and the core's cache could keep the signature alive. Each has to let go
    // before the collection, or the rebuild below would not be tested at all.
    first = nullptr;
    core->flushCaches();
    gc->collect(false);
    ASSERT_EQ(ref->peek(), nullptr);

    MethodSignature* rebuilt = m->getMethodSignature();
    EXPECT_EQ(typesOf(rebuilt), types);
    EXPECT_EQ(rebuilt->returnType(), instance("Boolean"));
    // Compares atoms and not text, so the rebuilt signature has to refer to the same string as
    // before, not to an equal copy.
    EXPECT_EQ(rebuilt->optionalDefault(0), defaultValue);
    EXPECT_EQ(m->getMethodSignature(), rebuilt);
}

TEST_F(MethodSignatureTest, TheCoreCacheKeepsRecentSignaturesAlive)
{
    MethodInfo* m = loadMethod({}, 0);
    TVgc::GCWeakRef* ref = gc->weakRefFor(m->getMethodSignature());
    // Unlike the test above, the caches are not flushed first, so the cache entry is what has to
    // keep the signature.
    gc->collect(false);
    EXPECT_NE(ref->peek(), nullptr);
    EXPECT_EQ(core->signatureCache()->head(), ref->peek());
}

TEST_F(MethodSignatureTest, ResolvingRefusesAScopeDepthBelowItsStart)
{
    abcasm::MethodBody body;
    body.initScopeDepth = 3;
    body.maxScopeDepth = 1;
    MethodInfo* m = loadMethod({}, 0, body);
    // A maximum of 1 below a start of 3 would give -2 scopes, so the method is refused and stays
    // unresolved.
    EXPECT_EQ(verifyErrorOf([&] { m->resolveSignature(toplevel); }), 1107);
    EXPECT_FALSE(m->isResolved());
}

TEST_F(MethodSignatureTest, ResolvingMarksTheMethodOnce)
{
    MethodInfo* m = loadMethod({param("int")}, 0);
    m->resolveSignature(toplevel);
    EXPECT_TRUE(m->isResolved());
    EXPECT_TRUE(m->hasAbcBody());
    MethodSignature* s = m->getMethodSignature();
    // Resolving again has to be harmless: the signature handed out before stays the current one.
    m->resolveSignature(toplevel);
    EXPECT_EQ(m->getMethodSignature(), s);
}

TEST_F(MethodSignatureTest, AMethodOfAnInterfaceDoesNotRunFromABody)
{
    const uint32_t id = method();
    addInterface("I", {Trait::method(name("f"), id)});
    loadBlock();
    MethodInfo* m = pool->methodAt(int32_t(id));
    // Before resolving, the method still counts as having a body, although none was added; the
    // answer changes when resolveSignature runs, so it can be relied on just after that.
    ASSERT_TRUE(m->hasAbcBody());
    m->resolveSignature(toplevel);
    EXPECT_FALSE(m->hasAbcBody());
}

// A function's untyped parameters become optional, so it accepts any count
// of arguments; typed or defaulted ones keep their shape.
struct FunctionCase {
    const char* what;
    bool typed;
    bool withDefault;
    bool typedResult;
    int32_t paramCount;
    int32_t optionalCount;
    // True when the optional parameters were made so by the function rule and therefore default to
    // undefined, not when they have defaults of their own.
    bool allOptionalUndefined;
    bool ignoresRest;
};

class FunctionSignatureTest : public MethodSignatureTest, public ::testing::WithParamInterface<FunctionCase> {};

TEST_P(FunctionSignatureTest, UntypedFunctionsTakeAnyArguments)
{
    const FunctionCase& c = GetParam();
    std::vector<abcasm::Parameter> params;
    // All parameters of a case are alike: int or untyped, and each with default 1 or with none.
    for (int32_t i = 0; i < c.paramCount; ++i)
        params.push_back(param(c.typed ? "int" : "", c.withDefault ? std::optional(abc.intValue(1)) : std::nullopt));
    const uint32_t id = method(std::move(params), c.typedResult ? name("int") : 0);
    abc.addBody(id);
    loadBlock();
    applyBuiltinTypes();
    MethodInfo* m = pool->methodAt(int32_t(id));
    // Has to run before the signature is first requested, since it changes which parameters are
    // optional.
    m->makeFunction(toplevel, nullptr);
    MethodSignature* s = m->getMethodSignature();
    EXPECT_EQ(s->optionalCount(), c.optionalCount) << c.what;
    EXPECT_EQ(bool(m->flags() & MethodInfo::kAllOptionalUndefined), c.allOptionalUndefined) << c.what;
    EXPECT_EQ(bool(m->flags() & MethodInfo::kIgnoreRest), c.ignoresRest) << c.what;
    // The condition skips cases whose optional parameters keep declared defaults, where the value
    // would be 1 and not undefined.
    for (int32_t i = 0; c.allOptionalUndefined && i < s->optionalCount(); ++i)
        EXPECT_EQ(s->optionalDefault(i), undefinedAtom) << c.what;
}

// A typed result alone is enough to keep the declared shape, even with untyped parameters. With no
// parameters there is nothing to make optional, so the undefined flag stays off, yet further
// arguments are still ignored. Declared defaults give two optional parameters without either flag.
INSTANTIATE_TEST_SUITE_P(Cases, FunctionSignatureTest,
                         ::testing::Values(FunctionCase{"no parameters", false, false, false, 0, 0, false, true},
                                           FunctionCase{"untyped", false, false, false, 2, 2, true, true},
                                           FunctionCase{"typed", true, false, false, 2, 0, false, false},
                                           FunctionCase{"typed result", false, false, true, 2, 0, false, false},
                                           FunctionCase{"defaults", false, true, false, 2, 2, false, false}));

} // namespace
} // namespace razuvez
