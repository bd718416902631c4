/*
 * Follows a tracked object through one word in m_live: index + 1 of its buffered event, then a
 * sent mark once flushEvents() has run the event through sendEvent(). Creations enter the buffer
 * without a size, which comes from the free, from a reuse of the address, or from an estimate when
 * the event goes out. Blocks an object owns are mapped to it in m_aliases, so that growth of a
 * block is reported as a resize of the owner. m_recording and m_flushing turn away new events
 * caused by this work itself, while frees are still handled.
 */
#include "player/core/telemetry/MemoryTelemetrySampler.h"

#include <algorithm>
#include <cstring>

#include "player/core/telemetry/TelemetryNestedRecords.h"
#include "player/core/telemetry/Telemetry.h"
#include "vm/abc/Traits.h"
#include "vm/core/AtomHashTable.h"
#include "vm/core/MemoryVisitor.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer {
namespace {

// The live entry of an object whose creation went out: a script object
// (which has a size estimate and owned memory) or any other block.
void* const kSentScriptObject = reinterpret_cast<void*>(intptr_t(-1));
// The marks are the two highest pointer values, far from the index words, which run from 1 to
// kEventCapacity.
void* const kSentBlock = reinterpret_cast<void*>(intptr_t(-2));

bool isSent(void* word) { return word == kSentScriptObject || word == kSentBlock; }
constexpr uintptr_t kNamespaceTypeWord = 2;
constexpr const char* kInternalObject = "[Internal Object]";

// The added 1 keeps the event at index 0 apart from null, which the tables return for an unknown
// address.
void* indexWord(uint32_t index) { return reinterpret_cast<void*>(uintptr_t(index) + 1); }

uint64_t addressOf(const void* pointer) { return uint64_t(reinterpret_cast<uintptr_t>(pointer)); }

// These type words name a built-in kind and must not be followed as the address of a dispatch
// table.
bool isTypeTag(uintptr_t typeWord) { return typeWord == TVgc::kStringTypeWord || typeWord == kNamespaceTypeWord; }

// A dispatch table: the type of a script object.
bool isScriptObjectType(uintptr_t typeWord) { return typeWord && !isTypeTag(typeWord) && (typeWord & 7) == 0; }

// Registers the blocks an object owns as its aliases.
class AliasCollector final : public razuvez::MemoryVisitor {
public:
    explicit AliasCollector(MemoryTelemetrySampler& sampler) : m_sampler(sampler) {}
    void dependentTable(const razuvez::VmObject* owner, const razuvez::AtomHashTable* table) override
    {
        // A table without entries yet has no block to register.
        if (const razuvez::Atom* atoms = table->atoms())
            m_sampler.blockOwnedBy(owner, atoms);
    }
    void ownedBuffer(const razuvez::VmObject* owner, const void* data, size_t) override
    {
        m_sampler.blockOwnedBy(owner, data);
    }

private:
    MemoryTelemetrySampler& m_sampler;
};

} // namespace

MemoryTelemetrySampler::MemoryTelemetrySampler(razuvez::VmCore* core, size_t stackStoreBytes)
    : TelemetrySampler(core), GCEventListener(core->gc()), m_stackStoreBytes(stackStoreBytes)
{
    core->gc()->attachMemoryObserver(this);
}

MemoryTelemetrySampler::~MemoryTelemetrySampler()
{
    // Tracking ends before the observer is detached. Within a destructor the call reaches this
    // class's stop(), not an override further down.
    stop();
    collector()->detachMemoryObserver(this);
}

// ---- Starting and stopping --------------------------------------------------------

void MemoryTelemetrySampler::startObjectTracking(Telemetry* session)
{
    // The session is replaced even when tracking already runs; buffered events then go to the new
    // one.
    setSession(session);
    if (m_tracking)
        return;
    // record() stays within this capacity, so the buffer does not have to grow in the middle of a
    // collector report.
    m_events.reserve(kEventCapacity);
    m_tracking = true;
}

void MemoryTelemetrySampler::startAllocationTracing(Telemetry* session, uint32_t threshold)
{
    setSession(session);
    // Tracing alone records no events: allocated() also asks for object tracking before it buffers
    // a raw block.
    m_tracing = true;
    m_threshold = threshold;
}

void MemoryTelemetrySampler::beginAttribution(uint64_t* counter)
{
    if (!m_tracking)
        return;
    // Sizes kept for the previous counter are dropped, so a block freed after its attribution
    // ended is not taken off the next counter. The counter is written through until it is
    // replaced, so it must live that long.
    m_attributed.clear();
    m_attribution = counter;
}

void MemoryTelemetrySampler::stopObjectTracking()
{
    m_tracking = false;
    m_live.clear();
    m_aliases.clear();
    m_attributed.clear();
    m_attribution = nullptr;
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    // Events still buffered are dropped unsent.
    std::vector<Event>().swap(m_events);
    m_stacks.clear();
    m_storedStackBytes = 0;
}

void MemoryTelemetrySampler::stop()
{
    TelemetrySampler::stop();
    stopObjectTracking();
    m_tracing = false;
    // Raw blocks are forgotten only here; stopObjectTracking() leaves their table alone.
    m_internalBlocks.clear();
}

size_t MemoryTelemetrySampler::memorySize() const
{
    // Capacities are counted rather than entries in use, since reserved room is held memory too.
    size_t size = TelemetrySampler::memorySize() + m_events.capacity() * sizeof(Event) +
                  m_stacks.memorySize();
    for (const TVgc::PointerTable* table : {&m_live, &m_aliases, &m_internalBlocks, &m_attributed})
        size += 16 * size_t(table->capacity());
    return size;
}

// ---- Recording ------------------------------------------------------------------------

uint32_t MemoryTelemetrySampler::pendingEventOf(const void* object) const
{
    // A word is null for an unknown object, a sent mark, or index + 1 of an event; the first two
    // both give 0.
    void* word = m_live.get(object);
    return word && !isSent(word) ? uint32_t(reinterpret_cast<uintptr_t>(word)) : 0;
}

bool MemoryTelemetrySampler::record(Kind kind, const void* object, size_t size, uintptr_t typeWord, const char* name)
{
    if (!m_tracking || blocked())
        return false;
    // Set before the flush and the stack capture below, so that allocations they cause do not come
    // back in here as events.
    m_recording = true;
    if (m_events.size() >= kEventCapacity)
        flushEvents();
    // The buffer is still full when flushEvents() declined to run, and without a session there is
    // no clock. Either way the event is dropped and the caller told so.
    if (m_events.size() >= kEventCapacity || !session()) {
        m_recording = false;
        return false;
    }
    Event event{};
    event.kind = kind;
    event.time = session()->now();
    event.stackId = currentStackId();
    // Raw allocations are entered in m_internalBlocks by allocated() instead, and a resize has no
    // entry of its own.
    if (kind == kCreated || kind == kNamed) {
        // The address came back before the earlier record went out: that
        // record takes its size now, while its type still says it.
        if (const uint32_t earlier = pendingEventOf(object); earlier && kind == kCreated) {
            Event& previous = m_events[earlier - 1];
            if (previous.size == 0)
                previous.size = sizeEstimate(object, previous.typeWord);
        }
        // The word must name the slot push_back() fills below: with 4 events buffered it is 5, for
        // index 4. Nothing may be appended or flushed in between.
        m_live.put(object, indexWord(uint32_t(m_events.size())));
    }
    event.typeWord = typeWord;
    if (name) {
        // Names are cut to 31 characters, leaving the last byte for the terminator.
        std::strncpy(event.name, name, sizeof event.name - 1);
        event.name[sizeof event.name - 1] = 0;
    }
    event.object = object;
    event.size = uint32_t(std::min<size_t>(size, UINT32_MAX));
    m_events.push_back(event);
    m_recording = false;
    return true;
}

uint32_t MemoryTelemetrySampler::currentStackId()
{
    // The capture may report more frames than the buffer holds; only kStackCapacity of them are
    // read.
    const int32_t captured = captureStack(stack(), kStackCapacity);
    if (captured <= 0)
        return 0;
    const int32_t depth = std::min(captured, kStackCapacity);
    uint32_t* entry = m_stackEntry;
    // The key begins with its depth: three frames make {3, a, b, c}, which count as 16 bytes
    // against the store's limit.
    entry[0] = uint32_t(depth);
    for (int32_t i = 0; i < depth; ++i)
        entry[i + 1] = uint32_t(methodId(stack()[i]));
    // A deeper stack ends in the marker of the frames left out.
    if (captured > kStackCapacity)
        entry[depth] = kStackOverflowId;
    if (const uint32_t known = m_stacks.find(entry)) {
        ++m_stackHits;
        return known;
    }
    const size_t bytes = (size_t(depth) + 1) * sizeof(uint32_t);
    // Past the limit new stacks share one id and are only counted, while stacks already stored are
    // still found above.
    if (m_storedStackBytes + bytes > m_stackStoreBytes) {
        ++m_stackOverflows;
        return kStackOverflowId;
    }
    // What is unsent goes out before the table takes another block, the method names ahead of the
    // stacks that refer to them.
    if (m_stacks.needsNewBlock(entry)) {
        sendMethodNameMap();
        sendStackIdMap();
    }
    m_storedStackBytes += bytes;
    return m_stacks.store(entry);
}

// ---- What the collector reports ----------------------------------------------------------

void MemoryTelemetrySampler::objectCreated(const void* object, uintptr_t typeWord)
{
    // Size 0 stands for "not measured yet"; sendEvent() estimates it later unless a free or a
    // reuse of the address supplies it first.
    record(kCreated, object, 0, typeWord, nullptr);
}

void MemoryTelemetrySampler::namedAllocation(const void* pointer, const char* name, size_t size)
{
    // With type word 0 the block ends up as kSentBlock, so objectResized() does not treat it as a
    // script object.
    record(kNamed, pointer, size, 0, name);
}

void MemoryTelemetrySampler::allocated(const void* pointer, size_t size)
{
    if ((!m_tracing && !m_attribution) || blocked())
        return;
    // Attribution comes before tracing: a block counted for an owner does not become an event,
    // whatever its size.
    if (m_attribution) {
        *m_attribution += size;
        // The size itself is stored as the value, so that freed() takes off exactly what was
        // added.
        m_attributed.put(pointer, reinterpret_cast<void*>(uintptr_t(size)));
        return;
    }
    if (size < m_threshold || !m_tracking)
        return;
    // The index is read after record() returns, because a full buffer is flushed inside it and the
    // new event may then sit at index 0.
    if (record(kRawAllocation, pointer, size, 0, kInternalObject))
        m_internalBlocks.put(pointer, indexWord(uint32_t(m_events.size() - 1)));
}

void MemoryTelemetrySampler::freed(const void* pointer, size_t size)
{
    // Busy flags are not consulted here: skipping a free would leave entries for an address that
    // may soon belong to another object.
    const bool internal = m_internalBlocks.get(pointer) != nullptr;
    void* live = m_live.get(pointer);
    // A block that was never recorded sends nothing, but may still have to leave its attributed
    // counter or the aliases.
    if (!internal && !live) {
        if (void* attributed = m_attribution ? m_attributed.remove(pointer, false) : nullptr)
            *m_attribution -= uintptr_t(attributed);
        m_aliases.remove(pointer, false);
        return;
    }
    const bool wasRecording = m_recording;
    m_recording = true;
    // The creation is still buffered. It gets its real size now, and the freed flag keeps
    // sendEvent() from reading the dead object.
    if (const uint32_t pending = pendingEventOf(pointer)) {
        m_events[pending - 1].size = uint32_t(std::min<size_t>(size, UINT32_MAX));
        m_events[pending - 1].freed = true;
    }
    m_live.remove(pointer, false);
    m_internalBlocks.remove(pointer, false);
    if (Telemetry* target = session(); target && target->connected()) {
        // This goes out at once, so it can precede the creation still waiting in the buffer; each
        // record carries its own time.
        MemoryDeallocationRecord record(target->now(), AddressId{addressOf(pointer)});
        target->sendValue(".memory.deleteObject", &record);
    }
    m_recording = wasRecording;
}

void MemoryTelemetrySampler::objectResized(const void* object)
{
    if (!m_tracking || blocked())
        return;
    // The report may name a block instead of an object; an alias leads from it to the owner.
    void* owner = m_aliases.get(object);
    const void* resized = owner ? owner : object;
    // An owner still pending needs no update, as its size is measured when its creation is sent.
    // An alias whose owner is gone is dropped here.
    if (m_live.get(resized) != kSentScriptObject) {
        m_aliases.remove(object, false);
        return;
    }
    auto* scriptObject = static_cast<razuvez::VmObject*>(const_cast<void*>(resized));
    record(kResized, resized, scriptObject->approximateSize(), 0, nullptr);
    // Flushing right away sends the update now instead of with the next batch.
    flushEvents();
}

void MemoryTelemetrySampler::blockOwnedBy(const void* owner, const void* block)
{
    // Blocks of a pending owner are refused; registerOwnedMemory() collects them once the creation
    // has gone out.
    if (block && isSent(m_live.get(owner)))
        m_aliases.put(block, const_cast<void*>(owner));
}

void MemoryTelemetrySampler::ownerGrew(const void* container, const void* block)
{
    if (!m_tracking || blocked())
        return;
    // The container lies inside an object, while the tables are keyed by the object's start.
    const void* owner = collector()->findObjectStart(container);
    if (!owner)
        return;
    // A null block adds no alias, yet the owner's size is reported again below.
    blockOwnedBy(owner, block);
    objectResized(owner);
}

// ---- Sending ------------------------------------------------------------------------------

uint32_t MemoryTelemetrySampler::sizeEstimate(const void* object, uintptr_t typeWord) const
{
    // Only objects with a dispatch table are script objects with an estimate.
    if (!isScriptObjectType(typeWord))
        return uint32_t(TVgc::GC::sizeOf(object));
    auto* scriptObject = static_cast<razuvez::VmObject*>(const_cast<void*>(object));
    return uint32_t(std::min<size_t>(scriptObject->approximateSize(), UINT32_MAX));
}

// A script class named Foo gives "[object Foo]". An empty result, for a missing or misaligned type
// word or a nameless class, is sent as "[Unknown]".
std::string MemoryTelemetrySampler::typeText(const Event& event) const
{
    if (event.typeWord == TVgc::kStringTypeWord)
        return "[class String]";
    if (event.typeWord == kNamespaceTypeWord)
        return "[class Namespace]";
    if (!event.typeWord || (event.typeWord & 7))
        return std::string();
    const auto* table = reinterpret_cast<const razuvez::DispatchTable*>(event.typeWord);
    razuvez::String* name = table->traits() ? table->traits()->name() : nullptr;
    return name ? "[object " + std::string(razuvez::StringUtf8View(name).c_str()) + "]" : std::string();
}

void MemoryTelemetrySampler::registerOwnedMemory(const void* object, uintptr_t typeWord)
{
    if (!isScriptObjectType(typeWord))
        return;
    AliasCollector aliases(*this);
    // The object reports the blocks it holds at this moment, including those it took while its
    // creation was still buffered.
    static_cast<razuvez::VmObject*>(const_cast<void*>(object))->reportOwnedMemory(aliases);
}

void MemoryTelemetrySampler::sendEvent(Event& event, uint32_t index, Telemetry* target)
{
    const AddressId id{addressOf(event.object)};
    switch (event.kind) {
    case kCreated: {
        // An object freed since has its size from the free; one whose
        // address was taken again has its record no more.
        const bool pending = !event.freed && pendingEventOf(event.object) == index + 1;
        if (target) {
            // The object is only read when no size is known. After a free or a reuse of the
            // address, the stored size is the one to use.
            const uint32_t size = event.freed || event.size ? event.size : sizeEstimate(event.object, event.typeWord);
            const std::string type = typeText(event);
            MemoryObjectAllocationRecord record(event.time, id, size, event.stackId,
                                                type.empty() ? "[Unknown]" : type.c_str());
            target->sendValue(".memory.newObject", &record);
        }
        if (pending) {
            // The mark must be set before the owned memory is registered, since blockOwnedBy()
            // accepts only owners marked as sent. This also happens without a target.
            m_live.put(event.object, isScriptObjectType(event.typeWord) ? kSentScriptObject : kSentBlock);
            registerOwnedMemory(event.object, event.typeWord);
        }
        return;
    }
    case kResized:
        if (target) {
            MemoryReallocationRecord record(event.time, id, event.size, event.stackId);
            target->sendValue(".memory.updateObject", &record);
        }
        return;
    case kRawAllocation:
    case kNamed: {
        if (target) {
            MemoryObjectAllocationRecord record(event.time, id, event.size, event.stackId, event.name);
            target->sendValue(".memory.newObject", &record);
        }
        TVgc::PointerTable& table = event.kind == kRawAllocation ? m_internalBlocks : m_live;
        // If the address was taken again, its word names a later event and must stay as it is.
        if (!event.freed && table.get(event.object) == indexWord(index))
            table.put(event.object, kSentBlock);
        return;
    }
    }
}

void MemoryTelemetrySampler::flushEvents()
{
    // Stacks alone are reason enough to flush. The m_flushing test stops a flush from starting
    // inside another.
    if (!core() || m_flushing || (m_events.empty() && m_stacks.unsentWords() == 0))
        return;
    m_flushing = true;
    // record() calls this with the flag already set, so the old value is restored rather than
    // false.
    const bool wasRecording = m_recording;
    m_recording = true;
    // Without a session to send to, the events are consumed all the same.
    Telemetry* target = session() && session()->connected() ? session() : nullptr;
    for (uint32_t i = 0; i < m_events.size(); ++i)
        sendEvent(m_events[i], i, target);
    // Cleared only after the loop: until an event is handled, its index word in the tables refers
    // to this buffer, and a free may still write to it.
    m_events.clear();
    sendMethodNameMap();
    sendStackIdMap();
    m_recording = wasRecording;
    m_flushing = false;
}

void MemoryTelemetrySampler::sendStackIdMap()
{
    Telemetry* target = session();
    const bool sending = target && target->connected();
    if (sending && m_stacks.unsentWords() > 0)
        target->sendUIntVector(".memory.stackIdMap", m_stacks.unsent(), int32_t(m_stacks.unsentWords()));
    // Stacks count as sent even when nobody is connected, so they are not offered again.
    m_stacks.markSent();
    // The total is sent, and only when it moved: after 5 was sent, two more overflows send 7, and
    // no new ones send nothing.
    if (sending && m_stackOverflows != m_sentOverflows) {
        target->sendUInt64(".memory.stackIdMap.overflow", m_stackOverflows);
        m_sentOverflows = m_stackOverflows;
    }
}

} // namespace coreplayer
