#include "vm/core/Sampler.h"

#include <chrono>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "vm/core/CallStackEntry.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/gc/GC.h"
#include "vm/gc/RCObject.h"

namespace razuvez {

namespace {

constexpr size_t kRecordAlignment = 8;
// Time, kind, depth and the widest tail an allocation record has.
constexpr size_t kRecordOverhead = 80;

size_t aligned(size_t size) { return (size + kRecordAlignment - 1) & ~(kRecordAlignment - 1); }

template <typename T>
void put(uint8_t*& at, T value)
{
    std::memcpy(at, &value, sizeof value);
    at += sizeof value;
}

template <typename T>
T take(const uint8_t*& at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
}

} // namespace

Sampler::Sampler(VmCore* core, Clock clock, SamplerClock::Sleep sleep) : m_core(core), m_clock(clock), m_clockThread(sleep)
{
}

Sampler::~Sampler() { stopSampling(); }

uint64_t Sampler::monotonicMicroseconds()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

void Sampler::startSampling()
{
    if (!m_enabled || m_active)
        return;
    if (!m_buffer && !allocateBuffer()) {
        m_enabled = false;
        return;
    }
    m_active = true;
    m_lastSampleTime = m_clock();
    m_clockThread.start(&m_pending);
}

void Sampler::stopSampling()
{
    if (!m_enabled)
        return;
    freeBuffer();
    m_clockThread.stop();
    m_active = false;
    m_sampleCount = 0;
    m_lastSampleTime = 0;
    ++m_epoch;
}

void Sampler::clearSamples()
{
    m_cursor = m_buffer;
    m_sampleCount = 0;
    m_lastSampleTime = 0;
    ++m_epoch;
}

bool Sampler::allocateBuffer()
{
    for (size_t size = m_callbackRoot ? kCallbackBufferSize : kBufferSize; size >= kSmallestBufferSize; size /= 2) {
        if (void* memory = std::malloc(size)) {
            m_buffer = static_cast<uint8_t*>(memory);
            m_cursor = m_buffer;
            m_bufferSize = size;
            return true;
        }
    }
    return false;
}

void Sampler::freeBuffer()
{
    std::free(m_buffer);
    m_buffer = nullptr;
    m_cursor = nullptr;
    m_bufferSize = 0;
}

void Sampler::takePendingSamples()
{
    if (!m_active)
        return;
    const uint64_t now = m_clock();
    const uint64_t elapsed = now - m_lastSampleTime;
    const CallStackEntry* innermost = m_core->callStackTop();
    if (isSampleDue() && innermost) {
        uint64_t due = elapsed / kSampleIntervalMicroseconds;
        if (due == 0)
            due = 1;
        for (uint64_t i = due; i > 0; --i) {
            if (!reserve(innermost->depth()))
                break;
            writeStackSample(now - (i - 1) * kSampleIntervalMicroseconds, innermost);
            ++m_sampleCount;
        }
    }
    m_pending.store(0, std::memory_order_relaxed);
    m_lastSampleTime = now - elapsed % kSampleIntervalMicroseconds;
}

bool Sampler::reserve(int32_t depth)
{
    const size_t needed = kRecordOverhead + sizeof(StackTrace::Frame) * size_t(depth);
    const TVgc::GC* gc = m_core->gc();
    if (m_buffer && m_callbackRoot && !m_inCallback && !gc->isSweeping() && !gc->inPresweep() &&
        size_t(m_buffer + m_bufferSize - m_cursor) < needed + m_bufferSize / 3 && !callBufferFullCallback())
        return false;
    if (m_buffer && size_t(m_buffer + m_bufferSize - m_cursor) >= needed)
        return true;
    stopSampling();
    return false;
}

void Sampler::setBufferFullCallback(Atom function)
{
    // A counted object that only a root holds would be reaped: the callback
    // is counted while it is held.
    if (m_callbackRoot)
        TVgc::RCObject::decrementRef(m_callback);
    m_callbackRoot.reset();
    m_callback = function;
    if (isObjectAtom(function) && atomObject(function)) {
        m_callbackRoot.emplace(m_core->gc(), &m_callback, sizeof m_callback);
        TVgc::RCObject::incrementRef(m_callback);
    }
}

// The callback runs with sampling paused; whatever it raises stops sampling.
bool Sampler::callBufferFullCallback()
{
    m_inCallback = true;
    m_active = false;
    Atom args[1] = {nullObjectAtom};
    volatile bool goOn = false;
    TryFrame frame;
    frame.enter(m_core);
    frame.setKind(TryFrame::kCatchesAll);
    if (setjmp(frame.jmpbuf()) == 0) {
        goOn = atomObject(m_callback)->call(0, args) != falseAtom;
        frame.leave();
    } else {
        frame.resumeInCatch();
    }
    m_inCallback = false;
    if (!goOn) {
        stopSampling();
        return false;
    }
    m_active = true;
    return true;
}

void Sampler::writeStackSample(uint64_t time, const CallStackEntry* innermost)
{
    uint8_t* at = m_cursor;
    put(at, time);
    put(at, uint32_t(kStackSample));
    put(at, innermost->depth());
    for (const CallStackEntry* entry = innermost; entry; entry = entry->caller()) {
        StackTrace::Frame frame{};
        frame.line = entry->line();
        if (entry->explicitName()) {
            frame.methodWord = StackTrace::Frame::kExplicitNameMarker;
            frame.name = entry->explicitName();
        } else {
            frame.methodWord = reinterpret_cast<uintptr_t>(entry->method());
            frame.name = entry->pseudoName();
            frame.sourceFile = entry->sourceFile();
        }
        put(at, frame);
    }
    m_cursor = m_buffer + aligned(size_t(at - m_buffer));
}

String* Sampler::pseudoFrameName(const char* name)
{
    if (isSampleDue())
        takePendingSamples();
    return m_core->internCString(name);
}

const uint8_t* Sampler::samples(int32_t& count) const
{
    count = m_sampleCount;
    return m_buffer;
}

void Sampler::readSample(const uint8_t*& cursor, Sample& sample) const
{
    sample.time = take<uint64_t>(cursor);
    sample.kind = RecordKind(take<uint32_t>(cursor));
    sample.depth = take<int32_t>(cursor);
    sample.frames = reinterpret_cast<const StackTrace::Frame*>(cursor);
    cursor += sizeof(StackTrace::Frame) * size_t(sample.depth);
}

} // namespace razuvez
