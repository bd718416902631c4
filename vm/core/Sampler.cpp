/*
 * Writes stack, allocation and deallocation records one after another into a single malloc'd
 * buffer, with m_cursor at the next free byte. The clock thread is given m_pending, and the
 * samples themselves are taken from VM calls such as pseudoFrameName, while the collector's
 * observer calls add the memory records. Room is reserved before each new record, and when it runs
 * out sampling stops and the buffer is freed. m_records points into the buffer, so whatever frees
 * or rewinds it must clear that map as well. The writers and readSample have to agree on the exact
 * order of fields.
 */
#include "vm/core/Sampler.h"

#include <chrono>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "vm/core/CallStackEntry.h"
#include "vm/core/CodeContext.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/String.h"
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
// Time, kind and depth.
constexpr size_t kRecordHeader = 16;
// These offsets follow the order in which writeAllocation puts its fields: eight bytes of time,
// four of kind, then the depth. kTypeOffset also needs uintptr_t to be eight bytes wide.
constexpr size_t kDepthOffset = 12;
// From an allocation record's identifier to its address and type.
constexpr size_t kAddressOffset = 8;
constexpr size_t kTypeOffset = 16;

// The constructor registers these first and in this order, so a name's position here is also its
// index in m_pseudoFunctions.
constexpr const char* kWorkFrameNames[] = {"[mark]", "[sweep]", "[reap]"};
constexpr uint32_t kPseudoFunctionCapacity = 128;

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

Sampler::Sampler(VmCore* core, Clock clock, SamplerClock::Sleep sleep)
    : m_core(core),
      m_clock(clock),
      m_clockThread(sleep),
      m_typeKeeper(core->gc(), this),
      m_pseudoFunctions(core->gc(), kPseudoFunctionCapacity),
      m_pseudoFunctionsRoot(core->gc(), &m_pseudoFunctions, sizeof m_pseudoFunctions)
{
    for (const char* name : kWorkFrameNames)
        registerPseudoFunction(name);
    m_observing = core->gc()->attachMemoryObserver(this);
}

Sampler::~Sampler()
{
    stopSampling();
    if (m_observing)
        m_core->gc()->detachMemoryObserver(this);
}

int32_t Sampler::registerPseudoFunction(const char* name)
{
    String* interned = m_core->internCString(name);
    const int32_t index = m_pseudoFunctions.indexOf(interned);
    if (index >= 0)
        return index;
    m_pseudoFunctions.add(interned);
    return int32_t(m_pseudoFunctions.length() - 1);
}

// Raises m_collectorWorkDepth for the known names only, and while it is above zero
// takePendingSamples keeps the script callback out. Other names give null and change nothing.
String* Sampler::enterCollectorWork(const char* name)
{
    for (size_t i = 0; i < std::size(kWorkFrameNames); ++i) {
        if (std::strcmp(name, kWorkFrameNames[i]) == 0) {
            ++m_collectorWorkDepth;
            return m_pseudoFunctions.get(uint32_t(i));
        }
    }
    return nullptr;
}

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

void Sampler::configure(bool enabled, bool startAtOnce)
{
    // Stopped while still enabled, so that the buffer and the clock go.
    if (!enabled)
        stopSampling();
    m_enabled = enabled;
    m_startAtOnce = startAtOnce;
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
    m_records.clear();
    ++m_epoch;
}

void Sampler::clearSamples()
{
    m_cursor = m_buffer;
    m_records.clear();
    m_sampleCount = 0;
    m_lastSampleTime = 0;
    ++m_epoch;
}

bool Sampler::allocateBuffer()
{
    // Halves the request until malloc succeeds or the size falls below kSmallestBufferSize. A
    // callback set later does not resize a buffer that exists.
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

void Sampler::takePendingSamples(bool mayCallBack)
{
    if (!m_active)
        return;
    const uint64_t now = m_clock();
    const uint64_t elapsed = now - m_lastSampleTime;
    const CallStackEntry* innermost = m_core->callStackTop();
    if (isSampleDue() && innermost) {
        // Each whole interval that went by gets its own record of the same stack. After 3.5
        // intervals there are three, timed two intervals ago, one ago and now, and the leftover
        // half is kept in m_lastSampleTime for the next round.
        uint64_t due = elapsed / kSampleIntervalMicroseconds;
        if (due == 0)
            due = 1;
        for (uint64_t i = due; i > 0; --i) {
            if (!reserve(innermost->depth(), mayCallBack && m_collectorWorkDepth == 0))
                break;
            writeStackSample(now - (i - 1) * kSampleIntervalMicroseconds, innermost);
            ++m_sampleCount;
        }
    }
    m_pending.store(0, std::memory_order_relaxed);
    m_lastSampleTime = now - elapsed % kSampleIntervalMicroseconds;
}

bool Sampler::reserve(int32_t depth, bool mayCallBack)
{
    const size_t needed = kRecordOverhead + sizeof(StackTrace::Frame) * size_t(depth);
    const TVgc::GC* gc = m_core->gc();
    // Asks the callback while about a third of the buffer is still free: with 3000 bytes and 200
    // needed, once fewer than 1200 are left. It is not run during a presweep or sweep, nor from
    // inside itself. The room is tested again afterwards, because the callback may or may not have
    // cleared the samples.
    if (m_buffer && m_callbackRoot && mayCallBack && !m_inCallback && !gc->isSweeping() && !gc->inPresweep() &&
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
    // An engaged m_callbackRoot is what tells the other methods that there is a callback; anything
    // but a non-null object leaves it empty.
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
    // volatile because it changes between setjmp and a possible jump back; a plain local would
    // then have no dependable value.
    volatile bool goOn = false;
    TryFrame frame;
    frame.enter(m_core);
    frame.setKind(TryFrame::kCatchesAll);
    if (setjmp(frame.jmpbuf()) == 0) {
        // Only a returned false stops sampling; undefined and other values let it go on.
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
    writeFrames(at, innermost);
    m_cursor = m_buffer + aligned(size_t(at - m_buffer));
}

void Sampler::writeFrames(uint8_t*& at, const CallStackEntry* innermost)
{
    // The chain must have exactly as many entries as the depth written before it, since readers
    // skip the frames by that number.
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
}

// ---- Memory records ------------------------------------------------------------

void Sampler::objectAllocated(const void* address, size_t size)
{
    if (m_active && m_sampleInternalAllocations)
        writeAllocation(address, size);
}

bool Sampler::writeAllocation(const void* address, size_t size)
{
    const CallStackEntry* innermost = m_core->callStackTop();
    const int32_t depth = innermost ? innermost->depth() : 0;
    // The callback is ruled out, since script must not run in the middle of an allocation.
    if (!reserve(depth, false))
        return false;
    const uint64_t id = m_nextObjectId++;
    m_identifiers.put(address, reinterpret_cast<void*>(uintptr_t(id)));
    m_records.put(address, m_cursor);
    uint8_t* at = m_cursor;
    put(at, m_clock());
    put(at, uint32_t(kAllocation));
    put(at, depth);
    writeFrames(at, innermost);
    put(at, id);
    put(at, reinterpret_cast<uintptr_t>(address));
    put(at, kUnknownType);
    put(at, uint64_t(size));
    m_cursor = at;
    ++m_sampleCount;
    return true;
}

uint8_t* Sampler::objectFieldsOf(uint8_t* record)
{
    const uint8_t* depthField = record + kDepthOffset;
    // For a depth of 2 the identifier starts at 16 plus two frame sizes, with the address and type
    // after it.
    return record + kRecordHeader + sizeof(StackTrace::Frame) * size_t(take<int32_t>(depthField));
}

// The allocation record keeps the stack it was written with: the
// constructor runs in the frame that allocated.
void Sampler::scriptObjectCreated(const void* object, uintptr_t typeWord)
{
    if (!m_active)
        return;
    // An object not recorded at allocation gets its record now, with size 0; when there is no room
    // the buffer is gone and nothing may be written.
    if (!m_records.get(object) && !writeAllocation(object, 0))
        return;
    uint8_t* record = static_cast<uint8_t*>(m_records.get(object));
    uint8_t* at = record;
    put(at, m_clock());
    // Overwrites only time and kind, twelve bytes, and so leaves depth and frames alone.
    put(at, uint32_t(kTypedAllocation));
    at = objectFieldsOf(record) + kTypeOffset;
    put(at, typeWordInContext(typeWord));
}

// A type tagged as an object or a string stands for the running code's
// toplevel, tagged the same way.
uintptr_t Sampler::typeWordInContext(uintptr_t typeWord) const
{
    const uintptr_t tag = typeWord & 7;
    if (tag != kObjectType && tag != kStringType)
        return typeWord;
    const CodeContext* context = m_core->findCodeContext();
    const DomainEnv* domainEnv = context ? context->domainEnv() : nullptr;
    if (!domainEnv || !domainEnv->toplevel())
        return typeWord;
    return reinterpret_cast<uintptr_t>(domainEnv->toplevel()) | tag;
}

void Sampler::objectFreed(const void* address, size_t size)
{
    // Zero reads as absent here, so no object may have identifier 0.
    void* identifier = m_identifiers.get(address);
    if (!identifier)
        return;
    // reserve may stop sampling, which empties m_records; the removal below then finds nothing and
    // does not write into the freed buffer.
    if (m_active && reserve(0, false)) {
        uint8_t* at = m_cursor;
        put(at, m_clock());
        put(at, uint32_t(kDeallocation));
        put(at, uint32_t(0));
        put(at, uint64_t(reinterpret_cast<uintptr_t>(identifier)));
        put(at, uint64_t(size));
        m_cursor = at;
        ++m_sampleCount;
    }
    if (void* record = m_records.remove(address, true)) {
        uint8_t* at = objectFieldsOf(static_cast<uint8_t*>(record)) + kAddressOffset;
        // The address may be given out again, so the old record must no longer point to it.
        put(at, uintptr_t(0));
    }
    m_identifiers.remove(address, true);
}

void Sampler::presweep()
{
    TVgc::GC* gc = m_core->gc();
    // Typed records name their types by pointer alone, so each type is marked here to outlive the
    // sweep that follows.
    for (const uint8_t* cursor = m_buffer; cursor && cursor < m_cursor;) {
        Sample sample;
        readSample(cursor, sample);
        if (sample.kind == kTypedAllocation)
            gc->markReference(reinterpret_cast<const void*>(sample.typeWord & ~uintptr_t(7)));
    }
    // If marks were lost, stopping drops all the records, so none is left naming an unmarked type.
    if (gc->markStackOverflowed())
        stopSampling();
}

String* Sampler::pseudoFrameName(const char* name)
{
    // Runs before the new frame is pushed, so the time so far is charged to the frames already
    // there.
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
    // Fields absent from a kind are left unset in sample, so callers test the kind first. frames
    // points into the buffer and is no copy.
    sample.time = take<uint64_t>(cursor);
    sample.kind = RecordKind(take<uint32_t>(cursor));
    if (sample.kind == kDeallocation) {
        cursor += sizeof(uint32_t);
        sample.depth = 0;
        sample.frames = nullptr;
        sample.id = take<uint64_t>(cursor);
        sample.size = take<uint64_t>(cursor);
        return;
    }
    sample.depth = take<int32_t>(cursor);
    sample.frames = reinterpret_cast<const StackTrace::Frame*>(cursor);
    cursor += sizeof(StackTrace::Frame) * size_t(sample.depth);
    if (sample.kind == kStackSample)
        return;
    sample.id = take<uint64_t>(cursor);
    sample.address = take<uintptr_t>(cursor);
    sample.typeWord = take<uintptr_t>(cursor);
    sample.size = take<uint64_t>(cursor);
}

} // namespace razuvez
