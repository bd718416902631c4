/*
 * Checks how a native method is bound at its first call and how arguments and results pass through
 * its entries. The fixture registers two native functions, one on int and one on Number, and the
 * tests reach them through the method's invoker, the environment's entry or the execution manager.
 * Until the first call the entry is a trampoline; that call replaces it, so the checks before and
 * after it depend on their order.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "NativeInvokeFixture.h"
#include "vm/exec/ExecutionManager.h"
#include "vm/exec/NativeInvoker.h"

namespace razuvez {
namespace {

// Shared by the whole file because a native handler is a plain function without a fixture; SetUp()
// clears it for each test.
int32_t calls = 0;
int32_t countCall(Atom, int32_t a, MethodEnv*)
{
    ++calls;
    return a * 2;
}

double half(Atom, double x, MethodEnv*) { return x / 2; }

// Erases the signature so that handlers of different types can be registered alike. The pointer
// has to be cast back to its real type before it is called.
template <typename F>
void (*handler(F f))()
{
    return reinterpret_cast<void (*)()>(f);
}

// Slot 0 is the receiver and is not counted as an argument, so two slots make a count of 1. The
// vector must therefore never be empty.
uintptr_t callEntry(MethodEnv* env, std::vector<uint64_t> slots)
{
    return reinterpret_cast<NativeThunk>(const_cast<void*>(env->implEntry()))(env, int32_t(slots.size() - 1),
                                                                               slots.data());
}

class ExecutionManagerTest : public NativeInvokeFixture {
protected:
    void SetUp() override
    {
        NativeInvokeFixture::SetUp();
        nativeMethod("twice", {"int"}, "int", handler(&countCall));
        nativeMethod("half", {"Number"}, "Number", handler(&half));
        calls = 0;
    }
};

TEST_F(ExecutionManagerTest, FirstCallInstallsTheNativeEntries)
{
    loadNative();
    MethodEnv* env = envFor("twice");
    MethodInfo* method = env->method();
    EXPECT_NE(method->invoker(), &nativeInvoker);

    EXPECT_EQ(invoke(env, {intAtom(4)}), intAtom(8));
    EXPECT_EQ(method->invoker(), &nativeInvoker);
    EXPECT_EQ(method->machineEntry(), reinterpret_cast<const void*>(&aotInvokeGpr));
    EXPECT_EQ(invoke(env, {intAtom(5)}), intAtom(10));
    EXPECT_EQ(calls, 2);
}

TEST_F(ExecutionManagerTest, EnvironmentEntryIsReplacedAtItsFirstCall)
{
    loadNative();
    MethodEnv* env = envFor("twice");
    const void* trampoline = env->implEntry();
    ASSERT_NE(trampoline, nullptr);

    // The slots carry raw machine values here, not atoms: a plain 21 goes in and 42 comes back.
    EXPECT_EQ(callEntry(env, {nullObjectAtom, 21}), 42u);
    EXPECT_NE(env->implEntry(), trampoline);
    EXPECT_EQ(env->implEntry(), env->method()->machineEntry());
    EXPECT_EQ(callEntry(env, {nullObjectAtom, 3}), 6u);
}

TEST_F(ExecutionManagerTest, NumberMethodEntersThroughTheDoubleReturningEntries)
{
    loadNative();
    MethodEnv* env = envFor("half");
    uint64_t slots[2] = {nullObjectAtom, 0};
    const double x = 5.0;
    // A Number travels as the bits of the double, so they are copied; an assignment would convert
    // 5.0 to the integer 5.
    std::memcpy(&slots[1], &x, sizeof x);
    // The result comes back as a double, so the entry must be called through the double-returning
    // type.
    auto entry = reinterpret_cast<NativeFprThunk>(const_cast<void*>(env->implEntry()));
    EXPECT_EQ(entry(env, 1, slots), 2.5);
    EXPECT_EQ(env->implEntry(), reinterpret_cast<const void*>(&aotInvokeFpr));
    const Atom viaInvoker = invoke(env, {intAtom(3)});
    ASSERT_TRUE(isDoubleAtom(viaInvoker));
    EXPECT_EQ(atomDouble(viaInvoker), 1.5);
}

TEST_F(ExecutionManagerTest, CallWithArgsPassesTheReceiverApart)
{
    loadNative();
    MethodEnv* env = envFor("twice");
    const Atom args[] = {stringAtom("8")};
    // The count leaves out the receiver, and the string "8" is coerced to the declared int before
    // it is doubled.
    EXPECT_EQ(core->execMgr()->callWithArgs(env, nullObjectAtom, 1, args), intAtom(16));
}

TEST_F(ExecutionManagerTest, MethodWithoutBindingFailsItsFirstCallWithVerifyError1001)
{
    bytecodeMethod("plain");
    loadNative();
    MethodEnv* env = envFor("plain");
    EXPECT_EQ(errorOf(env, {}), 1001);
    EXPECT_EQ(errorOf(env, {}), 1001) << "the method keeps failing at each call";
}

TEST_F(ExecutionManagerTest, ExecPolicyVerboseNamesEveryNonNativeMethod)
{
    bytecodeMethod("plain");
    // Set before loading, because the policy lines checked below are written while the block
    // loads.
    core->config().verboseFlags |= VmCore::kVerboseExecPolicy;
    captureConsole();
    loadNative();
    const std::string& out = console();
    EXPECT_NE(out.find("execpolicy OSR=0 ("), std::string::npos) << out;
    EXPECT_NE(out.find("plain\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("twice"), std::string::npos) << out;
}

} // namespace
} // namespace razuvez
