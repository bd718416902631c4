// Feeds arbitrary bytes to the ABC reader as the block of a compiled-code
// record, on a fresh core for every input so that one input never changes
// how the next is read. A refusal is a VerifyError caught here; anything
// else that stops the process (a sanitizer report, an abort, a jump without
// a try frame) is a finding.

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vm/abc/AbcByteSource.h"
#include "vm/abc/AbcReader.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/abc/NativeAbcLoader.h"
#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/abc/IdErrorClass.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/TestPlayerVmCore.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/HeapEntryFrame.h"
#include "vm/gc/HeapEntryLock.h"
#include "vm/gc/HeapSettings.h"

namespace razuvez {
namespace {

void startHeapOnce()
{
    static const bool started = [] {
        TVgc::initEntryLock();
        TVgc::GCHeap::init(TVgc::HeapSettings{});
        return true;
    }();
    (void)started;
}

// The reader's work for one input, inside a try frame that catches its
// refusals. The pool joins the record's list: the record must outlive it.
void readBlock(VmCore* core, Toplevel* toplevel, CompiledAbcRecord& record)
{
    NativeAbcLoader loader(core, nullptr, &record, 0, 0);
    AbcByteSource* source = AbcByteSource::create(core->gc(), record.abcBytes, uint32_t(record.abcLength));
    TryFrame frame;
    frame.enter(core);
    if (setjmp(frame.jmpbuf()) == 0) {
        PoolObject* pool = AbcReader::parse(core, source, toplevel, nullptr, &loader, PoolObject::kNativeApiVersion);
        pool->initPrecomputedMultinames();
        for (int32_t i = 0; i < pool->stringCount(); ++i)
            pool->getString(i);
        // What a load leads to next: resolving the traits it made, which
        // re-reads the block, trusting what the reader checked.
        for (int32_t i = 0; i < pool->classCount(); ++i) {
            pool->classAt(i)->instanceTraits()->resolveTraitsSignatures(toplevel);
            pool->classAt(i)->resolveTraitsSignatures(toplevel);
        }
        for (int32_t i = 0; i < pool->scriptCount(); ++i)
            pool->scriptAt(i)->resolveTraitsSignatures(toplevel);
    } else {
        frame.resumeInCatch();
    }
    frame.leave();
}

} // namespace
} // namespace razuvez

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace razuvez;
    startHeapOnce();
    const std::vector<uint8_t> block(data, data + size);
    CompiledAbcRecord record{};
    record.abcBytes = block.data();
    record.abcLength = block.size();
    TVgc::HeapEntryFrame entry;
    auto* gc = new TVgc::GC(TVgc::GCHeap::instance(), TVgc::CollectorSettings());
    {
        TVgc::GCThreadScope scope(gc);
        auto* core = new TestPlayerVmCore(gc);
        Toplevel* toplevel = Toplevel::create(core);
        toplevel->builtinClasses()->setClass(Toplevel::kVerifyErrorClass, new (gc) IdErrorClass());
        readBlock(core, toplevel, record);
        delete core;
    }
    delete gc;
    return 0;
}
