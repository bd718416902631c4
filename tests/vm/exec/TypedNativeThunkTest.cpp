#include <gtest/gtest.h>

#include "NativeInvokeFixture.h"
#include "vm/core/String.h"
#include "vm/exec/TypedNativeThunk.h"

namespace razuvez {
namespace {

int32_t subtract(Atom, int32_t a, int32_t b, MethodEnv*) { return int32_t(uint32_t(a) - uint32_t(b)); }

double scale(Atom, double x, int32_t factor, MethodEnv*) { return x * factor; }

bool isEmpty(Atom, String* s, MethodEnv*) { return !s || s->length() == 0; }

Atom lastReceiver = 0;
void remember(Atom receiver, MethodEnv*) { lastReceiver = receiver; }

template <auto Handler>
void (*handler())()
{
    return reinterpret_cast<void (*)()>(Handler);
}

class TypedNativeThunkTest : public NativeInvokeFixture {
protected:
    void SetUp() override
    {
        NativeInvokeFixture::SetUp();
        nativeMethod("subtract", {"int", "int"}, "int", handler<&subtract>(), 0, {},
                     TypedNativeThunk<&subtract>::entry());
        nativeMethod("scale", {"Number", "int"}, "Number", handler<&scale>(), 0,
                     {abcasm::ConstantValue{abc.intConstant(10), abcasm::ValueKind::Int}},
                     TypedNativeThunk<&scale>::entry());
        nativeMethod("isEmpty", {"String"}, "Boolean", handler<&isEmpty>(), 0, {}, TypedNativeThunk<&isEmpty>::entry());
        nativeMethod("remember", {}, "", handler<&remember>(), 0, {}, TypedNativeThunk<&remember>::entry());
        loadNative();
    }
};

TEST_F(TypedNativeThunkTest, UnpacksSlotsByTheHandlersTypes)
{
    EXPECT_EQ(invoke(envFor("subtract"), {intAtom(1), stringAtom("3")}), intAtom(-2));
    const Atom half = invoke(envFor("scale"), {core->atomFromDouble(0.25), intAtom(2)});
    ASSERT_TRUE(isDoubleAtom(half));
    EXPECT_EQ(atomDouble(half), 0.5);
    EXPECT_EQ(invoke(envFor("isEmpty"), {undefinedAtom}), trueAtom);
    EXPECT_EQ(invoke(envFor("isEmpty"), {intAtom(0)}), falseAtom);
    EXPECT_EQ(invoke(envFor("remember"), {}, intAtom(9)), undefinedAtom);
    EXPECT_EQ(lastReceiver, intAtom(9));
}

TEST_F(TypedNativeThunkTest, CallsThatDoNotFitTheHandlerGoThroughTheGeneralThunk)
{
    EXPECT_EQ(invoke(envFor("scale"), {intAtom(3)}), intAtom(30));
    EXPECT_EQ(errorOf(envFor("subtract"), {intAtom(1), intAtom(2), intAtom(3)}), 1063);
}

} // namespace
} // namespace razuvez
