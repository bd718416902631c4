// The runtime's main program. Until the application shell exists it brings up
// the memory layer the way the application does, runs a small collector
// workload on it and reports what it did.
#include <cinttypes>
#include <cstdio>

#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/GCTraceableObject.h"
#include "vm/gc/HeapEntryFrame.h"
#include "vm/gc/HeapEntryLock.h"
#include "vm/gc/HeapSettings.h"

namespace {

using TVgc::GC;

// A singly linked cell with a payload, traced exactly.
class Cell : public TVgc::GCTraceableObject {
public:
    explicit Cell(Cell* next) : next(next) {}

    bool gcTrace(GC* gc, size_t) override
    {
        gc->markReference(next);
        return false;
    }

    Cell* next;
    uint64_t payload[6] = {};
};

// Kept in static storage, registered as a root that every mark scans.
Cell* g_kept = nullptr;

void report(const char* step, GC* gc, TVgc::GCHeap* heap)
{
    std::printf("%-34s collector %8" PRIu64 " KiB in use, %6" PRIu64 " pages owned; page heap %6" PRIu64 " pages\n",
                step, gc->bytesInUse() / 1024, gc->ownedPages(), uint64_t(heap->allocatedPages()));
}

void runWorkload(GC* gc, TVgc::GCHeap* heap)
{
    TVgc::GCThreadScope scope(gc);
    TVgc::GCRoot keptRoot(gc, &g_kept, sizeof g_kept);
    constexpr int kCells = 100000;
    Cell* list = nullptr;
    for (int i = 0; i < kCells; ++i) {
        list = new (gc) Cell(list);
        list->payload[0] = uint64_t(i);
    }
    g_kept = list;
    report("after allocating 100000 cells", gc, heap);

    Cell* middle = g_kept;
    for (int i = 0; i < kCells / 2; ++i)
        middle = middle->next;
    middle->next = nullptr;
    gc->collect(false, true);
    report("after cutting the list in half", gc, heap);

    g_kept = nullptr;
    gc->collect(false, true);
    report("after dropping the list", gc, heap);
}

} // namespace

int main()
{
    TVgc::initEntryLock();
    TVgc::HeapSettings settings;
    TVgc::readHeapLimitEnvironment(settings);
    settings.initialSize = 256;
    settings.returnMemory = false;
    TVgc::GCHeap::init(settings);
    TVgc::GCHeap* heap = TVgc::GCHeap::instance();
    std::printf("page heap up: %" PRIu64 " pages\n", uint64_t(heap->heapSize()));
    {
        TVgc::HeapEntryFrame frame;
        if (setjmp(frame.jmpbuf()) != 0) {
            std::printf("out of memory: workload abandoned\n");
            return 1;
        }
        GC* gc = new GC(heap, TVgc::CollectorSettings());
        runWorkload(gc, heap);
        delete gc;
    }
    std::printf("page heap down, %zu pages leaked\n", TVgc::GCHeap::destroy());
    return 0;
}
