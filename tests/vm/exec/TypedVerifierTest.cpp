#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ScriptBlockFixture.h"
#include "vm/abc/Traits.h"
#include "vm/core/Opcodes.h"
#include "vm/core/Sampler.h"
#include "vm/core/ScriptEnv.h"
#include "vm/exec/BytecodeVerifier.h"
#include "vm/exec/ScopeTypes.h"
#include "vm/exec/TypeFrame.h"
#include "vm/exec/VerifierListener.h"

namespace razuvez {
namespace {

// Keeps what the verify pass reports, as "opcode operand" lines, and the
// type of register 1 where an instruction starts.
class TypedRecordingListener : public NullListenerStage {
public:
    void onInstruction(const TypeFrame&, int32_t, uint8_t opcode, Traits*) override { add(opcode, ""); }
    void onInstructionWithOperand(const TypeFrame&, int32_t, uint8_t opcode, int32_t operand, Traits*) override
    {
        add(opcode, std::to_string(operand));
    }
    void onInstructionWithOperands(const TypeFrame&, int32_t, uint8_t opcode, int32_t first, int32_t second,
                                   Traits*) override
    {
        add(opcode, std::to_string(first) + " " + std::to_string(second));
    }
    void onMethodCall(const TypeFrame&, int32_t, uint8_t opcode, MethodInfo* method, int32_t, int32_t argc,
                      Traits*) override
    {
        callees.push_back(method);
        add(opcode, std::to_string(argc));
    }
    void onInstructionStart(const TypeFrame& frame, int32_t pc) override
    {
        const Traits* type = frame.value(1).traits;
        registerOne[pc] = type && type->name() ? std::string(StringUtf8View(type->name()).c_str()) : "*";
    }

    std::vector<std::string> events;
    std::vector<MethodInfo*> callees;
    std::map<int32_t, std::string> registerOne;

private:
    void add(uint8_t opcode, const std::string& operands)
    {
        events.push_back(std::string(opcodeInfo(opcode).name) + (operands.empty() ? "" : " " + operands));
    }
};

class TypedVerifierTest : public ScriptBlockFixture {
protected:
    MethodInfo* methodAt(uint32_t index) { return blockHeld.script->method()->pool()->methodAt(int32_t(index)); }

    // Verifies the method with the listener at the end of the chain.
    void verifyWith(uint32_t index, VerifierListener* listener)
    {
        const std::string failure = raisedText([&] {
            BytecodeVerifier verifier(methodAt(index), toplevel, blockHeld.script->abcEnv());
            verifier.verifyMethodBody(listener);
        });
        ASSERT_EQ(failure, "");
    }

    uint32_t runtimeName()
    {
        abcasm::MultinameEntry entry;
        entry.kind = abcasm::MultinameKind::RTQNameL;
        return abc.multiname(entry);
    }
};

struct TypedRefusal {
    const char* what;
    const char* id;
    std::function<void(abcasm::CodeBuilder&)> write;
};

// Each body is refused at the function's first call with its error's id.
TEST_F(TypedVerifierTest, RefusesIllTypedBodies)
{
    const TypedRefusal refusals[] = {
        {"a coercion to a class nobody defines", "#1014",
         [this](CodeBuilder& c) {
             c.op(OP_pushnull).op(OP_coerce, {name("NoSuchClass")}).op(OP_returnvalue);
         }},
        {"getslot on a type of another block", "#1051",
         [this](CodeBuilder& c) {
             c.op(OP_pushstring, {abc.string("s")}).op(OP_getslot, {1}).op(OP_returnvalue);
         }},
        {"lookupswitch on a String", "#1058",
         [this](CodeBuilder& c) {
             c.op(OP_pushstring, {abc.string("0")}).raw({OP_lookupswitch, 8, 0, 0, 0, 8, 0, 0});
             c.op(OP_returnvoid);
         }},
        {"newobject with a number for a name", "#1058",
         [](CodeBuilder& c) {
             c.pushbyte(1).pushbyte(2).op(OP_newobject, {1}).op(OP_returnvalue);
         }},
        {"a with scope meeting a plain scope", "#1068",
         [](CodeBuilder& c) {
             Label other = c.newLabel(), join = c.newLabel();
             c.op(OP_pushtrue).branch(OP_iftrue, other).op(OP_getlocal0).op(OP_pushscope).branch(OP_jump, join);
             c.bind(other).op(OP_getlocal0).op(OP_pushwith).bind(join).op(OP_popscope).op(OP_returnvoid);
         }},
        {"getlex of a run-time name", "#1078",
         [this](CodeBuilder& c) { c.op(OP_getlex, {runtimeName()}).op(OP_returnvalue); }},
        {"a slot beyond the catch scope's one", "#1026",
         [this](CodeBuilder& c) {
             Label from = c.newLabel(), to = c.newLabel(), handler = c.newLabel();
             c.bind(from).op(OP_getlocal0).op(OP_getproperty, {name("x")}).op(OP_pop).bind(to).op(OP_returnvoid);
             c.bind(handler).op(OP_newcatch, {0}).op(OP_getslot, {2}).op(OP_returnvalue);
             c.handler(from, to, handler, 0, name("e"));
         }},
    };
    std::vector<std::string> names;
    for (const TypedRefusal& r : refusals) {
        CodeBuilder code;
        r.write(code);
        names.push_back("refused" + std::to_string(names.size()));
        function(names.back(), {}, "", code);
    }
    load();
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_NE(callError(names[i], {}).find(refusals[i].id), std::string::npos)
            << refusals[i].what << ": " << callError(names[i], {});
}

// Two paths meet at a block start: each register takes the nearest class of
// both chains, the null type gives way to a class, and int with null is any.
TEST_F(TypedVerifierTest, MergedRegistersTakeTheCommonBaseOfTheirTypes)
{
    struct Merge {
        const char* what;
        std::function<void(CodeBuilder&)> first;
        std::function<void(CodeBuilder&)> second;
        const char* merged;
    };
    const Merge merges[] = {
        {"String and Array", [this](CodeBuilder& c) { c.op(OP_pushstring, {abc.string("s")}); },
         [](CodeBuilder& c) { c.op(OP_newarray, {0}); }, "Object"},
        {"null and Array", [](CodeBuilder& c) { c.op(OP_pushnull); },
         [](CodeBuilder& c) { c.op(OP_newarray, {0}); }, "Array"},
        {"int and null", [](CodeBuilder& c) { c.pushbyte(1); }, [](CodeBuilder& c) { c.op(OP_pushnull); }, "*"},
    };
    std::vector<uint32_t> indices;
    std::vector<int32_t> joins;
    for (const Merge& m : merges) {
        CodeBuilder code;
        Label other = code.newLabel(), join = code.newLabel();
        code.op(OP_pushtrue).branch(OP_iftrue, other);
        m.first(code);
        code.op(OP_setlocal1).branch(OP_jump, join).bind(other);
        m.second(code);
        code.op(OP_setlocal1).bind(join).op(OP_returnvoid);
        abcasm::BodyLimits limits;
        limits.localCount = 2;
        indices.push_back(function("merge" + std::to_string(indices.size()), {}, "", code, 0, {}, limits));
        joins.push_back(int32_t(code.finish(indices.back(), limits).code.size()) - 1);
    }
    load();
    for (size_t i = 0; i < indices.size(); ++i) {
        TypedRecordingListener listener;
        verifyWith(indices[i], &listener);
        EXPECT_EQ(listener.registerOne[joins[i]], merges[i].merged) << merges[i].what;
    }
}

// A call whose receiver's type binds the name is reported as the method
// call it stands for; a call of the builtin int class as its conversion.
TEST_F(TypedVerifierTest, CallsAreReportedInTheirEarlyBoundForm)
{
    CodeBuilder callee;
    callee.pushbyte(7).op(OP_returnvalue);
    const uint32_t calleeIndex = function("callee", {}, "int", callee);
    CodeBuilder caller;
    caller.op(OP_findpropstrict, {name("callee")}).op(OP_callproperty, {name("callee"), 0});
    caller.op(OP_findpropstrict, {name("int")}).op(OP_getlocal1).op(OP_callproperty, {name("int"), 1});
    caller.op(OP_add).op(OP_returnvalue);
    const uint32_t callerIndex = function("caller", {""}, "", caller);
    load();

    TypedRecordingListener listener;
    verifyWith(callerIndex, &listener);
    const auto has = [&](const std::string& event) {
        return std::find(listener.events.begin(), listener.events.end(), event) != listener.events.end();
    };
    EXPECT_TRUE(has("callmethod 0")) << ::testing::PrintToString(listener.events);
    ASSERT_EQ(listener.callees.size(), 1u);
    EXPECT_EQ(listener.callees[0], methodAt(calleeIndex));
    EXPECT_TRUE(has("convert_i")) << ::testing::PrintToString(listener.events);
    EXPECT_EQ(call("caller", {str("5")}), intAtom(12));
}

// Math and String calls whose argument types fit are bound to their typed
// "_" twins.
TEST_F(TypedVerifierTest, MathAndStringCallsBindTheirTypedTwins)
{
    CodeBuilder code;
    code.op(OP_getlex, {name("Math")}).op(OP_getlocal1).pushbyte(2).op(OP_callproperty, {name("min"), 2}).op(OP_pop);
    code.op(OP_pushstring, {abc.string("abc")}).op(OP_pushstring, {abc.string("b")});
    code.op(OP_callproperty, {name("indexOf"), 1}).op(OP_returnvalue);
    const uint32_t index = function("twins", {"Number"}, "", code);
    load();
    // The run makes the Math class, whose type binds only once resolved.
    EXPECT_EQ(call("twins", {number(5)}), intAtom(1));

    TypedRecordingListener listener;
    verifyWith(index, &listener);
    std::vector<std::string> callees;
    for (MethodInfo* callee : listener.callees)
        callees.push_back(text(callee->qualifiedName()));
    const std::vector<std::string> expected = {"Math$/_min", "String/_indexOf"};
    EXPECT_EQ(callees, expected);
}

// Marks a sample due once the verification is under way.
class TypedSampleDueListener : public NullListenerStage {
public:
    explicit TypedSampleDueListener(Sampler& sampler) : m_sampler(sampler) {}
    void onPrologue(const TypeFrame&, const uint8_t*, BytecodeVerifier*) override { m_sampler.markSampleDue(); }

private:
    Sampler& m_sampler;
};

// Samples taken while a method is verified are charged to a "[verify]" frame.
TEST_F(TypedVerifierTest, SamplesDuringVerificationShowTheVerifyFrame)
{
    CodeBuilder code;
    code.op(OP_returnvoid);
    const uint32_t index = function("quiet", {}, "", code);
    load();
    Sampler sampler(core);
    core->setSampler(&sampler);
    sampler.startSampling();
    TypedSampleDueListener listener(sampler);
    verifyWith(index, &listener);
    sampler.pauseSampling();
    core->setSampler(nullptr);
    int32_t count = 0;
    const uint8_t* cursor = sampler.samples(count);
    bool verifyFrameSeen = false;
    for (int32_t i = 0; i < count; ++i) {
        Sampler::Sample sample;
        sampler.readSample(cursor, sample);
        if (sample.kind == Sampler::kStackSample && sample.depth > 0 &&
            sample.frames[0].name == core->internCString("[verify]"))
            verifyFrameSeen = true;
    }
    sampler.stopSampling();
    EXPECT_TRUE(verifyFrameSeen) << count << " samples";
}

// callstatic calls a method of the block whose environment exists already;
// a method without one is refused.
TEST_F(TypedVerifierTest, CallstaticCallsAMethodWithAnEnvironment)
{
    CodeBuilder callee;
    callee.op(OP_getlocal1).op(OP_increment_i).op(OP_returnvalue);
    const uint32_t calleeIndex = function("callee", {"int"}, "int", callee);
    CodeBuilder unbound;
    unbound.op(OP_returnvoid);
    const uint32_t unboundIndex = bodyMethod("unbound", {}, "", unbound);
    CodeBuilder caller;
    caller.op(OP_getlocal0).pushbyte(5).op(OP_callstatic, {calleeIndex, 1}).op(OP_returnvalue);
    const uint32_t callerIndex = function("caller", {}, "", caller);
    CodeBuilder refused;
    refused.op(OP_getlocal0).op(OP_callstatic, {unboundIndex, 0}).op(OP_returnvalue);
    function("refused", {}, "", refused);
    load();

    EXPECT_EQ(call("caller", {}), intAtom(6));
    TypedRecordingListener listener;
    verifyWith(callerIndex, &listener);
    ASSERT_EQ(listener.callees.size(), 1u);
    EXPECT_EQ(listener.callees[0], methodAt(calleeIndex));
    EXPECT_NE(callError("refused", {}).find("#1107"), std::string::npos) << callError("refused", {});
}

// The scope of a function is fixed where its code creates it, before it
// runs; the run-time chain of its closure keeps those types.
TEST_F(TypedVerifierTest, NewfunctionRecordsTheFunctionsScopeTypes)
{
    CodeBuilder inner;
    inner.pushbyte(4).op(OP_returnvalue);
    const uint32_t innerIndex = bodyMethod("inner", {}, "", inner);
    CodeBuilder outer;
    outer.op(OP_getlocal0).op(OP_pushscope).op(OP_newfunction, {innerIndex}).op(OP_returnvalue);
    const uint32_t outerIndex = function("outer", {}, "", outer);
    load();

    NullListenerStage ignoring;
    verifyWith(outerIndex, &ignoring);
    ScopeTypes* recorded = methodAt(innerIndex)->declaringScope();
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(recorded->visibleCount(), 1) << "the receiver pushed as the one scope";
    EXPECT_FALSE(recorded->isWithScope(0));
    const Atom closure = call("outer", {});
    EXPECT_EQ(methodAt(innerIndex)->declaringScope(), recorded);
    Atom receiver[1] = {blockGlobal()->toAtom()};
    EXPECT_EQ(atomObject(closure)->call(0, receiver), intAtom(4));
}

// An activation's scope is its method's; a function made inside it sees
// the activation as its innermost scope.
TEST_F(TypedVerifierTest, NewactivationRecordsTheActivationsScope)
{
    CodeBuilder inner;
    inner.pushbyte(2).op(OP_returnvalue);
    const uint32_t innerIndex = bodyMethod("inner", {}, "", inner);
    CodeBuilder outer;
    outer.op(OP_newactivation).op(OP_pushscope).op(OP_newfunction, {innerIndex}).op(OP_returnvalue);
    const uint32_t outerIndex = function("outer", {}, "", outer, abcasm::MethodFlag::NeedActivation);
    load();

    NullListenerStage ignoring;
    verifyWith(outerIndex, &ignoring);
    Traits* activation = methodAt(outerIndex)->activationTraits();
    ASSERT_NE(activation, nullptr);
    ASSERT_NE(activation->declaringScope(), nullptr);
    EXPECT_EQ(activation->declaringScope()->traits(), activation);
    const ScopeTypes* function = methodAt(innerIndex)->declaringScope();
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->entryTraits(function->visibleCount() - 1), activation);
    Atom receiver[1] = {blockGlobal()->toAtom()};
    EXPECT_EQ(atomObject(call("outer", {}))->call(0, receiver), intAtom(2));
}

TEST_F(TypedVerifierTest, OneFunctionMadeUnderTwoScopesIsCorrupt)
{
    CodeBuilder inner;
    inner.op(OP_returnvoid);
    const uint32_t innerIndex = bodyMethod("inner", {}, "", inner);
    CodeBuilder outer;
    outer.op(OP_newfunction, {innerIndex}).op(OP_pop).op(OP_getlocal0).op(OP_pushscope);
    outer.op(OP_newfunction, {innerIndex}).op(OP_returnvalue);
    function("twice", {}, "", outer);
    load();
    EXPECT_NE(callError("twice", {}).find("#1107"), std::string::npos) << callError("twice", {});
}

// Keeps the type reported with each getproperty and setproperty.
class ElementTypeListener : public NullListenerStage {
public:
    void onInstructionWithOperand(const TypeFrame&, int32_t, uint8_t opcode, int32_t, Traits* type) override
    {
        if (opcode == OP_getproperty || opcode == OP_setproperty)
            types.push_back(type && type->name() ? std::string(StringUtf8View(type->name()).c_str()) : "*");
    }

    std::vector<std::string> types;
};

class TypedVectorTest : public TypedVerifierTest {
protected:
    struct Row {
        const char* element; // "" for Vector.<*>
        std::vector<std::string> reported;
    };

    // Per row a function that takes a Vector.<element>, reads element 0,
    // element "0", and writes a string to element 0; each verified with the
    // block built at the given version.
    void expectReportedTypes(abcasm::AbcVersion version, const std::vector<Row>& rows)
    {
        abc = abcasm::AbcBuilder(version);
        publicNs = abc.ns(abcasm::NamespaceKind::Package, "");
        const uint32_t vector = abc.qname(abc.ns(abcasm::NamespaceKind::Package, "__AS3__.vec"), "Vector");
        abcasm::MultinameEntry index;
        index.kind = abcasm::MultinameKind::MultinameL;
        index.nsSet = abc.nsSet({publicNs});
        const uint32_t indexName = abc.multiname(index);
        std::vector<uint32_t> methods;
        for (const Row& row : rows) {
            const uint32_t type = abc.typeName(vector, typeName(row.element));
            CodeBuilder code;
            code.op(OP_getlocal1).op(OP_coerce, {type}).op(OP_setlocal1);
            code.op(OP_getlocal1).pushbyte(0).op(OP_getproperty, {indexName}).op(OP_pop);
            code.op(OP_getlocal1).op(OP_pushstring, {abc.string("0")}).op(OP_getproperty, {indexName}).op(OP_pop);
            code.op(OP_getlocal1).pushbyte(0).op(OP_pushstring, {abc.string("3")});
            code.op(OP_setproperty, {indexName}).op(OP_returnvoid);
            methods.push_back(function("element" + std::to_string(methods.size()), {""}, "", code));
        }
        load();
        for (size_t i = 0; i < rows.size(); ++i) {
            ElementTypeListener listener;
            verifyWith(methods[i], &listener);
            EXPECT_EQ(listener.types, rows[i].reported) << "Vector.<" << rows[i].element << ">";
        }
    }
};

// Numeric vectors give their element type to reads through a numeric index
// and coerce what is written; object vectors of this version stay any.
TEST_F(TypedVectorTest, NumericVectorElementsAreTyped)
{
    expectReportedTypes(abcasm::AbcVersion::V46_16, {
                                                        {"int", {"int", "*", "int"}},
                                                        {"uint", {"uint", "*", "uint"}},
                                                        {"Number", {"Number", "*", "Number"}},
                                                        {"String", {"*", "*", "*"}},
                                                        {"", {"*", "*", "*"}},
                                                    });
}

// Code of the later version reads object vectors' elements typed; their
// writes stay boxed.
TEST_F(TypedVectorTest, ObjectVectorElementsAreTypedInLaterBlocks)
{
    expectReportedTypes(abcasm::AbcVersion::V47_12, {
                                                        {"int", {"int", "*", "int"}},
                                                        {"String", {"String", "*", "*"}},
                                                        {"", {"*", "*", "*"}},
                                                    });
}

class TypedClassScopeTest : public TypedVerifierTest {
protected:
    // class A (extends Object) with empty initialisers, defined by the script.
    void defineClassA()
    {
        CodeBuilder iinit;
        iinit.op(OP_getlocal0).op(OP_constructsuper, {0}).op(OP_returnvoid);
        CodeBuilder cinit;
        cinit.op(OP_returnvoid);
        abcasm::InstanceInfo instance;
        instance.name = name("A");
        instance.superName = name("Object");
        instance.iinit = bodyMethod("A", {}, "", iinit);
        abcasm::ClassInfo classInfo;
        classInfo.cinit = bodyMethod("A$cinit", {}, "", cinit);
        classIndex = abc.addClass(std::move(instance), std::move(classInfo));
        traits.push_back(abcasm::Trait::classSlot(name("A"), classIndex));
    }

    // The script makes A with `base` as its innermost scope.
    CodeBuilder scriptMakingA(std::string_view base)
    {
        CodeBuilder init;
        init.op(OP_getlocal0).op(OP_pushscope).op(OP_getscopeobject, {0});
        init.op(OP_getlex, {name(base)}).op(OP_pushscope).op(OP_getlex, {name("Object")});
        init.op(OP_newclass, {classIndex}).op(OP_popscope).op(OP_initproperty, {name("A")}).op(OP_returnvoid);
        return init;
    }

    uint32_t classIndex = 0;
};

// The script's verification fixes the scopes of A's class and instances
// before the class is made; its methods are verified against them.
TEST_F(TypedClassScopeTest, NewclassRecordsTheClassScopes)
{
    defineClassA();
    load(scriptMakingA("Object"));
    Traits* classTraits = blockHeld.script->method()->pool()->classAt(int32_t(classIndex));
    ASSERT_NE(classTraits->declaringScope(), nullptr);
    ASSERT_NE(classTraits->instanceTraits()->declaringScope(), nullptr);
    EXPECT_EQ(classTraits->instanceTraits()->declaringScope()->entryTraits(
                  classTraits->instanceTraits()->declaringScope()->visibleCount() - 1),
              classTraits)
        << "the class object is the innermost scope of its instances' methods";
}

TEST_F(TypedClassScopeTest, NewclassUnderTheWrongBaseClassIsCorrupt)
{
    defineClassA();
    EXPECT_NE(tryLoad(scriptMakingA("String")).find("#1107"), std::string::npos);
}

class TypedVerifyAllTest : public TypedClassScopeTest {
protected:
    void configure() override { core->config().verifyAll = true; }
};

// The script's own code reaches the nested function: it is verified with
// the block, once the script's verification has fixed its scope.
TEST_F(TypedVerifyAllTest, FunctionsTheScriptsCreateAreVerifiedWithTheBlock)
{
    CodeBuilder inner;
    inner.pushbyte(4).op(OP_returnvalue);
    const uint32_t innerIndex = bodyMethod("inner", {}, "", inner);
    CodeBuilder init;
    init.op(OP_getlocal0).op(OP_pushscope).op(OP_newfunction, {innerIndex}).op(OP_pop).op(OP_returnvoid);
    load(init);
    EXPECT_TRUE(methodAt(innerIndex)->flags() & MethodInfo::kVerified);
    EXPECT_FALSE(methodAt(innerIndex)->flags() & MethodInfo::kVerifyQueued);
}

// A's initialisers wait until the script's verification has fixed A's
// scopes, then are verified in a later round.
TEST_F(TypedVerifyAllTest, MethodsOfAClassTheScriptMakesAreVerifiedWithTheBlock)
{
    defineClassA();
    load(scriptMakingA("Object"));
    Traits* classTraits = blockHeld.script->method()->pool()->classAt(int32_t(classIndex));
    EXPECT_TRUE(classTraits->init()->flags() & MethodInfo::kVerified);
    EXPECT_TRUE(classTraits->instanceTraits()->init()->flags() & MethodInfo::kVerified);
}

TEST_F(TypedVerifyAllTest, ABadNestedFunctionFailsTheLoad)
{
    CodeBuilder inner;
    inner.op(OP_pop).op(OP_returnvoid);
    const uint32_t innerIndex = bodyMethod("inner", {}, "", inner);
    CodeBuilder init;
    init.op(OP_getlocal0).op(OP_pushscope).op(OP_newfunction, {innerIndex}).op(OP_pop).op(OP_returnvoid);
    EXPECT_NE(tryLoad(init).find("#1024"), std::string::npos);
}

} // namespace
} // namespace razuvez
