// Interpreted script functions against the same functions written as
// compiled C++ in the same binary, on a started core with a movie's block
// loaded: an integer arithmetic loop, a loop over a declared slot of the
// global object and one over a dynamic property of a plain Object. Each call
// runs 1000 iterations; the ratios are interpreted time over compiled time
// (the goal is below 20).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <vector>

#include "BenchCore.h"
#include "BenchSupport.h"
#include "tools/abc/AbcBuilder.h"
#include "tools/abc/CodeBuilder.h"
#include "tools/abc/CompiledCodeStub.h"
#include "vm/abc/AbcByteSource.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/abc/PoolObject.h"
#include "vm/builtins/BuiltinLibrary.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/Domain.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/Multiname.h"
#include "vm/core/ScriptEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/gc/GCRoot.h"

namespace {

using namespace razuvez;
using abcasm::CodeBuilder;
using abcasm::Label;

// Passed as n to every function and used again as the item count per call.
constexpr int32_t kIterations = 1000;

// for (i = 0; i < n; i++) sum += i; return sum
int32_t sumToCompiled(VmObject*, int32_t n, MethodEnv*)
{
    int32_t sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        // Adding as unsigned makes an overflow wrap, where signed overflow would be undefined. For
        // n = 1000 the sum is 499,500.
        sum = int32_t(uint32_t(sum) + uint32_t(i));
        // Without this the compiler could replace the whole loop with a closed formula, leaving
        // nothing to compare against.
        benchmark::DoNotOptimize(sum);
    }
    return sum;
}

// for (i = 0; i < n; i++) this.counter = this.counter + 1 (slot 1)
Atom bumpSlotCompiled(VmObject* global, int32_t n, MethodEnv*)
{
    // These accessors count slots from 0, while the bytecode form names the same counter as slot
    // 1. The counter is not reset, so each call goes on from the value the last one left.
    for (int32_t i = 0; i < n; ++i)
        global->writeSlot(0, intAtom(int32_t(atomInt(global->readSlot(0))) + 1));
    return global->readSlot(0);
}

// o = {}; o.count = 0; for (i = 0; i < n; i++) o.count = o.count + 1
Atom bumpDynamicCompiled(VmObject*, int32_t n, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Resolved once before the loop, so an iteration pays for the property access and not for
    // building the name.
    const Multiname count = frame.publicName("count");
    const Atom o = frame.newObject({});
    frame.setProperty(count, o, intAtom(0));
    for (int32_t i = 0; i < n; ++i)
        frame.setProperty(count, o, frame.toAtom(frame.toNumber(frame.getProperty(count, o)) + 1));
    return frame.getProperty(count, o);
}

// The loop shared by the interpreted forms: local 1 is n, local 3 the
// index; the body runs once per iteration, between its prologue and the
// epilogue that returns.
using Writer = void (*)(CodeBuilder&, uint32_t);

// Builds a loop with its test at the bottom. The three writers share one operand stack and the
// locals: local 2 is free for their own use, but body must leave locals 1 and 3 alone and the
// stack as deep as it found it, because the branch back joins the same code again.
CodeBuilder loop(uint32_t name, Writer prologue, Writer body, Writer epilogue)
{
    CodeBuilder code;
    Label top = code.newLabel();
    Label test = code.newLabel();
    prologue(code, name);
    // Entering at the test means that n = 0 runs no body and goes straight to the epilogue.
    code.pushbyte(0).op(OP_setlocal3).branch(OP_jump, test);
    // The label marks the target of a backward branch. The code here follows an unconditional
    // jump, so it is reached only through the branch at the bottom.
    code.bind(top).op(OP_label);
    body(code, name);
    code.op(OP_inclocal_i, {3});
    // Pushes the index and then n, so the branch is taken while index < n.
    code.bind(test).op(OP_getlocal3).op(OP_getlocal1).branch(OP_iflt, top);
    epilogue(code, name);
    return code;
}

// The record points into bytes and code, and recordList points at the record, so a filled Program
// must stay where it is and its vectors must not grow. makeProgram puts it on the heap, and it is
// kept for the whole run.
struct Program {
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> stub;
    std::vector<const void*> code;
    CompiledAbcRecord record{};
    const CompiledAbcRecord* recordList = nullptr;
};

// Adds one function taking an int, and a method trait that makes it reachable by name on the
// global object. An interpreted function passes a body and a null compiled pointer; a compiled one
// passes a null body and its address.
void addFunction(abcasm::AbcBuilder& abc, std::vector<abcasm::Trait>& traits, uint32_t publicNs, const char* name,
                 const CodeBuilder* body, std::vector<const void*>& code, const void* compiled)
{
    abcasm::MethodSpec spec;
    spec.name = name;
    abcasm::Parameter n;
    n.type = abc.qname(publicNs, "int");
    spec.params = {n};
    const uint32_t index = abc.addMethod(spec);
    if (body) {
        abcasm::BodyLimits limits;
        // Local 0 is the receiver and local 1 is n.
        limits.argumentLocals = 2;
        abc.addBody(body->finish(index, limits));
    }
    // The table is indexed by method number, so it grows to reach this index; a null entry stands
    // for a method without compiled code.
    code.resize(index + 1, nullptr);
    code[index] = compiled;
    traits.push_back(abcasm::Trait::method(abc.qname(publicNs, name), index));
}

Program* makeProgram()
{
    auto* program = new Program;
    abcasm::AbcBuilder abc;
    const uint32_t publicNs = abc.ns(abcasm::NamespaceKind::Package, "");
    const uint32_t count = abc.qname(publicNs, "count");
    std::vector<abcasm::Trait> traits = {
        abcasm::Trait::slot(abc.qname(publicNs, "counter"), abc.qname(publicNs, "int"))};

    // Local 2 holds the running total. For n = 3 it goes 0, 0, 1, 3, and 3 is returned.
    const CodeBuilder sum = loop(
        0, [](CodeBuilder& c, uint32_t) { c.pushbyte(0).op(OP_setlocal2); },
        [](CodeBuilder& c, uint32_t) { c.op(OP_getlocal2).op(OP_getlocal3).op(OP_add_i).op(OP_setlocal2); },
        [](CodeBuilder& c, uint32_t) { c.op(OP_getlocal2).op(OP_returnvalue); });
    // The receiver is pushed twice in the body: getslot uses up one copy, and setslot needs the
    // other beneath the new value.
    const CodeBuilder slot = loop(
        0, [](CodeBuilder&, uint32_t) {},
        [](CodeBuilder& c, uint32_t) {
            c.op(OP_getlocal0).op(OP_getlocal0).op(OP_getslot, {1}).op(OP_increment_i).op(OP_setslot, {1});
        },
        [](CodeBuilder& c, uint32_t) { c.op(OP_getlocal0).op(OP_getslot, {1}).op(OP_returnvalue); });
    // Here the name argument is the index of the multiname "count". The prologue keeps a fresh
    // object in local 2, so every call counts up from 0 and returns n.
    const CodeBuilder dynamic = loop(
        count,
        [](CodeBuilder& c, uint32_t name) {
            c.op(OP_newobject, {0}).op(OP_setlocal2).op(OP_getlocal2).pushbyte(0).op(OP_setproperty, {name});
        },
        [](CodeBuilder& c, uint32_t name) {
            c.op(OP_getlocal2).op(OP_getlocal2).op(OP_getproperty, {name}).op(OP_increment).op(OP_setproperty, {name});
        },
        [](CodeBuilder& c, uint32_t name) { c.op(OP_getlocal2).op(OP_getproperty, {name}).op(OP_returnvalue); });

    addFunction(abc, traits, publicNs, "sumTo", &sum, program->code, nullptr);
    addFunction(abc, traits, publicNs, "sumToCompiled", nullptr, program->code,
                reinterpret_cast<const void*>(&sumToCompiled));
    addFunction(abc, traits, publicNs, "bumpSlot", &slot, program->code, nullptr);
    addFunction(abc, traits, publicNs, "bumpSlotCompiled", nullptr, program->code,
                reinterpret_cast<const void*>(&bumpSlotCompiled));
    addFunction(abc, traits, publicNs, "bumpDynamic", &dynamic, program->code, nullptr);
    addFunction(abc, traits, publicNs, "bumpDynamicCompiled", nullptr, program->code,
                reinterpret_cast<const void*>(&bumpDynamicCompiled));

    CodeBuilder init;
    // The initializer only puts the global object on the scope stack and returns; the functions
    // come from the script's traits.
    init.op(OP_getlocal0).op(OP_pushscope).op(OP_returnvoid);
    const uint32_t initIndex = abc.addMethod({});
    abc.addBody(init.finish(initIndex));
    abc.addScript(initIndex, traits);
    program->bytes = abc.bytes();
    // The initializer was added without addFunction, so the table has to grow to cover it with
    // null. This must come before data() is taken below, as a resize may move the storage.
    program->code.resize(abc.block().methods.size(), nullptr);
    // Computed from the finished bytes, so nothing may be added to the block after this point.
    const auto identity = abcasm::CompiledCodeStub::identityOf(program->bytes);
    std::copy(identity.begin(), identity.end(), program->record.identity);
    program->record.abcBytes = program->bytes.data();
    program->record.abcLength = program->bytes.size();
    program->record.compiledMethods = program->code.data();
    program->record.methodCount = program->code.size();
    program->recordList = &program->record;
    // The published list is a pointer and a count of 1, and refers to memory inside the Program.
    // It has to be set before load hands the stub to the core.
    kCompiledAbcRecords = {&program->recordList, 1};
    const auto stub = abcasm::CompiledCodeStub::forBlock(program->bytes);
    program->stub.assign(stub.begin(), stub.end());
    return program;
}

struct Loaded {
    Toplevel* toplevel = nullptr;
    VmObject* global = nullptr;
};

// Registered with the collector as one root: the builtin library's result, the toplevel, the
// domain environment and the script's global object.
std::array<void*, 4> g_held = {};
Loaded g_loaded;

void load(TVgc::GC* gc)
{
    // Made before anything is stored in g_held, so each object is seen from the moment it is put
    // there. The root is never deleted and lasts as long as the process.
    new TVgc::GCRoot(gc, &g_held, sizeof g_held);
    auto* core = new bench::BenchCore(gc);
    g_held[0] = loadBuiltinAbc(core);
    Toplevel* toplevel = core->initBuiltinToplevel();
    g_held[1] = toplevel;
    Program* program = makeProgram();
    DomainEnv* parent = toplevel->abcEnv()->domainEnv();
    DomainEnv* domainEnv = DomainEnv::create(core, Domain::create(core, parent->domain()), parent);
    domainEnv->setToplevel(toplevel);
    g_held[2] = domainEnv;
    // Loading is given the stub; the full block is reached through the record that makeProgram
    // published, which is why makeProgram runs first.
    AbcByteSource* source = AbcByteSource::create(gc, program->stub.data(), uint32_t(program->stub.size()));
    ScriptEnv* script = core->loadAbcAndInitEntryScript(source, toplevel, domainEnv, PoolObject::kNativeApiVersion);
    // g_loaded is not itself a root. Its two pointers are also kept in g_held, which the collector
    // scans.
    g_loaded = {toplevel, script->initGlobal()};
    g_held[3] = g_loaded.global;
}

// Looks the function up by name on every call, so both sides of each ratio carry the same lookup
// cost on top of their 1000 iterations.
Atom callFunction(const char* name, Atom n)
{
    VmCore* core = g_loaded.toplevel->core();
    const Multiname multiname(core->publicNamespaces(), core->internCString(name));
    const Atom f = g_loaded.toplevel->readProperty(g_loaded.global->toAtom(), &multiname,
                                                   g_loaded.global->dispatchTable());
    // argv[0] is the receiver and is not counted, hence the argument count of 1 in the call.
    Atom argv[] = {g_loaded.global->toAtom(), n};
    return atomObject(f)->call(1, argv);
}

// A template argument of this type needs an array with static storage, which is why the names are
// constants below and not string literals.
template <const char* Name>
void runFunction(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(callFunction(Name, intAtom(kIterations)));
    state.SetItemsProcessed(int64_t(state.iterations()) * kIterations);
}

// These must match the names given to addFunction letter for letter, since callFunction finds the
// functions by them.
constexpr char kSum[] = "sumTo";
constexpr char kSumCompiled[] = "sumToCompiled";
constexpr char kSlot[] = "bumpSlot";
constexpr char kSlotCompiled[] = "bumpSlotCompiled";
constexpr char kDynamic[] = "bumpDynamic";
constexpr char kDynamicCompiled[] = "bumpDynamicCompiled";

} // namespace

int main(int argc, char** argv)
{
    static bench::BenchCollector collector;
    // Has to run before any benchmark does, because callFunction reads g_loaded.
    load(collector.gc());
    bench::registerPair("arith/interpreted", &runFunction<kSum>, "arith/compiled", &runFunction<kSumCompiled>, 0);
    bench::registerPair("slot/interpreted", &runFunction<kSlot>, "slot/compiled", &runFunction<kSlotCompiled>, 0);
    bench::registerPair("dynamic/interpreted", &runFunction<kDynamic>, "dynamic/compiled",
                        &runFunction<kDynamicCompiled>, 0);
    benchmark::Initialize(&argc, argv);
    bench::runWithRatios({"interpreted", "compiled", "Interpreted time over compiled time (goal: below 20):", false,
                          24, nullptr});
    return 0;
}
