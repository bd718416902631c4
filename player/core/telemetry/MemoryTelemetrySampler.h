#pragma once

// Which objects the script VM makes, how large they are, where in the
// script code they were made and when they die, for the telemetry peer. As
// an observer of its core's collector it records creations in a buffer of
// 1000 events, each with its script call stack reduced to a stack id, and
// sends them in batches (".memory.newObject", ".memory.updateObject"),
// with the stacks new since the last batch (".memory.stackIdMap") and the
// method names behind them; a free is sent at once (".memory.deleteObject").
// Object tracking ("alloctraces") covers script objects; allocation
// tracing ("allalloctraces") raw collector blocks from a threshold on. Its
// own work is never traced: a busy flag turns reports away meanwhile.

#include <cstdint>
#include <string>
#include <vector>

#include "player/core/telemetry/StackIdTable.h"
#include "player/core/telemetry/TelemetrySampler.h"
#include "vm/gc/GCEventListener.h"
#include "vm/gc/MemoryObserver.h"
#include "vm/gc/PointerTable.h"

namespace coreplayer {

class MemoryTelemetrySampler : public TelemetrySampler,
                                     public TVgc::MemoryObserver,
                                     private TVgc::GCEventListener {
public:
    static constexpr uint32_t kEventCapacity = 1000;
    static constexpr uint32_t kDefaultThreshold = 1024;
    // The stacks stored for the session, at most; new stacks past it have
    // no id of their own (kStackOverflowId) and are counted.
    static constexpr size_t kDefaultStackStoreBytes = size_t(64) << 20;
    static constexpr uint32_t kStackOverflowId = 0xFFFFFFFF;

    // Observes the core's collector beside an observer already there.
    explicit MemoryTelemetrySampler(razuvez::VmCore* core, size_t stackStoreBytes = kDefaultStackStoreBytes);
    ~MemoryTelemetrySampler() override;

    void startObjectTracking(Telemetry* session);
    void startAllocationTracing(Telemetry* session, uint32_t threshold);
    bool tracksObjects() const { return m_tracking; }
    bool tracesAllocations() const { return m_tracing; }
    // Raw allocations made for an owner between the two are added to its
    // counter (and taken off again when freed).
    void beginAttribution(uint64_t* counter);
    void endAttribution() { beginAttribution(nullptr); }
    void flushEvents();
    void stop() override;
    size_t memorySize() const override;

    // What the collector and the owners of memory report.
    void objectCreated(const void* object, uintptr_t typeWord);
    void namedAllocation(const void* pointer, const char* name, size_t size);
    void allocated(const void* pointer, size_t size);
    void freed(const void* pointer, size_t size);
    void objectResized(const void* object);
    void blockOwnedBy(const void* owner, const void* block);

    // New stacks that found the store full.
    uint64_t stackOverflows() const { return m_stackOverflows; }
    // Stack ids found again, and stacks stored: the dedup of the stack table.
    uint64_t stackHits() const { return m_stackHits; }
    uint64_t storedStacks() const { return m_stacks.count(); }

private:
    enum Kind : uint32_t { kCreated = 0, kResized = 1, kRawAllocation = 2, kNamed = 3 };
    struct Event {
        Kind kind;
        uintptr_t typeWord;
        char name[32];
        const void* object;
        uint32_t size;
        uint32_t stackId;
        uint64_t time;
        bool freed;
    };

    bool samplesCallStack() const override { return false; }
    void objectAllocated(const void* address, size_t size) override { allocated(address, size); }
    void objectFreed(const void* address, size_t size) override { freed(address, size); }
    void scriptObjectCreated(const void* object, uintptr_t typeWord) override { objectCreated(object, typeWord); }
    void ownedMemoryReported(const void* list, const void* block) override { ownerGrew(list, block); }
    void dependentTableAllocated(const void* table, const void* entries) override { ownerGrew(table, entries); }
    void presweep() override { flushEvents(); }
    void postsweep() override { flushEvents(); }
    void prereap() override { flushEvents(); }

    // A container inside an object took a new block (or none).
    void ownerGrew(const void* container, const void* block);
    bool blocked() const { return m_recording || m_flushing; }
    // Whether the event went into the buffer.
    bool record(Kind kind, const void* object, size_t size, uintptr_t typeWord, const char* name);
    // The id of the current script call stack, 0 without script code.
    uint32_t currentStackId();
    void sendStackIdMap();
    // target: null when there is nobody to send to.
    void sendEvent(Event& event, uint32_t index, Telemetry* target);
    std::string typeText(const Event& event) const;
    uint32_t sizeEstimate(const void* object, uintptr_t typeWord) const;
    void registerOwnedMemory(const void* object, uintptr_t typeWord);
    // Index + 1 of the event pending for the object, or 0.
    uint32_t pendingEventOf(const void* object) const;
    void stopObjectTracking();

    std::vector<Event> m_events;
    bool m_recording = false;
    bool m_flushing = false;
    // Live objects: index + 1 of their pending event, or a mark once their
    // creation went out.
    TVgc::PointerTable m_live{16};
    TVgc::PointerTable m_aliases{16};
    TVgc::PointerTable m_internalBlocks{16};
    TVgc::PointerTable m_attributed{16};
    bool m_tracking = false;
    bool m_tracing = false;
    uint32_t m_threshold = kDefaultThreshold;
    uint64_t* m_attribution = nullptr;
    // A stack as stored: its depth, then its method ids, innermost first.
    StackIdTable m_stacks;
    // The stack being looked up.
    uint32_t m_stackEntry[kStackCapacity + 1] = {};
    size_t m_storedStackBytes = 0;
    const size_t m_stackStoreBytes;
    uint64_t m_stackOverflows = 0;
    uint64_t m_sentOverflows = 0;
    uint64_t m_stackHits = 0;
};

} // namespace coreplayer
