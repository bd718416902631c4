#include "vm/gc/ZeroCountTable.h"

#include "vm/gc/CollectionPolicy.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/GCLog.h"
#include "vm/gc/RCObject.h"
#include "vm/gc/ScratchSegmentRoot.h"
#include "vm/gc/CollectorWorkFrame.h"
#include "vm/gc/TelemetrySpan.h"
#include "vm/platform/RegisterArea.h"
#include "vm/platform/ThreadStackBase.h"
#include "vm/platform/VmClock.h"

namespace TVgc {

namespace {

constexpr int kFirstPagesFlags = GCHeap::kExpand | GCHeap::kZero | GCHeap::kProfile;

} // namespace

// ---- Storage -----------------------------------------------------------------

void ZeroCountTable::init(GC* gc)
{
    m_gc = gc;
    GCHeap* heap = gc->heap();
    m_blockTable = static_cast<Block*>(heap->alloc(kBlockTablePages, kFirstPagesFlags));
    Block first = static_cast<Block>(heap->alloc(1, kFirstPagesFlags));
    m_blockTable[0] = first;
    m_blockTableTop = m_blockTable + 1;
    m_counter = 0;
    m_blockStart = m_top = first;
    // Without reference counting the table always looks full and refuses every object.
    m_limit = gc->drcEnabled() ? first + kBlockEntries : first;
}

void ZeroCountTable::destroy()
{
    while (m_blockTableTop != m_blockTable) {
        Block block = *--m_blockTableTop;
        *m_blockTableTop = nullptr;
        pushSpare(block);
    }
    releaseSpareBlocks();
    m_gc->heap()->free(m_blockTable);
    m_blockTable = m_blockTableTop = nullptr;
    m_blockStart = m_top = m_limit = nullptr;
}

void ZeroCountTable::releaseSpareBlocks()
{
    while (Block block = m_spareBlocks) {
        m_spareBlocks = reinterpret_cast<Block>(block[0]);
        m_gc->heap()->free(block, false, false);
    }
}

ZeroCountTable::Block ZeroCountTable::takeBlock()
{
    if (Block block = m_spareBlocks) {
        m_spareBlocks = reinterpret_cast<Block>(block[0]);
        return block;
    }
    return static_cast<Block>(m_gc->heap()->alloc(1, GCHeap::kExpand | GCHeap::kCanFail));
}

void ZeroCountTable::pushSpare(Block block)
{
    block[0] = reinterpret_cast<RCObject*>(m_spareBlocks);
    m_spareBlocks = block;
}

void ZeroCountTable::enterSweepMode()
{
    m_sweepMode = true;
    m_sweepStart = m_blockStart;
    m_sweepTop = m_top;
    m_sweepLimit = m_limit;
    m_sweepCounter = m_counter;
    m_top = m_limit;
}

void ZeroCountTable::leaveSweepMode()
{
    m_blockStart = m_sweepStart;
    m_top = m_sweepTop;
    m_limit = m_sweepLimit;
    m_counter = m_sweepCounter;
    m_sweepMode = false;
}

void ZeroCountTable::resetAfterAbort()
{
    if (m_sweepMode)
        leaveSweepMode();
    if (!m_reaping)
        return;
    // The survivors' indices name the blocks of a list that will never become
    // the table, and every entry may still carry the interrupted reap's pin.
    m_reaping = false;
    recordSurvivorsAgain();
    unpinEntries();
}

// ---- Recording ---------------------------------------------------------------

void ZeroCountTable::add(RCObject* object)
{
    // A reap run from here may raise the object's count, or record it through a
    // destructor, before it is taken.
    while (object->awaitsRecording()) {
        if (!m_gc->drcEnabled())
            return;
        // A dead object belongs to the running sweep.
        if (m_gc->isSweeping() && (m_gc->version8Compatibility() || !(*GC::bitsOf(object) & ObjectBits::Mark)))
            return;
        if (currentAreaHasRoom()) {
            recordInCurrentArea(object);
            return;
        }
        if (!m_reaping && (m_growthAllowance == 0 || !canGrow())) {
            reap(true);
            m_growthAllowance = 1;
            if (currentAreaHasRoom())
                continue;
        }
        if (!grow())
            return;
    }
}

void ZeroCountTable::recordInCurrentArea(RCObject* object)
{
    uint32_t index;
    if (m_sweepMode) {
        *m_sweepTop++ = object;
        index = m_sweepCounter++;
    } else {
        *m_top++ = object;
        index = m_counter++;
    }
    object->setRecorded(index, m_reaping);
}

bool ZeroCountTable::grow()
{
    if (!canGrow())
        return false;
    Block block = takeBlock();
    if (!block)
        return false;
    // The page heap tells its listeners of memory trouble, and a collection
    // they run reaps the table first.
    if (currentAreaHasRoom()) {
        pushSpare(block);
        return true;
    }
    *m_blockTableTop++ = block;
    if (m_growthAllowance)
        --m_growthAllowance;
    const uint32_t counter = (blockCount() - 1) * kBlockEntries;
    if (m_sweepMode) {
        m_sweepStart = m_sweepTop = block;
        m_sweepLimit = block + kBlockEntries;
        m_sweepCounter = counter;
    } else {
        m_blockStart = m_top = block;
        m_limit = block + kBlockEntries;
        m_counter = counter;
    }
    return true;
}

void ZeroCountTable::removeWhileReaping(const RCObject* object, uint32_t index)
{
    // The index of a survivor names a slot of the survivors' blocks; popped
    // slots are cleared, so an entry below the top that holds the object is its own.
    if (index < m_counter) {
        RCObject*& entry = m_blockTable[index / kBlockEntries][index % kBlockEntries];
        if (entry == object) {
            entry = nullptr;
            return;
        }
    }
    RCObject** slot = survivorSlot(index);
    if (slot && *slot == object)
        *slot = nullptr;
}

RCObject** ZeroCountTable::survivorSlot(uint32_t index) const
{
    if (index >= m_survivorCount)
        return nullptr;
    Block block = m_survivorHead;
    for (uint32_t n = index / kBlockEntries; n; --n)
        block = reinterpret_cast<Block>(block[0]);
    return block + index % kBlockEntries;
}

// ---- Reaping -----------------------------------------------------------------

void ZeroCountTable::reap(bool scanStack)
{
    if (m_gc->isSweeping() || m_reaping || isEmpty())
        return;
    m_reaping = true;
    TelemetrySpan span(".gc.Reap", m_gc->telemetry());
    CollectorWorkFrame frame(m_gc, "[reap]");
    m_gc->policy().signal(CollectionPolicy::ReapBegin);
    const uint64_t startTicks = razuvez::monotonicTicks();
    const uint64_t pagesBefore = m_gc->ownedPages();
    pin(scanStack);
    m_gc->runPrereapHooks();
    uint32_t objects = 0;
    uint64_t bytes = 0;
    reapEntries(frame, objects, bytes);
    installSurvivors();
    m_gc->runPostreapHooks();
    if (objects && m_gc->statisticsEnabled())
        report(objects, bytes, pagesBefore, startTicks);
    m_reaping = false;
    m_gc->policy().signal(CollectionPolicy::ReapEnd);
}

// Spilled registers land in this frame, which the scan covers.
__attribute__((noinline))
void ZeroCountTable::pin(bool scanStack)
{
    if (scanStack) {
        __builtin_unwind_init();
        razuvez::callWithRegisterArea(&ZeroCountTable::pinStackFrom, this, nullptr);
    }
    // Also the stacks of threads blocked in GC::runWithStackRoot.
    for (const ScratchSegmentRoot* segment = m_gc->scratchSegments(); segment; segment = segment->nextSegment())
        pinRange(segment->blockStart(), static_cast<const char*>(segment->blockStart()) + segment->blockSize());
}

void* ZeroCountTable::pinStackFrom(void* stackTop, void* table, void*)
{
    const void* base = threadStackBase();
    if (!base)
        GCHeap::failInconsistentState("stack base unknown");
    static_cast<ZeroCountTable*>(table)->pinRange(stackTop, base);
    return nullptr;
}

// Stack words may lie in the sanitizer's redzones.
__attribute__((no_sanitize("address")))
void ZeroCountTable::pinRange(const void* start, const void* end)
{
    uintptr_t address = (reinterpret_cast<uintptr_t>(start) + 7) & ~uintptr_t(7);
    for (; address + sizeof(uintptr_t) <= reinterpret_cast<uintptr_t>(end); address += sizeof(uintptr_t))
        pinWord(*reinterpret_cast<const uintptr_t*>(address));
}

void ZeroCountTable::pinWord(uintptr_t word)
{
    void* start = m_gc->findObjectStart(reinterpret_cast<const void*>(word & ~uintptr_t(7)));
    if (!start || !GCBlockHeader::of(start)->refCounted)
        return;
    if ((*GC::bitsOf(start) & ObjectBits::FreeItem) == ObjectBits::FreeItem)
        return;
    static_cast<RCObject*>(start)->pinIfCounted();
}

bool ZeroCountTable::popEntry(RCObject*& object)
{
    if (m_top == m_blockStart) {
        if (blockCount() == 1)
            return false;
        Block emptied = *--m_blockTableTop;
        *m_blockTableTop = nullptr;
        pushSpare(emptied);
        m_blockStart = m_blockTableTop[-1];
        m_top = m_limit = m_blockStart + kBlockEntries;
    }
    object = *--m_top;
    *m_top = nullptr;
    --m_counter;
    return true;
}

void ZeroCountTable::reapEntries(const CollectorWorkFrame& frame, uint32_t& objects, uint64_t& bytes)
{
    RCObject* object;
    while (popEntry(object)) {
        frame.takeDueSamples();
        if (!object)
            continue;
        if (object->isPinned()) {
            keepSurvivor(object);
            continue;
        }
        ++objects;
        bytes += GC::sizeOf(object);
        destroyObject(object);
    }
}

void ZeroCountTable::destroyObject(RCObject* object)
{
    object->setUnrecorded();
    m_gc->runPrereapObjectHooks(object);
    // The destructor runs at most once, even when an abort cuts it short; and
    // an object that the marker still holds is only cleared by the free, so it
    // must be scanned from now on, not traced through its dead virtual table.
    uint8_t* bits = GC::bitsOf(object);
    *bits &= static_cast<uint8_t>(~(ObjectBits::Finalizable | ObjectBits::ExactTrace));
    object->~RCObject();
    GC::freeObject(object);
}

void ZeroCountTable::keepSurvivor(RCObject* object)
{
    // Without a block the object only leaves the table; it stays alive. Its pin
    // stays until the reap ends, so that it survives being recorded again.
    if (m_survivorTop == m_survivorLimit && !startSurvivorBlock()) {
        object->setUnrecorded();
        return;
    }
    *m_survivorTop++ = object;
    object->setRecorded(m_survivorCount++, true);
}

bool ZeroCountTable::startSurvivorBlock()
{
    if (m_survivorBlocks == kMaxBlocks)
        return false;
    Block block = takeBlock();
    if (!block)
        return false;
    block[0] = nullptr;
    if (m_survivorTail)
        m_survivorTail[0] = reinterpret_cast<RCObject*>(block);
    else
        m_survivorHead = block;
    m_survivorTail = block;
    ++m_survivorBlocks;
    // The first slot holds the link, so an index still reads block * 512 + slot.
    m_survivorTop = block + 1;
    m_survivorLimit = block + kBlockEntries;
    m_survivorCount = (m_survivorBlocks - 1) * kBlockEntries + 1;
    return true;
}

void ZeroCountTable::installSurvivors()
{
    if (!m_survivorHead)
        return;
    pushSpare(m_blockTable[0]);
    Block* slot = m_blockTable;
    for (Block block = m_survivorHead; block;) {
        Block next = reinterpret_cast<Block>(block[0]);
        block[0] = nullptr;
        *slot++ = block;
        block = next;
    }
    m_blockTableTop = slot;
    m_blockStart = m_survivorTail;
    m_top = m_survivorTop;
    m_limit = m_survivorTail + kBlockEntries;
    m_counter = m_survivorCount;
    resetSurvivors();
    unpinEntries();
}

void ZeroCountTable::resetSurvivors()
{
    m_survivorHead = m_survivorTail = nullptr;
    m_survivorTop = m_survivorLimit = nullptr;
    m_survivorCount = 0;
    m_survivorBlocks = 0;
}

void ZeroCountTable::unpinEntries()
{
    for (Block* slot = m_blockTable; slot != m_blockTableTop; ++slot) {
        const Block end = *slot == m_blockStart ? m_top : *slot + kBlockEntries;
        for (Block entry = *slot; entry != end; ++entry) {
            if (*entry)
                (*entry)->unpin();
        }
    }
}

void ZeroCountTable::recordSurvivorsAgain()
{
    Block block = m_survivorHead;
    const Block lastTop = m_survivorTop;
    resetSurvivors();
    while (block) {
        const Block next = reinterpret_cast<Block>(block[0]);
        const Block end = next ? block + kBlockEntries : lastTop;
        for (Block entry = block + 1; entry != end; ++entry) {
            RCObject* object = *entry;
            if (!object)
                continue;
            object->setUnrecorded();
            object->unpin();
            // Without room the object just stays out of the table until a sweep.
            if (currentAreaHasRoom() || grow())
                recordInCurrentArea(object);
        }
        pushSpare(block);
        block = next;
    }
}

void ZeroCountTable::report(uint32_t objects, uint64_t bytes, uint64_t pagesBefore, uint64_t startTicks) const
{
    const uint64_t pagesAfter = m_gc->ownedPages();
    const uint64_t pagesFreed = pagesBefore > pagesAfter ? pagesBefore - pagesAfter : 0;
    const double millis = double(razuvez::monotonicTicks() - startTicks) * 1000.0 / double(razuvez::monotonicTicksPerSecond());
    gcLog("[mem] DRC reaped %u objects (%u kb) freeing %u pages (%u kb) in %.2f millis (%.4f s)\n", objects,
          static_cast<unsigned>(bytes / 1024), static_cast<unsigned>(pagesFreed), static_cast<unsigned>(pagesFreed * 4),
          millis, m_gc->secondsSinceCreation());
}

} // namespace TVgc
