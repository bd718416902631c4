#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <functional>
#include <vector>

#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinCoreFixture.h"
#include "vm/builtins/MethodClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/exec/ExecutionManager.h"

namespace razuvez {
namespace {

namespace methods = builtin::methods;

// Array as script code sees it in a started core: its constructor, class
// initialiser and natives reached through their bindings.
class ArrayClassScriptTest : public BuiltinCoreFixture {
protected:
    static constexpr size_t kMaxArguments = 4;

    ArrayClass* arrayClass() { return static_cast<ArrayClass*>(builtinClass(builtin::classes::Array)); }

    // No heap memory here: a raised error long-jumps past the destructors.
    Atom construct(const Atom* args, size_t count)
    {
        std::array<Atom, kMaxArguments + 1> argv{nullObjectAtom};
        std::copy(args, args + count, argv.begin() + 1);
        return arrayClass()->construct(int32_t(count), argv.data());
    }
    Atom construct(std::initializer_list<Atom> args) { return construct(args.begin(), args.size()); }

    // The environment of the builtin method in Array's instance table.
    MethodEnv* instanceMethod(uint32_t methodIndex)
    {
        DispatchTable* table = arrayClass()->instanceTable();
        const MethodInfo* method = pool->methodAt(int32_t(methodIndex));
        for (uint32_t i = 0; i < table->methodCount(); ++i) {
            if (table->methodEnv(i) && table->methodEnv(i)->method() == method)
                return table->methodEnv(i);
        }
        return nullptr;
    }

    Atom call(uint32_t methodIndex, ArrayObject* receiver, std::initializer_list<Atom> args)
    {
        MethodEnv* env = instanceMethod(methodIndex);
        return core->execMgr()->callWithArgs(env, receiver->toAtom(), int32_t(args.size()), args.begin());
    }

    static ArrayObject* arrayOf(Atom value) { return atomObject(value)->asArrayObject(); }

    std::vector<Atom> elements(ArrayObject* a)
    {
        std::vector<Atom> out;
        for (uint32_t i = 0; i < a->getLength(); ++i)
            out.push_back(a->hasByIndex(i) ? a->getByIndex(i) : 0);
        return out;
    }

    static Atom n(int64_t value) { return intAtom(value); }
    Atom number(double value) { return core->atomFromDouble(value); }
    Atom str(const char* s) { return core->internLatin1(s)->toAtom(); }
    bool raises(const char* id, const std::function<void()>& body)
    {
        return raisedText(body).find(id) != std::string::npos;
    }
};

TEST_F(ArrayClassScriptTest, OneNumberIsTheLengthAnythingElseTheElements)
{
    struct Case {
        const char* what;
        std::vector<Atom> args;
        uint32_t length;
        std::vector<Atom> elements;
    };
    const Case cases[] = {
        {"no arguments", {}, 0, {}},
        {"one integer", {n(3)}, 3, {0, 0, 0}},
        {"one string", {str("3")}, 1, {str("3")}},
        {"two numbers", {n(1), n(2)}, 2, {n(1), n(2)}},
        {"the largest length", {number(4294967295.0)}, 4294967295u, {}},
    };
    for (const Case& c : cases) {
        ArrayObject* a = nullptr;
        EXPECT_EQ(raisedText([&] { a = arrayOf(construct(c.args.data(), c.args.size())); }), "") << c.what;
        ASSERT_NE(a, nullptr) << c.what;
        EXPECT_EQ(a->getLength(), c.length) << c.what;
        if (c.length < 16) {
            EXPECT_EQ(elements(a), c.elements) << c.what;
        }
    }
}

TEST_F(ArrayClassScriptTest, ALengthThatIsNoIntegerOfThirtyTwoBitsRaises1005)
{
    for (double value : {2.5, -1.0, 4294967296.0, double(NAN)})
        EXPECT_TRUE(raises("1005", [&] { construct({number(value)}); })) << value;
}

TEST_F(ArrayClassScriptTest, CallingArrayConstructsAsNewDoes)
{
    Atom argv[] = {undefinedAtom, n(1), n(2)};
    ArrayObject* a = arrayOf(arrayClass()->call(2, argv));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(elements(a), (std::vector<Atom>{n(1), n(2)}));
    EXPECT_EQ(a->delegate(), arrayClass()->prototype());
}

TEST_F(ArrayClassScriptTest, TheClassInitialiserSetsTheConstants)
{
    const Atom array = arrayClass()->toAtom();
    EXPECT_EQ(property(array, "CASEINSENSITIVE"), n(1));
    EXPECT_EQ(property(array, "DESCENDING"), n(2));
    EXPECT_EQ(property(array, "UNIQUESORT"), n(4));
    EXPECT_EQ(property(array, "RETURNINDEXEDARRAY"), n(8));
    EXPECT_EQ(property(array, "NUMERIC"), n(16));
    EXPECT_EQ(property(array, "length"), n(1));
    EXPECT_NE(arrayClass()->prototype()->asArrayObject(), nullptr);
}

TEST_F(ArrayClassScriptTest, TheNativesOfTheEndsAreBoundToTheirMethods)
{
    ArrayObject* a = arrayOf(construct({}));
    EXPECT_EQ(call(methods::Array_AS3_push, a, {n(1), n(2), n(3)}), n(3));
    EXPECT_EQ(call(methods::Array_AS3_unshift, a, {n(0)}), n(4));
    EXPECT_EQ(call(methods::Array_AS3_pop, a, {}), n(3));
    call(methods::Array_AS3_insertAt, a, {n(-1), str("x")});
    EXPECT_EQ(call(methods::Array_AS3_removeAt, a, {n(0)}), n(0));
    EXPECT_EQ(elements(a), (std::vector<Atom>{n(1), str("x"), n(2)}));
    EXPECT_EQ(call(methods::Array_length_get, a, {}), n(3));
    call(methods::Array_length_set, a, {n(1)});
    EXPECT_EQ(elements(a), (std::vector<Atom>{n(1)}));
}

TEST_F(ArrayClassScriptTest, ANonUintLengthRaises2108UnderTheStrictLengthSwitch)
{
    ArrayObject* a = arrayOf(construct({n(1), n(2), n(3)}));
    call(methods::Array_private_set_length, a, {number(2.0), n(0)});
    EXPECT_EQ(a->getLength(), 2u);
    EXPECT_TRUE(raises("2108", [&] { call(methods::Array_private_set_length, a, {number(-1.0), n(1)}); }));
    EXPECT_TRUE(raises("2108", [&] { call(methods::Array_private_set_length, a, {str("1"), n(1)}); }));
    EXPECT_EQ(a->getLength(), 2u);
}

TEST_F(ArrayClassScriptTest, TheArgumentsOfAClassMethodNameItsClosureOverTheReceiverAsCallee)
{
    MethodEnv* env = instanceMethod(methods::Array_AS3_removeAt);
    ArrayObject* receiver = arrayOf(construct({}));
    Atom argv[] = {receiver->toAtom(), n(1)};
    ArrayObject* arguments = env->createArguments(argv, 1);
    EXPECT_EQ(elements(arguments), (std::vector<Atom>{n(1)}));
    const Atom callee = arguments->getByAtom(str("callee"));
    ASSERT_TRUE(isObjectAtom(callee));
    MethodClosure* closure = atomObject(callee)->asMethodClosure();
    ASSERT_NE(closure, nullptr);
    EXPECT_EQ(closure->callEnv(), env);
    EXPECT_EQ(closure->effectiveReceiver(), receiver->toAtom());
}

// Content old enough to lack the strict length switch and to give sealed
// subclasses of Array the legacy instances.
class LegacyArrayClassScriptTest : public ArrayClassScriptTest {
protected:
    void configure() override { core->defaultContentVersion = 3; }
};

TEST_F(LegacyArrayClassScriptTest, ANonUintLengthTakesTheCoercedValue)
{
    ArrayObject* a = arrayOf(construct({n(1), n(2), n(3)}));
    call(methods::Array_private_set_length, a, {number(-1.0), n(1)});
    EXPECT_EQ(a->getLength(), 1u);
}

} // namespace
} // namespace razuvez
