/*
 * Checks what a NativeAbcLoader takes from its constructor arguments and binding table, before and
 * during a load.
 */
#include <gtest/gtest.h>

#include "AbcLoadFixture.h"
#include "SampleBlock.h"
#include "vm/abc/NativeAbcLoader.h"
#include "vm/abc/NativeMethodBinding.h"

namespace razuvez {
namespace {

using NativeAbcLoaderTest = AbcLoadFixture;

void handler() {}
uintptr_t thunk(MethodEnv*, int32_t, uint64_t*) { return 0; }

TEST_F(NativeAbcLoaderTest, ABindingBeyondTheLoadersMethodCountIsNeverReadAndTheMethodIsRefused)
{
    SampleBlock s;
    s.block().methods[s.run].flags |= abcasm::MethodFlag::Native;
    const Bytes block = s.bytes();
    CompiledAbcRecord& record = recordFor(block);
    const NativeMethodBinding bindings[] = {
        {&handler, 0, &thunk, int32_t(s.run), 0},
        {nullptr, 0, nullptr, NativeMethodBinding::kEndOfTable, 0},
    };
    // The fourth argument is the loader's method count. With s.run equal to 4 it covers methods 0
    // to 3, so the binding for method 4 falls just outside and the native method is left without
    // one.
    NativeAbcLoader loader(core, nullptr, &record, s.run, 2);
    loader.addMethodBindings(bindings);

    EXPECT_EQ(loader.methodBinding(s.run), nullptr);
    EXPECT_FALSE(loader.bindsNativeMethods());
    EXPECT_EQ(verifyErrorOf([&] { load(block, &loader); }), 1079);
}

TEST_F(NativeAbcLoaderTest, VersionedUrisEnterTheCoresTable)
{
    const char* const uris[] = {"zephyl.loadertest", nullptr};
    CompiledAbcRecord& record = recordFor(SampleBlock().bytes());
    // Without this check, a URI already in the table would let the test pass for the wrong reason.
    ASSERT_FALSE(core->isVersionedUri(core->internLatin1("zephyl.loadertest")));

    // Constructing the loader is enough to register the URIs; nothing is parsed. The null pointer
    // ends the list.
    NativeAbcLoader loader(core, uris, &record, 0, 0);

    EXPECT_TRUE(core->isVersionedUri(core->internLatin1("zephyl.loadertest")));
}

} // namespace
} // namespace razuvez
