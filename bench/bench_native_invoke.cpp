// A native method of two int parameters called through its invoker with
// atom arguments (count check, conversion of both arguments, the thunk's
// call of the handler, boxing of the int result), against a C++ virtual call
// of the same addition. The method's thunk is the typed one of its binding
// table; "ffi/native" measures the same call through the general thunk and
// its libffi call interface, as compiled code is entered.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "tests/vm/core/TestPlayerVmCore.h"
#include "tools/abc/AbcBuilder.h"
#include "tools/abc/CompiledCodeStub.h"
#include "vm/abc/AbcByteSource.h"
#include "vm/abc/AbcReader.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/abc/NativeAbcLoader.h"
#include "vm/abc/NativeMethodBinding.h"
#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Toplevel.h"
#include "vm/exec/DispatchTable.h"
#include "vm/exec/NativeCallThunks.h"
#include "vm/exec/ScopeChain.h"
#include "vm/exec/ScopeTypes.h"
#include "vm/exec/TypedNativeThunk.h"
#include "vm/gc/GCRoot.h"

namespace {

using namespace razuvez;

int32_t addInts(Atom, int32_t a, int32_t b, MethodEnv*) { return int32_t(uint32_t(a) + uint32_t(b)); }

struct Block {
    std::vector<uint8_t> bytes;
    uint32_t addMethod = 0;
    uint32_t ffiAddMethod = 0;
};

Block makeBlock()
{
    abcasm::AbcBuilder abc;
    const uint32_t publicNs = abc.ns(abcasm::NamespaceKind::Package, "");
    abcasm::InstanceInfo instance;
    instance.name = abc.qname(publicNs, "Object");
    instance.iinit = abc.addMethod({});
    abcasm::ClassInfo classInfo;
    classInfo.cinit = abc.addMethod({});
    abc.addClass(std::move(instance), std::move(classInfo));
    const uint32_t intName = abc.qname(publicNs, "int");
    abcasm::InstanceInfo intInstance;
    intInstance.name = intName;
    intInstance.superName = abc.qname(publicNs, "Object");
    intInstance.flags = abcasm::InstanceFlag::Sealed | abcasm::InstanceFlag::Final;
    intInstance.iinit = abc.addMethod({});
    abcasm::ClassInfo intClass;
    intClass.cinit = abc.addMethod({});
    abc.addClass(std::move(intInstance), std::move(intClass));

    abcasm::MethodSpec add;
    add.name = "add";
    add.flags = abcasm::MethodFlag::Native;
    abcasm::Parameter intParam;
    intParam.type = intName;
    add.params = {intParam, intParam};
    add.returnType = intName;
    const uint32_t addIndex = abc.addMethod(add);
    add.name = "ffiAdd";
    const uint32_t ffiAddIndex = abc.addMethod(add);
    return {abc.bytes(), addIndex, ffiAddIndex};
}

Traits* classNamed(PoolObject* pool, const char* name)
{
    for (int32_t i = 0; i < pool->classCount(); ++i) {
        Traits* t = pool->classAt(i)->instanceTraits();
        if (t->name()->equalsLatin1(name))
            return t;
    }
    return nullptr;
}

struct Envs {
    MethodEnv* typed;
    MethodEnv* ffi;
    TestPlayerVmCore* core;
    NativeAbcLoader* loader;
};

// The collector's objects made here live until the program exits; the core
// and the loader go after the runs.
Envs makeEnvs(TVgc::GC* gc)
{
    static Block block = makeBlock();
    static CompiledAbcRecord record = {};
    const auto identity = abcasm::CompiledCodeStub::identityOf(block.bytes);
    std::copy(identity.begin(), identity.end(), record.identity);
    record.abcBytes = block.bytes.data();
    record.abcLength = block.bytes.size();
    static const NativeMethodBinding bindings[] = {
        {reinterpret_cast<NativeHandlerFunction>(&addInts), 0, TypedNativeThunk<&addInts>::entry(),
         int32_t(block.addMethod), 0},
        {reinterpret_cast<NativeHandlerFunction>(&addInts), 0, &aotInvokeGpr, int32_t(block.ffiAddMethod), 0},
        {nullptr, 0, nullptr, NativeMethodBinding::kEndOfTable, 0},
    };

    auto* core = new TestPlayerVmCore(gc);
    static std::array<void*, 7> held = {};
    new TVgc::GCRoot(gc, &held, sizeof held);
    Toplevel* toplevel = Toplevel::create(core);
    held[0] = toplevel;
    auto* loader = new NativeAbcLoader(core, nullptr, &record, block.ffiAddMethod + 8, 4);
    loader->addMethodBindings(bindings);
    AbcByteSource* source = AbcByteSource::create(gc, record.abcBytes, uint32_t(record.abcLength));
    PoolObject* pool = AbcReader::parse(core, source, toplevel, nullptr, loader, PoolObject::kNativeApiVersion);
    held[1] = pool;
    classNamed(pool, "int")->setBuiltinType(BuiltinType::Int);

    Traits* object = classNamed(pool, "Object");
    object->resolveTraitsSignatures(toplevel);
    DispatchTable* table = DispatchTable::create(core, object, nullptr, toplevel);
    held[2] = table;
    ScopeTypes* types = ScopeTypes::create(gc, object, nullptr, nullptr, 0, nullptr, nullptr);
    held[3] = types;
    ScopeChain* chain = ScopeChain::create(gc, table, nullptr, types, nullptr, nullptr);
    held[4] = chain;
    Envs envs;
    envs.core = core;
    envs.loader = loader;
    envs.typed = MethodEnv::create(gc, pool->methodAt(int32_t(block.addMethod)), chain);
    held[5] = envs.typed;
    envs.ffi = MethodEnv::create(gc, pool->methodAt(int32_t(block.ffiAddMethod)), chain);
    held[6] = envs.ffi;
    return envs;
}

Envs g_envs = {};

void invokeAdd(benchmark::State& state, MethodEnv* env)
{
    Atom argv[] = {nullObjectAtom, intAtom(3), intAtom(4)};
    for (auto _ : state) {
        // Read-only on purpose: gcc miscompiles the in-out operand that
        // DoNotOptimize gives a writable value. Its memory clobber still
        // makes every call read the arguments afresh.
        benchmark::DoNotOptimize(std::as_const(argv));
        benchmark::DoNotOptimize(env->method()->invoker()(env, 2, argv));
    }
}

void nativeInvoke(benchmark::State& state) { invokeAdd(state, g_envs.typed); }

void ffiNativeInvoke(benchmark::State& state) { invokeAdd(state, g_envs.ffi); }

struct Adder {
    virtual ~Adder() = default;
    virtual int32_t add(int32_t a, int32_t b) = 0;
};

// Not inlined, so that the compiler cannot fold the call away after
// guessing its target.
struct PlainAdder : Adder {
    [[gnu::noinline]] int32_t add(int32_t a, int32_t b) override { return int32_t(uint32_t(a) + uint32_t(b)); }
};

void virtualCall(benchmark::State& state)
{
    static PlainAdder adder;
    // Read through volatile slots in every round, so that the compiler
    // neither calls the known target directly nor folds the addition,
    // without handing DoNotOptimize a writable value (whose in-out operand
    // gcc miscompiles).
    Adder* volatile calleeSlot = &adder;
    volatile int32_t aSlot = 3;
    const int32_t b = 4;
    for (auto _ : state) {
        Adder* const callee = calleeSlot;
        const int32_t a = aSlot;
        benchmark::DoNotOptimize(callee->add(a, b));
    }
}

} // namespace

int main(int argc, char** argv)
{
    static bench::BenchCollector collector;
    g_envs = makeEnvs(collector.gc());
    bench::registerPair("call/native", &nativeInvoke, "call/virtual", &virtualCall, 0);
    benchmark::RegisterBenchmark("ffi/native", &ffiNativeInvoke)->Repetitions(3)->DisplayAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    bench::runWithRatios({"native", "virtual", "Native invoke time over virtual call time:", false, 20, nullptr});
    // The core's own tables live outside the collector: it goes as a test
    // fixture's core goes, after the loader that reads from it.
    delete g_envs.loader;
    delete g_envs.core;
    return 0;
}
