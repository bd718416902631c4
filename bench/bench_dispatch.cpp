// A call of an interface method through its slot in the receiver's dispatch
// table, against a C++ virtual call. The class implements eight interface
// methods, so its seven slots hold both environments and a table stub; the
// calls cycle through all eight. The callees only return a word, so the
// ratio shows the cost of finding them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "tests/vm/core/TestPlayerVmCore.h"
#include "tools/abc/AbcBuilder.h"
#include "tools/abc/CompiledCodeStub.h"
#include "vm/abc/AbcByteSource.h"
#include "vm/abc/AbcReader.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/abc/NativeAbcLoader.h"
#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/core/MultinameHashtable.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmObject.h"
#include "vm/exec/DispatchTable.h"
#include "vm/exec/InterfaceDispatch.h"
#include "vm/gc/GCRoot.h"

namespace {

using namespace razuvez;

// A power of two, because the loops wrap their counter with kMethods - 1: call 9 uses 9 & 7 = 1.
// virtualCall lists its eight callees by hand and has to change with it.
constexpr int kMethods = 8;

// Stands for a method environment: its entry sits in the second word.
class BenchEnv : public TVgc::GCTraceableObject {
public:
    explicit BenchEnv(uintptr_t value) : m_value(value) {}
    // There is nothing to trace: the object holds a code pointer and a plain number, no references
    // to collected objects.
    bool gcTrace(TVgc::GC*, size_t) override { return false; }

private:
    static uintptr_t enter(void* callee, int32_t, uintptr_t*, uintptr_t)
    {
        // Goes back through GCTraceableObject, the type whose address makeSetup stores in the
        // table. Casting straight from void* to BenchEnv would be right only if both addresses
        // were equal.
        return static_cast<BenchEnv*>(static_cast<TVgc::GCTraceableObject*>(callee))->m_value;
    }

    // Must stay the first member: the base's virtual table pointer fills the first word, and
    // callers fetch the entry from the word after it.
    const InterfaceEntry m_entry = &enter;
    const uintptr_t m_value;
};

// The receiver belongs to the collector; the core and the loader are plain heap objects that main
// deletes.
struct Setup {
    VmObject* receiver = nullptr;
    std::array<uintptr_t, kMethods> iids = {};
    TestPlayerVmCore* core = nullptr;
    NativeAbcLoader* loader = nullptr;
};

std::vector<uint8_t> makeBlock()
{
    abcasm::AbcBuilder abc;
    const uint32_t publicNs = abc.ns(abcasm::NamespaceKind::Package, "");
    const uint32_t interfaceNs = abc.ns(abcasm::NamespaceKind::Namespace, "I");
    const auto addClass = [&](const char* name, uint32_t superName, std::vector<abcasm::Trait> traits, uint8_t flags,
                              std::vector<uint32_t> interfaces) {
        abcasm::InstanceInfo instance;
        instance.name = abc.qname(publicNs, name);
        instance.superName = superName;
        instance.flags = flags;
        instance.interfaces = std::move(interfaces);
        instance.iinit = abc.addMethod({});
        instance.traits = std::move(traits);
        abcasm::ClassInfo classInfo;
        classInfo.cinit = abc.addMethod({});
        abc.addClass(std::move(instance), std::move(classInfo));
    };
    std::vector<abcasm::Trait> declared;
    std::vector<abcasm::Trait> implemented;
    for (int i = 0; i < kMethods; ++i) {
        std::string name = "f";
        name += std::to_string(i);
        declared.push_back(abcasm::Trait::method(abc.qname(interfaceNs, name), abc.addMethod({})));
        implemented.push_back(abcasm::Trait::method(abc.qname(publicNs, name), abc.addMethod({})));
    }
    addClass("Object", 0, {}, 0, {});
    addClass("I", 0, declared, abcasm::InstanceFlag::Interface, {});
    addClass("C", abc.qname(publicNs, "Object"), implemented, 0, {abc.qname(publicNs, "I")});
    return abc.bytes();
}

// Gives null when no class has the name. makeSetup uses the results unchecked, so the names it
// asks for must match those in makeBlock.
Traits* classNamed(PoolObject* pool, const char* name)
{
    for (int32_t i = 0; i < pool->classCount(); ++i) {
        Traits* t = pool->classAt(i)->instanceTraits();
        if (t->name()->equalsLatin1(name))
            return t;
    }
    return nullptr;
}

// An interface method's id is the address of its method record in the interface's own bindings:
// the entry's binding value gives an index, and the index gives the record.
uintptr_t iidAt(Traits* interface, int32_t quadIndex)
{
    TraitsBindings* tb = interface->getBindings();
    return reinterpret_cast<uintptr_t>(tb->method(bindingIndex(tb->names().quadAt(quadIndex).value)));
}

// The collector's objects made here live until the program exits; the core
// and the loader go after the runs.
Setup makeSetup(TVgc::GC* gc)
{
    // Static because the record keeps a raw pointer into this vector, and the loader keeps working
    // from the record after makeSetup returns. Growing the vector later would leave that pointer
    // dangling.
    static std::vector<uint8_t> block = makeBlock();
    static CompiledAbcRecord record = {};
    // The identity is computed from the finished bytes, so any change to the block has to come
    // before this line.
    const auto identity = abcasm::CompiledCodeStub::identityOf(block);
    std::copy(identity.begin(), identity.end(), record.identity);
    record.abcBytes = block.data();
    record.abcLength = block.size();

    auto* core = new TestPlayerVmCore(gc);
    static std::array<void*, 4> held = {};
    // Registers the four words as a root. Each object is stored there right after it is made,
    // which keeps it alive through the allocations that follow and through the timed runs.
    new TVgc::GCRoot(gc, &held, sizeof held);
    Toplevel* toplevel = Toplevel::create(core);
    held[0] = toplevel;
    auto* loader = new NativeAbcLoader(core, nullptr, &record, 0, 0);
    AbcByteSource* source = AbcByteSource::create(gc, record.abcBytes, uint32_t(record.abcLength));
    PoolObject* pool = AbcReader::parse(core, source, toplevel, nullptr, loader, PoolObject::kNativeApiVersion);
    held[1] = pool;

    Traits* c = classNamed(pool, "C");
    c->resolveTraitsSignatures(toplevel);
    DispatchTable* table = DispatchTable::create(core, c, nullptr, toplevel);
    held[2] = table;
    // Environment i returns i, so each table entry gives a different word. The casts only get the
    // object's address into the table as a MethodEnv; it is never used as a real one here.
    for (uint32_t i = 0; i < table->methodCount(); ++i)
        table->setMethodEnv(i, reinterpret_cast<MethodEnv*>(static_cast<TVgc::GCTraceableObject*>(new (gc) BenchEnv(i))));
    // Runs after the loop so that the environments are in place when the interface slots are
    // filled.
    InterfaceDispatch::installInterfaceStubs(table);

    Setup setup;
    setup.core = core;
    setup.loader = loader;
    setup.receiver = VmObject::create(gc, table, nullptr);
    held[3] = setup.receiver;
    Traits* interface = classNamed(pool, "I");
    const MultinameHashtable& names = interface->getBindings()->names();
    int n = 0;
    // The walk starts from 0 and ends when next returns 0. The ids therefore follow the hash
    // table's order, which need not be f0 to f7, and the bound on n protects the array.
    for (int32_t q = names.next(0); q && n < kMethods; q = names.next(q))
        setup.iids[n++] = iidAt(interface, q);
    return setup;
}

// Benchmark functions receive only their state, so the setup reaches them through this pointer to
// main's local.
Setup* g_setup = nullptr;

void interfaceCall(benchmark::State& state)
{
    VmObject* receiver = g_setup->receiver;
    uintptr_t args[] = {reinterpret_cast<uintptr_t>(receiver)};
    DispatchTable* table = receiver->dispatchTable();
    size_t i = 0;
    for (auto _ : state) {
        const uintptr_t iid = g_setup->iids[i++ & (kMethods - 1)];
        // The slot holds either an environment or a stub, and both are called alike: the content
        // is passed as the callee, and the id goes along so that a stub can tell apart the methods
        // sharing its slot. The table was read from the receiver before the loop, so that load is
        // not timed.
        void* content = table->interfaceSlot(InterfaceDispatch::slotOf(iid));
        benchmark::DoNotOptimize(InterfaceDispatch::entryOf(content)(content, 0, args, iid));
    }
}

struct Callee {
    virtual ~Callee() = default;
    virtual uintptr_t call(int32_t argc, uintptr_t* args) = 0;
};

// Each value makes a separate class with its own virtual table, so the one call site in
// virtualCall really meets eight targets.
template <uintptr_t Value>
struct FixedCallee : Callee {
    uintptr_t call(int32_t, uintptr_t*) override { return Value; }
};

void virtualCall(benchmark::State& state)
{
    static FixedCallee<0> c0;
    static FixedCallee<1> c1;
    static FixedCallee<2> c2;
    static FixedCallee<3> c3;
    static FixedCallee<4> c4;
    static FixedCallee<5> c5;
    static FixedCallee<6> c6;
    static FixedCallee<7> c7;
    std::array<Callee*, kMethods> callees = {&c0, &c1, &c2, &c3, &c4, &c5, &c6, &c7};
    // Makes the compiler assume the pointers may have been seen or changed elsewhere, which keeps
    // it from resolving the calls at compile time.
    benchmark::DoNotOptimize(callees.data());
    uintptr_t args[] = {0};
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(callees[i++ & (kMethods - 1)]->call(0, args));
}

} // namespace

int main(int argc, char** argv)
{
    // Static, so the collector outlasts main's locals and the deletions below.
    static bench::BenchCollector collector;
    Setup setup = makeSetup(collector.gc());
    g_setup = &setup;
    bench::registerPair("call/interface", &interfaceCall, "call/virtual", &virtualCall, 0);
    benchmark::Initialize(&argc, argv);
    bench::runWithRatios({"interface", "virtual", "Interface dispatch time over virtual call time:", false, 20,
                          nullptr});
    // The core's own tables live outside the collector: it goes as a test
    // fixture's core goes, after the loader that reads from it.
    delete setup.loader;
    delete setup.core;
    return 0;
}
