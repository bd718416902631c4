/*
 * Loads small assembled ABC blocks and checks what the resulting pool answers, along three paths:
 * plain bytes, a stub that stands for a compiled record, and a loader that carries native
 * bindings. A test edits the SampleBlock model first and then writes its bytes, or patches fields
 * of the written image, and finally reads the pool or the id of the refusal. The order matters,
 * since a change to the model after bytes() does not reach a block already written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "AbcLoadFixture.h"
#include "SampleBlock.h"
#include "vm/abc/NativeMethodBinding.h"
#include "vm/abc/Traits.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Namespace.h"
#include "vm/platform/PlatformOutput.h"

namespace razuvez {
namespace {

using namespace abcasm;

class AbcReaderTest : public AbcLoadFixture {};

// Empty bodies are enough for these functions, since the tests look only at their addresses.
void compiledRun() {}
void compiledInit() {}
void nativeRun() {}
uintptr_t nativeThunk(MethodEnv*, int32_t, uint64_t*)
{
    return 0;
}

TEST_F(AbcReaderTest, AssembledBlockLoadsItsPoolsClassesAndScripts)
{
    SampleBlock s;
    s.b.intConstant(-7);
    s.b.uintConstant(4000000000u);
    PoolObject* pool = load(s.bytes());

    EXPECT_EQ(pool->intAt(1), -7);
    EXPECT_EQ(pool->uintAt(1), 4000000000u);
    // The 2.5 comes from Hero's constant speed, the one double in the sample; index 0 has no
    // written entry and answers NaN.
    EXPECT_EQ(atomDouble(pool->doubleAtomAt(1)), 2.5);
    EXPECT_EQ(pool->doubleAtomAt(0), core->nanAtom());
    // The model's vector leaves out the implied entry 0, which the pool counts, hence the extra
    // one.
    EXPECT_EQ(pool->stringCount(), int32_t(s.block().pools.strings.size() + 1));
    EXPECT_EQ(pool->methodCount(), 6);

    ASSERT_EQ(pool->classCount(), 2);
    Traits* heroClass = pool->classAt(int32_t(s.hero));
    Traits* hero = heroClass->instanceTraits();
    EXPECT_EQ(text(heroClass->name()), "Hero$");
    EXPECT_EQ(text(hero->name()), "Hero");
    EXPECT_EQ(text(hero->ns()->uri()), "game");
    EXPECT_EQ(hero->base(), pool->classAt(int32_t(s.object))->instanceTraits());
    EXPECT_FALSE(hero->isDynamic());
    EXPECT_TRUE(hero->base()->isDynamic());
    EXPECT_EQ(hero->init(), pool->methodAt(int32_t(s.heroInit)));
    EXPECT_EQ(pool->methodAt(int32_t(s.run))->declaringTraits(), hero);
    EXPECT_EQ(core->objectTraits(), hero->base());
    EXPECT_EQ(hero->base()->builtinType(), BuiltinType::Object);

    ASSERT_EQ(pool->scriptCount(), 1);
    EXPECT_EQ(text(pool->scriptAt(0)->name()), "global");
    EXPECT_EQ(pool->scriptAt(0)->init(), pool->methodAt(int32_t(s.scriptInit)));
    EXPECT_TRUE(pool->methodAt(int32_t(s.scriptInit))->flags() & razuvez::MethodInfo::kStaticInit);
}

TEST_F(AbcReaderTest, MethodsWithoutCodeRunFromTheirBodies)
{
    SampleBlock s;
    PoolObject* pool = load(s.bytes());
    const Bytes& block = blocks.back();
    for (int32_t i = 0; i < pool->methodCount(); ++i) {
        razuvez::MethodInfo* method = pool->methodAt(i);
        EXPECT_TRUE(method->hasAbcBody());
        EXPECT_FALSE(method->isNative());
        const auto* body = static_cast<const uint8_t*>(method->abcBody());
        // The body pointer leads into the loaded bytes rather than to a copy, so those bytes must
        // live as long as the method is used.
        EXPECT_TRUE(body > block.data() && body < block.data() + block.size()) << i;
    }
}

TEST_F(AbcReaderTest, MethodIdsOfLaterPoolsFollowThoseOfEarlierOnes)
{
    SampleBlock s;
    EXPECT_EQ(load(s.bytes())->methodIdBase(), 0);
    SampleBlock other;
    other.b.string("another block");
    // The first block takes ids 0 to 5 for its six methods, so the next pool starts at 6.
    EXPECT_EQ(load(other.bytes())->methodIdBase(), 6);
}

TEST_F(AbcReaderTest, StubLoadsItsRecordWithEveryMethodBoundToCompiledCode)
{
    SampleBlock s;
    const Bytes block = s.bytes();
    // One code address per method: all six share compiledInit except run, so a mix-up of indices
    // shows in the handler checked below.
    std::vector<const void*> code(6, reinterpret_cast<const void*>(&compiledInit));
    code[s.run] = reinterpret_cast<const void*>(&compiledRun);
    CompiledAbcRecord& record = recordFor(block, code);
    // Indexed by method; the single 1 stands at index 4, which is run, the fifth method the sample
    // adds. It is what sets kTakesArgumentValues on run and leaves heroInit, at index 2, without
    // it.
    static const uint32_t kFlags[6] = {0, 0, 0, 0, 1, 0};
    record.methodFlags = kFlags;
    SampleBlock decoy;
    decoy.b.string("another block");
    // The wanted record comes second, after one made from different bytes, so taking simply the
    // first record would fail the test.
    installStubTargets({&recordFor(decoy.bytes()), &record});

    const auto stub = CompiledCodeStub::forBlock(block);
    PoolObject* pool = loadMovieData(Bytes(stub.begin(), stub.end()));

    EXPECT_EQ(pool->record(), &record);
    EXPECT_EQ(record.poolsByCore.poolFor(core), pool);
    razuvez::MethodInfo* run = pool->methodAt(int32_t(s.run));
    EXPECT_TRUE(run->isNative());
    EXPECT_TRUE(run->isCompiled());
    EXPECT_FALSE(run->hasAbcBody());
    EXPECT_EQ(run->nativeHandler().native.function, &compiledRun);
    EXPECT_TRUE(run->flags2() & razuvez::MethodInfo::kHandlerSupplied);
    EXPECT_TRUE(run->flags2() & razuvez::MethodInfo::kTakesArgumentValues);
    EXPECT_FALSE(pool->methodAt(int32_t(s.heroInit))->flags2() & razuvez::MethodInfo::kTakesArgumentValues);
}

TEST_F(AbcReaderTest, NativeMethodTakesHandlerAndThunkFromItsBinding)
{
    SampleBlock s;
    // The flag must be in the model before either call of bytes(), so that the record and the
    // loaded block agree.
    s.block().methods[s.run].flags |= MethodFlag::Native;
    CompiledAbcRecord& record = recordFor(s.bytes());
    // The loader is given no length; the entry with kEndOfTable closes the table.
    const NativeMethodBinding bindings[] = {
        {&nativeRun, 0, &nativeThunk, int32_t(s.run), 0},
        {nullptr, 0, nullptr, NativeMethodBinding::kEndOfTable, 0},
    };
    NativeAbcLoader loader(core, nullptr, &record, 6, 2);
    loader.addMethodBindings(bindings);
    PoolObject* pool = load(s.bytes(), &loader);

    EXPECT_TRUE(pool->isNative());
    razuvez::MethodInfo* run = pool->methodAt(int32_t(s.run));
    EXPECT_TRUE(run->isNative());
    EXPECT_FALSE(run->hasAbcBody());
    // For a bound native method abcBody() answers the thunk, not a place in the block, which is
    // why hasAbcBody() is false.
    EXPECT_EQ(run->abcBody(), reinterpret_cast<const void*>(&nativeThunk));
    EXPECT_EQ(run->nativeHandler().native.function, &nativeRun);
    EXPECT_TRUE(run->flags2() & razuvez::MethodInfo::kBindingApplied);
}

TEST_F(AbcReaderTest, PoolCountsOfZeroAndOneBothGiveEmptyPools)
{
    SampleBlock s;
    AbcImage image = s.image();
    // A written count is one more than the number of entries, so 1 means no entries just as 0
    // does; intCount() still reports the number as written.
    image.patchU30("int_pool.count", 1);
    EXPECT_EQ(load(image.bytes())->intCount(), 1);
    EXPECT_EQ(load(s.bytes())->intCount(), 0);
}

TEST_F(AbcReaderTest, UnknownVersionNamesItsMajorAndMinorVersion)
{
    attachDebugger();
    SampleBlock s;
    s.block().minorVersion = 15;
    EXPECT_EQ(loadError(s.bytes()), 1042);
    EXPECT_EQ(lastMessage(), "Error #1042: Not an ABC file.  major_version=46 minor_version=15.");
}

TEST_F(AbcReaderTest, IndexOutOfRangeNamesTheIndexAndThePoolCount)
{
    attachDebugger();
    SampleBlock s;
    // With entry 0 counted, the valid indices run from 0 to count - 1, which makes count itself
    // the smallest bad index.
    const auto count = uint32_t(s.block().pools.strings.size() + 1);
    // Pool indices start at 1 and the model's vector at 0, hence the subtraction.
    s.block().pools.multinames[s.hpName - 1].name = count;
    EXPECT_EQ(loadError(s.bytes()), 1032);
    EXPECT_EQ(lastMessage(), "Error #1032: Cpool index " + std::to_string(count) + " is out of range " +
                                 std::to_string(count) + ".");
}

TEST_F(AbcReaderTest, CorruptTrustedBlockStopsTheProcess)
{
    AbcImage image = SampleBlock().image();
    image.patchU30("string_pool.count", 100000);
    CompiledAbcRecord& record = recordFor(image.bytes());
    NativeAbcLoader loader(core, nullptr, &record, 6, 2);
    // EXPECT_DEATH matches its pattern against the standard error of the child process, so the
    // machine's output has to be sent there. The hook is set inside the death statement and
    // therefore leaves the parent process unchanged.
    const auto toStandardError = [](const char* text) { std::fputs(text, stderr); };
    EXPECT_DEATH(
        {
            setPrintHook(toStandardError);
            loader.parse(nullptr);
        },
        "trusted ABC data is corrupt \\(VerifyError #1107\\)");
}

TEST_F(AbcReaderTest, ParseVerboseFlagPrintsTheVersion)
{
    core->config().verboseFlags = VmCore::kVerboseParse;
    captureConsole();
    load(SampleBlock().bytes());
    // Searching backwards from position 0 can match only at the start, so the version must be the
    // first thing printed.
    EXPECT_EQ(console().rfind("major=46 minor=16\n", 0), 0u);
}

} // namespace
} // namespace razuvez
