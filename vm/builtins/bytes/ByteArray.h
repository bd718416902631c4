#pragma once

// The byte storage that every ByteArray script object embeds: a counted
// reference to a (possibly shared) ByteArrayBuffer, a position, and the
// domain environments that use the bytes as their domain memory. Every
// change of storage or length runs through a ByteArrayGrower, which tells
// those environments when the bytes move or the length changes.

#include <cstdint>

#include "vm/builtins/bytes/ByteArrayBuffer.h"
#include "vm/builtins/FixedHeapRef.h"
#include "vm/gc/WeakRefList.h"

namespace TVgc {
class GC;
}

namespace razuvez {

class Aggregate;
class DomainEnv;
class Toplevel;

class ByteArray {
public:
    // Domain memory is never shorter than this.
    static constexpr uint32_t kMinimumDomainMemoryLength = 1024;
    // Requested lengths and capacities from here on are refused as out of memory.
    static constexpr uint32_t kLengthLimit = 0xFFFFE000;
    // The length setter grows and shrinks arrays this large in steps of this size.
    static constexpr uint32_t kLargeStep = 0x1800000;
    static constexpr uint32_t kMinimumGrowth = 4096;
    // Byte-array data keeps no separate total in the collector's accounting.
    static constexpr int kDependentMemoryKind = 2;

    // container: the collector object that embeds the array, null for an
    // array on the stack.
    ByteArray(Toplevel* toplevel, const void* container);
    ~ByteArray();
    ByteArray(const ByteArray&) = delete;
    ByteArray& operator=(const ByteArray&) = delete;

    Toplevel* toplevel() const { return m_toplevel; }
    TVgc::GC* gc() const { return m_gc; }
    ByteArrayBuffer* buffer() const { return m_buffer.get(); }

    uint32_t length() const { return m_buffer->length(); }
    // Borrowed bytes are copied first: callers may write through the pointer.
    uint8_t* dataPointer();
    uint32_t position() const { return m_position; }
    void setPosition(uint32_t position) { m_position = position; }
    // The capacity this array owns: none while it borrows its bytes.
    uint32_t ownedCapacity() const;

    // RangeError 1506 below the domain-memory minimum while domain memory
    // uses the array; MemoryError 1000 for lengths the storage cannot take.
    void setLength(uint32_t length);
    // The script setter: exact allocation on an empty array, 24 MiB steps
    // for large ones.
    void setLengthFromScript(uint32_t length);
    void makeWritable();
    // RangeError 1506 while domain memory uses the array.
    void clear();
    // Borrows someone else's bytes, never written or freed through this
    // array: the first store gives the array storage of its own. The owner
    // (a collector object) stays alive while the bytes are borrowed.
    void setCopyOnWriteData(const void* owner, uint8_t* data, uint32_t length);
    const void* copyOnWriteOwner() const { return m_copyOnWriteOwner; }

    // Storage of the array's own in place of the current one, whose owned
    // bytes are freed: the result of a coder that worked from the old bytes.
    void adoptStorage(uint8_t* data, uint32_t capacity, uint32_t length);

    // Shares the storage of a buffer that another worker's array sent: this
    // array's own storage goes, and the array becomes shareable.
    void adoptSharedBuffer(ByteArrayBuffer* buffer);

    bool isShareable() const { return m_shareable; }
    // Only from false to true; ArgumentError 3735 while a native API that
    // must not see shared arrays holds this one.
    void setShareable(bool shareable);
    // Shareable and referenced by another worker's array too.
    bool isShared() const { return m_shareable && m_buffer->refCount() > 1; }
    bool isInUse() const { return m_inUse; }
    void setInUse(bool inUse) { m_inUse = inUse; }

    // False, with nothing changed, below the domain-memory minimum.
    bool addDomainMemorySubscriber(DomainEnv* env);
    bool removeDomainMemorySubscriber(DomainEnv* env);
    // Hands every live subscriber the current bytes; collected ones are dropped.
    void notifySubscribers();
    bool hasSubscribers() const { return !m_subscribers.isEmpty(); }

    // Inside the exact trace of the object that embeds the array.
    void gcTrace(TVgc::GC* gc) const;

private:
    friend class ByteArrayGrower;

    void changeLength(uint32_t length, bool fromSetter);
    // The workers that share this array's storage when the calling thread
    // takes part in their safepoints; else null, and changes run directly.
    Aggregate* sharingWorkers() const;
    // Runs the change while the sharing workers stand at their safepoints,
    // then refreshes their domain memories; an error raised by the change
    // is raised again after.
    template <typename Change>
    void changeSharedStorage(Aggregate* workers, Change change);
    void ensureByteArrayCapacity(uint32_t length, bool fromSetter);
    void checkLengthAllowed(uint32_t length);
    void releaseStorage();
    void clearCopyOnWriteOwner();
    void storeCopyOnWriteOwner(const void* owner);

    Toplevel* const m_toplevel;
    TVgc::GC* const m_gc;
    const void* const m_container;
    const void* m_copyOnWriteOwner = nullptr;
    // A union member, so that the destructor can leave the list alone inside
    // a collector sweep, where the environments it refers to may be dead.
    union {
        TVgc::WeakRefList<DomainEnv> m_subscribers;
    };
    uint32_t m_position = 0;
    FixedHeapRef<ByteArrayBuffer> m_buffer;
    bool m_shareable = false;
    bool m_inUse = false;
};

} // namespace razuvez
