#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vm/gc/MemoryObserver.h"

namespace TVgc {

class GC;

// The growable list of the VM and the player: a small header that lives in its
// owner and a separately allocated block of entries. The policy (Helper) says
// what an entry is, where blocks come from and what storing, reading, moving
// and clearing an entry must do; the kinds (GCList, RCList, WeakRefList,
// UnmanagedPointerList, DataList, AtomList) expose the operations that suit
// their entries.
//
// The block keeps the length XOR the hardening cookie; every operation
// compares it with the header first and stops the process on a mismatch, so a
// forged length never reaches memory beyond the block. Indexes at or past the
// length stop the process the same way.
template <class T, class Helper>
class ListImpl {
public:
    using Storage = typename Helper::Storage;
    using Data = typename Helper::Data;
    using Header = typename Helper::Header;

    static constexpr uint32_t kMinCapacity = 4;
    // Any operation that would reach this length stops through failTooLarge.
    static constexpr uint32_t kMaxLength = 0x8000000;

    // With values, `capacity` of them are stored in order and become the length.
    ListImpl(GC* gc, uint32_t capacity, const T* values = nullptr)
    {
        Helper::attach(m_header, gc);
        Helper::install(m_header, allocateBlock(gc, std::max(capacity, kMinCapacity)));
        if (!values)
            return;
        for (uint32_t i = 0; i < capacity; ++i)
            set(i, values[i]);
    }

    ~ListImpl() { destroy(); }

    ListImpl(const ListImpl&) = delete;
    ListImpl& operator=(const ListImpl&) = delete;

    // Releases the entries; an untraced block is freed at once, a traced one is
    // left to the collector. Later calls do nothing.
    void destroy()
    {
        if (isDestroyed())
            return;
        const uint32_t length = checkedLength();
        GC* gc = Helper::collector(m_header);
        Data* old = data();
        Helper::clearRange(old, 0, length);
        writeLength(0);
        Helper::detach(m_header);
        Helper::retire(gc, old);
        reportOwnedMemory(gc, &m_header, nullptr);
    }

    // Lets go of the block without touching it: for owners finalised inside
    // a sweep, which may already have freed the block and the entries.
    void forget() { Helper::detach(m_header); }

    bool isDestroyed() const { return m_header.data == nullptr; }
    uint32_t length() const { return isDestroyed() ? 0 : checkedLength(); }
    bool isEmpty() const { return length() == 0; }
    uint32_t capacity() const { return isDestroyed() ? 0 : Helper::capacity(data()); }

    T get(uint32_t index) const
    {
        checkIndex(index);
        return Helper::load(data(), index);
    }

    void set(uint32_t index, T value)
    {
        const uint32_t length = checkedLength();
        if (index >= length) {
            ensureCapacity(index, 1);
            writeLength(index + 1);
        }
        Helper::store(data(), index, value);
    }

    void add(T value)
    {
        const uint32_t length = checkedLength();
        ensureCapacity(length, 1);
        writeLength(length + 1);
        Helper::store(data(), length, value);
    }

    // `count` copies of the value at the index (at the end when the index is
    // beyond it).
    void insert(uint32_t index, T value, uint32_t count)
    {
        const uint32_t at = openGap(index, count);
        for (uint32_t i = 0; i < count; ++i)
            Helper::store(data(), at + i, value);
    }

    void insertArray(uint32_t index, const T* values, uint32_t count)
    {
        const uint32_t at = openGap(index, count);
        for (uint32_t i = 0; i < count; ++i)
            Helper::store(data(), at + i, values[i]);
    }

    T removeAt(uint32_t index)
    {
        const uint32_t length = checkedLength();
        if (index >= length)
            Data::failLengthCheck();
        const T value = Helper::load(data(), index);
        Helper::clearRange(data(), index, 1);
        Helper::moveEntries(data(), index, index + 1, length - index - 1);
        writeLength(length - 1);
        return value;
    }

    T removeLast()
    {
        const uint32_t length = checkedLength();
        if (length == 0)
            Data::failLengthCheck();
        return removeAt(length - 1);
    }

    T last() const
    {
        const uint32_t length = checkedLength();
        if (length == 0)
            Data::failLengthCheck();
        return Helper::load(data(), length - 1);
    }

    int32_t indexOf(T value) const
    {
        const uint32_t length = checkedLength();
        const Storage* entries = Helper::entries(data());
        for (uint32_t i = 0; i < length; ++i) {
            if (Helper::matches(entries[i], value))
                return int32_t(i);
        }
        return -1;
    }

    int32_t lastIndexOf(T value) const
    {
        const Storage* entries = Helper::entries(data());
        for (uint32_t i = checkedLength(); i > 0; --i) {
            if (Helper::matches(entries[i - 1], value))
                return int32_t(i - 1);
        }
        return -1;
    }

    // A block grown large goes back to room for 4.
    void clear()
    {
        const uint32_t length = checkedLength();
        Helper::clearRange(data(), 0, length);
        writeLength(0);
        if (Helper::capacity(data()) > kMinCapacity)
            replaceBlock(allocateBlock(Helper::collector(m_header), kMinCapacity), 0);
    }

    // Appends every entry of the other list as read through it (a weak list's
    // collected entries arrive as null).
    void addAll(const ListImpl& other)
    {
        const uint32_t count = other.checkedLength();
        ensureCapacity(checkedLength(), count);
        for (uint32_t i = 0; i < count; ++i)
            add(other.get(i));
    }

    // Drops the entries whose object was collected, keeping the order of the
    // others; answers how many were dropped.
    uint32_t removeCollected()
    {
        const uint32_t length = checkedLength();
        const uint32_t kept = Helper::removeCollected(data(), length);
        writeLength(kept);
        return length - kept;
    }

    // Entries between the old and the new length are cleared.
    void setLength(uint32_t newLength)
    {
        const uint32_t length = checkedLength();
        if (newLength > length)
            ensureCapacity(length, newLength - length);
        else
            Helper::clearRange(data(), newLength, length - newLength);
        writeLength(newLength);
    }

    // A block of exactly max(n, 4) entries (as the allocator's classes allow).
    // Callers grow to an exact room before raising the length; entries a
    // smaller room cannot hold are released rather than silently dropped.
    void setCapacity(uint32_t n)
    {
        const uint32_t length = checkedLength();
        const uint32_t target = std::max(n, kMinCapacity);
        if (Helper::capacity(data()) == target)
            return;
        Data* fresh = allocateBlock(Helper::collector(m_header), target);
        const uint32_t kept = std::min(target, length);
        Helper::clearRange(data(), kept, length - kept);
        copyEntries(fresh, kept);
        replaceBlock(fresh, kept);
    }

    // Replaces `deleteCount` entries at the index with `insertCount` values
    // from the array, or with zero entries when there is none.
    void splice(uint32_t index, uint32_t insertCount, uint32_t deleteCount, const T* values)
    {
        spliceWith(index, insertCount, deleteCount, [values](uint32_t i) { return values ? values[i] : T(); });
    }

    // The values are the other list's entries from `fromIndex` on.
    void splice(uint32_t index, uint32_t insertCount, uint32_t deleteCount, const ListImpl& from, uint32_t fromIndex)
    {
        const uint32_t fromLength = from.checkedLength();
        if (fromIndex > fromLength || insertCount > fromLength - fromIndex)
            Data::failLengthCheck();
        spliceWith(index, insertCount, deleteCount,
                   [&from, fromIndex](uint32_t i) { return Helper::load(from.data(), fromIndex + i); });
    }

    void reverse()
    {
        const uint32_t length = checkedLength();
        if (length >= 2)
            Helper::reverseEntries(data(), length);
    }

    // Untraced kinds: the size of the block the list holds.
    size_t byteSize() const { return isDestroyed() ? 0 : data()->blockSize(); }

    // Traced kinds inside an exactly traced owner: marks the block.
    void gcTrace(GC* gc) const { Helper::trace(gc, m_header); }

    // Room for `extra` entries after `length`.
    void ensureCapacity(uint32_t length, uint32_t extra)
    {
        const uint64_t needed = uint64_t(length) + extra;
        if (needed >= kMaxLength)
            Data::failTooLarge();
        if (needed > Helper::capacity(data()))
            grow(uint32_t(needed));
    }

private:
    Data* data() const { return m_header.data; }

    uint32_t checkedLength() const
    {
        const Data* block = data();
        if (!block || !block->holdsLength(m_header.length))
            Data::failLengthCheck();
        return m_header.length;
    }

    void checkIndex(uint32_t index) const
    {
        if (index >= checkedLength())
            Data::failLengthCheck();
    }

    void writeLength(uint32_t length)
    {
        m_header.length = length;
        data()->recordLength(length);
    }

    static Data* allocateBlock(GC* gc, uint64_t capacity)
    {
        if (capacity > Helper::kMaxCapacity)
            Data::failTooLarge();
        return Helper::allocate(gc, uint32_t(capacity));
    }

    // A quarter more than needed keeps memory close to what the list uses.
    void grow(uint32_t needed)
    {
        const uint32_t length = checkedLength();
        Data* fresh = allocateBlock(Helper::collector(m_header), uint64_t(needed) + needed / 4);
        copyEntries(fresh, length);
        replaceBlock(fresh, length);
    }

    // The fresh block is unreachable until installed, so no barrier is due.
    void copyEntries(Data* fresh, uint32_t count)
    {
        std::memcpy(static_cast<void*>(Helper::entries(fresh)), Helper::entries(data()), size_t(count) * sizeof(Storage));
    }

    void replaceBlock(Data* fresh, uint32_t length)
    {
        GC* gc = Helper::collector(m_header);
        Data* old = data();
        Helper::install(m_header, fresh);
        writeLength(length);
        Helper::retire(gc, old);
        reportOwnedMemory(gc, &m_header, fresh);
    }

    // Room for `count` entries at min(index, length), the tail moved up. The
    // length covers the new slots before anything is stored into them, so a
    // store that turns the block gray is traced with its slot; until then the
    // slots are zero and trace as nothing.
    uint32_t openGap(uint32_t index, uint32_t count)
    {
        const uint32_t length = checkedLength();
        ensureCapacity(length, count);
        const uint32_t at = std::min(index, length);
        Helper::moveEntries(data(), at + count, at, length - at);
        writeLength(length + count);
        return at;
    }

    template <class ValueAt>
    void spliceWith(uint32_t index, uint32_t insertCount, uint32_t deleteCount, ValueAt valueAt)
    {
        const uint32_t length = checkedLength();
        if (index > length || deleteCount > length - index)
            Data::failLengthCheck();
        if (insertCount > deleteCount)
            ensureCapacity(length, insertCount - deleteCount);
        const uint32_t tail = index + deleteCount;
        if (deleteCount > insertCount)
            Helper::clearRange(data(), index + insertCount, deleteCount - insertCount);
        Helper::moveEntries(data(), index + insertCount, tail, length - tail);
        writeLength(length - deleteCount + insertCount);
        for (uint32_t i = 0; i < insertCount; ++i)
            Helper::store(data(), index + i, valueAt(i));
    }

    Header m_header;
};

} // namespace TVgc
