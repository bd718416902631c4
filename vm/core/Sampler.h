#pragma once

// Samples of the call stack, one per elapsed millisecond, written into one
// buffer allocated when sampling first starts, so that recording never
// allocates from the collector. A clock marks samples as due; the VM writes
// them at its next check (method entry and exit, pseudo frames), all with
// the stack of that moment.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "vm/core/SamplerClock.h"
#include "vm/core/Atom.h"
#include "vm/core/StackTrace.h"
#include "vm/gc/GCRoot.h"

namespace razuvez {

class String;
class VmCore;

class Sampler {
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

    // A stack sample as read back; frames point into the buffer.
    struct Sample {
        uint64_t time = 0;
        RecordKind kind = kStackSample;
        int32_t depth = 0;
        const StackTrace::Frame* frames = nullptr;
    };

    explicit Sampler(VmCore* core, Clock clock = monotonicMicroseconds,
                     SamplerClock::Sleep sleep = SamplerClock::sleepOneMillisecond);
    ~Sampler();
    Sampler(const Sampler&) = delete;
    Sampler& operator=(const Sampler&) = delete;

    static uint64_t monotonicMicroseconds();

    void startSampling();
    void pauseSampling() { m_active = false; }
    void stopSampling();
    void clearSamples();

    // What the clock thread does every millisecond.
    void markSampleDue() { m_pending.store(1, std::memory_order_relaxed); }
    bool isSampleDue() const { return m_pending.load(std::memory_order_relaxed) != 0; }
    bool isClockRunning() const { return m_clockThread.isRunning(); }
    void takePendingSamples();

    // The interned name of a pseudo frame ("[newclass]", "Array"...); the
    // samples due so far are taken with the stack before it.
    String* pseudoFrameName(const char* name);

    // The start of the records; count: how many there are.
    const uint8_t* samples(int32_t& count) const;
    // Decodes the record at the cursor and moves the cursor past it.
    void readSample(const uint8_t*& cursor, Sample& sample) const;

    // A script function called without arguments when the buffer is two
    // thirds full, sampling paused meanwhile; false or an error stops
    // sampling. undefinedAtom: none.
    void setBufferFullCallback(Atom function);

    bool isEnabled() const { return m_enabled; }
    bool isActive() const { return m_active; }
    uint32_t epoch() const { return m_epoch; }
    uint64_t lastSampleTime() const { return m_lastSampleTime; }
    size_t bufferSize() const { return m_bufferSize; }

private:
    bool allocateBuffer();
    void freeBuffer();
    // Room for a record with the current stack; stops sampling when full.
    bool reserve(int32_t depth);
    // Answers whether sampling may go on.
    bool callBufferFullCallback();
    void writeStackSample(uint64_t time, const CallStackEntry* innermost);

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
    bool m_active = false;
    bool m_enabled = true;
    bool m_inCallback = false;
    // The callback in rooted memory, made when one is set.
    Atom m_callback = 0;
    std::optional<TVgc::GCRoot> m_callbackRoot;
};

} // namespace razuvez
