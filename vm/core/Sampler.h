#pragma once

// Samples of the call stack, one per elapsed millisecond, written into one
// buffer allocated when sampling first starts, so that recording never
// allocates from the collector. A clock marks samples as due; the VM writes
// them at its next check (method entry and exit, pseudo frames), all with
// the stack of that moment. As its collector's memory observer it also
// records every allocation and free of the objects it saw made, each object
// known by an identifier of its own.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "vm/core/SamplerClock.h"
#include "vm/core/Atom.h"
#include "vm/core/StackTrace.h"
#include "vm/gc/GCEventListener.h"
#include "vm/gc/PointerTable.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/MemoryObserver.h"
#include "vm/gc/RCList.h"

namespace razuvez {

class String;
class VmCore;

class Sampler final : public TVgc::MemoryObserver {
public:
    // Microseconds of a monotonic clock.
    using Clock = uint64_t (*)();

    enum RecordKind : uint32_t {
        kStackSample = 0x55555555,
        kAllocation = 0xeeeeeeee,
        kTypedAllocation = 0xaaaaaaaa,
        kDeallocation = 0xdddddddd,
    };

    static constexpr uint64_t kSampleIntervalMicroseconds = 1000;
    static constexpr size_t kBufferSize = size_t(256) << 20;
    // With a buffer-full callback, which can drain the buffer as it fills.
    static constexpr size_t kCallbackBufferSize = size_t(16) << 20;
    static constexpr size_t kSmallestBufferSize = size_t(1) << 20;
    static constexpr uint32_t kTableStartCapacity = 1024;
    // The type word of an allocation whose object's type is not known.
    static constexpr uintptr_t kUnknownType = 3;

    // A record as read back; frames point into the buffer. The object fields
    // belong to allocation and deallocation records; the address of an
    // object that is no longer live reads 0.
    struct Sample {
        uint64_t time = 0;
        RecordKind kind = kStackSample;
        int32_t depth = 0;
        const StackTrace::Frame* frames = nullptr;
        uint64_t id = 0;
        uintptr_t address = 0;
        uintptr_t typeWord = 0;
        uint64_t size = 0;
    };

    explicit Sampler(VmCore* core, Clock clock = monotonicMicroseconds,
                     SamplerClock::Sleep sleep = SamplerClock::sleepOneMillisecond);
    ~Sampler();
    Sampler(const Sampler&) = delete;
    Sampler& operator=(const Sampler&) = delete;

    static uint64_t monotonicMicroseconds();

    void startSampling();
    void pauseSampling() { m_active = false; }
    // Paused sampling goes on where it was, without the fresh start (clock,
    // sample time) of startSampling.
    void resumeSampling()
    {
        if (m_enabled && m_buffer)
            m_active = true;
    }
    void stopSampling();
    void clearSamples();
    // Allocations of objects that are not script objects, reported to the
    // observer, are recorded too.
    void setSampleInternalAllocations(bool on) { m_sampleInternalAllocations = on; }

    // A disabled sampler never starts; disabling stops sampling first.
    // startAtOnce: sampling starts when the core's start-up makes the sampler
    // (VmCore::initSampler), before any script runs.
    void configure(bool enabled, bool startAtOnce);
    bool startsAtOnce() const { return m_startAtOnce; }

    // The memory-observer side.
    bool samplesCallStack() const override { return true; }
    void objectAllocated(const void* address, size_t size) override;
    void objectFreed(const void* address, size_t size) override;
    void scriptObjectCreated(const void* object, uintptr_t typeWord) override;

    // Collector work shows as its own frame ("[mark]", "[sweep]", "[reap]"):
    // the frame's name, or null for work it has no name for. No script runs
    // inside such work, the buffer-full callback included.
    String* enterCollectorWork(const char* name);
    void leaveCollectorWork() { --m_collectorWorkDepth; }

    // What the clock thread does every millisecond.
    void markSampleDue() { m_pending.store(1, std::memory_order_relaxed); }
    bool isSampleDue() const { return m_pending.load(std::memory_order_relaxed) != 0; }
    bool isClockRunning() const { return m_clockThread.isRunning(); }
    // mayCallBack: false where script must not run (allocation, collector
    // work), which keeps the buffer-full callback waiting.
    void takePendingSamples(bool mayCallBack = true);

    // The interned name of a pseudo frame ("[newclass]", "Array"...); the
    // samples due so far are taken with the stack before it.
    String* pseudoFrameName(const char* name);
    // The name's index in the list of registered pseudo functions, which
    // keeps it alive; added when new.
    int32_t registerPseudoFunction(const char* name);
    String* pseudoFunctionName(int32_t index) const { return m_pseudoFunctions.get(uint32_t(index)); }

    // The start of the records; count: how many there are.
    const uint8_t* samples(int32_t& count) const;
    // Decodes the record at the cursor and moves the cursor past it.
    void readSample(const uint8_t*& cursor, Sample& sample) const;

    // A script function called without arguments when the buffer is two
    // thirds full, sampling paused meanwhile; false or an error stops
    // sampling. undefinedAtom: none.
    void setBufferFullCallback(Atom function);
    Atom bufferFullCallback() const { return m_callbackRoot ? m_callback : undefinedAtom; }

    bool isEnabled() const { return m_enabled; }
    bool isActive() const { return m_active; }
    uint32_t epoch() const { return m_epoch; }
    uint64_t lastSampleTime() const { return m_lastSampleTime; }
    size_t bufferSize() const { return m_bufferSize; }

private:
    // Keeps the types of the objects recorded so far alive across the sweep.
    class TypeKeeper : public TVgc::GCEventListener {
    public:
        TypeKeeper(TVgc::GC* gc, Sampler* sampler) : GCEventListener(gc), m_sampler(sampler) {}
        void presweep() override { m_sampler->presweep(); }

    private:
        Sampler* m_sampler;
    };

    bool allocateBuffer();
    void freeBuffer();
    // Room for a record with the current stack; stops sampling when full.
    // Only stack samples outside collector work may call the buffer-full
    // callback, which runs script.
    bool reserve(int32_t depth, bool mayCallBack);
    // Answers whether sampling may go on.
    bool callBufferFullCallback();
    void writeStackSample(uint64_t time, const CallStackEntry* innermost);
    void writeFrames(uint8_t*& at, const CallStackEntry* innermost);
    bool writeAllocation(const void* address, size_t size);
    // Where an allocation record's identifier, address, type and size start.
    static uint8_t* objectFieldsOf(uint8_t* record);
    uintptr_t typeWordInContext(uintptr_t typeWord) const;
    void presweep();

    VmCore* const m_core;
    const Clock m_clock;
    uint32_t m_epoch = 0;
    uint8_t* m_buffer = nullptr;
    uint8_t* m_cursor = nullptr;
    uint64_t m_lastSampleTime = 0;
    std::atomic<int32_t> m_pending{0};
    SamplerClock m_clockThread;
    int32_t m_sampleCount = 0;
    size_t m_bufferSize = 0;
    // Also read by the player's watchdog thread.
    std::atomic<bool> m_active = false;
    bool m_enabled = true;
    bool m_inCallback = false;
    bool m_sampleInternalAllocations = false;
    bool m_startAtOnce = false;
    int32_t m_collectorWorkDepth = 0;
    uint64_t m_nextObjectId = 1;
    // Address to identifier of every object whose allocation was recorded.
    TVgc::PointerTable m_identifiers{kTableStartCapacity};
    // Address to its allocation record in the buffer.
    TVgc::PointerTable m_records{kTableStartCapacity};
    TypeKeeper m_typeKeeper;
    bool m_observing = false;
    // Counted names; "[mark]", "[sweep]" and "[reap]" come first, since the
    // collector cannot make strings while it works.
    TVgc::RCList<String> m_pseudoFunctions;
    TVgc::GCRoot m_pseudoFunctionsRoot;
    // The callback in rooted memory, made when one is set.
    Atom m_callback = 0;
    std::optional<TVgc::GCRoot> m_callbackRoot;
};

} // namespace razuvez
