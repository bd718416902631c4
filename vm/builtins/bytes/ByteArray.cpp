/*
 * Holds a byte array's storage in a reference-counted buffer that is either owned, borrowed
 * copy-on-write from another object, or shared with other workers. Length changes go through
 * changeLength(), which runs them inside a safepoint when workers share the storage. Domain memory
 * subscribers work on the raw address and length, so operations that would take the bytes from
 * under them are refused. Changes to the storage are bracketed by a ByteArrayGrower, made
 * beforehand and committed once the buffer is in its new state.
 */
#include "vm/builtins/bytes/ByteArray.h"

#include <csetjmp>

#include "vm/builtins/Aggregate.h"
#include "vm/builtins/Isolate.h"
#include "vm/builtins/bytes/ByteArrayGrower.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/gc/FixedMalloc.h"
#include "vm/gc/GC.h"
#include "vm/gc/SafepointRecord.h"
#include "vm/gc/SafepointTask.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

namespace {

// Raised when a length change or clear() would leave subscribed domain memory too short.
constexpr int32_t kErrOutOfRange = 1506;
constexpr int32_t kErrSharedArrayRefused = 3735;

// Rounded up to whole large steps, unless that reaches the length limit.
uint32_t roundedToLargeSteps(uint32_t length)
{
    constexpr uint64_t kStep = ByteArray::kLargeStep;
    // The sum is made in 64 bits so that a length near the top of the 32-bit range cannot wrap.
    // One byte over two steps gives three steps, and an exact multiple stays as it is.
    const uint64_t rounded = (uint64_t(length) + kStep - 1) / kStep * kStep;
    return rounded >= ByteArray::kLengthLimit ? length : uint32_t(rounded);
}

// A change of storage that other workers share, run while they stand at
// their safepoints, after which every worker's domain memory over the
// storage takes it again. A script error cannot leave a safepoint task by
// long jump (the manager would stay busy): it is caught here and kept.
template <typename Change>
class SharedStorageChange final : public TVgc::SafepointTask {
public:
    SharedStorageChange(VmCore* core, Aggregate* workers, Change change)
        : m_core(core), m_workers(workers), m_change(change)
    {
    }

    void run() override
    {
        TryFrame frame;
        frame.enter(m_core);
        frame.setKind(TryFrame::kTransparent);
        if (setjmp(frame.jmpbuf()) == 0) {
            // The frame is left before the refresh, so it covers the change alone.
            m_change();
            frame.leave();
            m_workers->refreshDomainMemories();
            return;
        }
        // The refresh is skipped on this path. changeSharedStorage() raises the kept error once
        // the safepoint is over.
        m_raised = m_core->currentException();
        frame.resumeInCatch();
    }

    ExceptionRecord* raised() const { return m_raised; }

private:
    VmCore* const m_core;
    Aggregate* const m_workers;
    Change m_change;
    // Stays null when the change succeeds.
    ExceptionRecord* m_raised = nullptr;
};

} // namespace

ByteArray::ByteArray(Toplevel* toplevel, const void* container)
    : m_toplevel(toplevel)
    , m_gc(toplevel->core()->gc())
    , m_container(container)
    , m_subscribers(m_gc, 0)
    , m_buffer(ByteArrayBuffer::create())
{
}

ByteArray::~ByteArray()
{
    // Inside a sweep the list's references may lead to dead objects; the
    // block dies with this array.
    if (!m_gc->isSweeping())
        m_subscribers.~WeakRefList();
    // Storage that another holder still uses stays with the buffer.
    if (m_buffer->refCount() == 1)
        releaseStorage();
}

// Returns an address that may be written through, so borrowed bytes are first made the array's
// own. It goes stale when the storage is next replaced.
uint8_t* ByteArray::dataPointer()
{
    if (m_buffer->isCopyOnWrite())
        makeWritable();
    return m_buffer->data();
}

uint32_t ByteArray::ownedCapacity() const
{
    // Borrowed bytes do not belong to this array, so they count as no capacity.
    return m_buffer->isCopyOnWrite() ? 0 : m_buffer->capacity();
}

void ByteArray::checkLengthAllowed(uint32_t length)
{
    // Tested before anything is changed, so a refused length leaves the array as it was.
    if (length < kMinimumDomainMemoryLength && hasSubscribers())
        m_toplevel->throwRangeError(kErrOutOfRange);
}

void ByteArray::setLength(uint32_t length) { changeLength(length, false); }

void ByteArray::setLengthFromScript(uint32_t length) { changeLength(length, true); }

void ByteArray::changeLength(uint32_t length, bool fromSetter)
{
    checkLengthAllowed(length);
    if (Aggregate* workers = sharingWorkers())
        changeSharedStorage(workers, [&] { ensureByteArrayCapacity(length, fromSetter); });
    else
        ensureByteArrayCapacity(length, fromSetter);
}

Aggregate* ByteArray::sharingWorkers() const
{
    // Null tells the caller to make the change directly: the storage is not shared, or this thread
    // has no safepoint record.
    if (!isShared() || !TVgc::SafepointRecord::current())
        return nullptr;
    Isolate* isolate = m_toplevel->core()->isolate();
    return isolate ? isolate->aggregate() : nullptr;
}

template <typename Change>
void ByteArray::changeSharedStorage(Aggregate* workers, Change change)
{
    SharedStorageChange<Change> task(m_toplevel->core(), workers, change);
    // The change refers to its caller's locals, so it has to be finished when this call returns.
    workers->runInSafepoint(&task);
    if (ExceptionRecord* raised = task.raised())
        m_toplevel->core()->raiseException(raised);
}

void ByteArray::ensureByteArrayCapacity(uint32_t length, bool fromSetter)
{
    ByteArrayGrower grower(this, length);
    // For large arrays the script setter fits the capacity to the length in both directions, so it
    // can also give memory back. Elsewhere the capacity only grows: a shorter length keeps the
    // block.
    if (fromSetter && (length >= kLargeStep || m_buffer->length() >= kLargeStep)) {
        const uint32_t target = roundedToLargeSteps(length);
        if (target != m_buffer->capacity())
            grower.reallocate(target, fromSetter);
    } else if (m_buffer->capacity() < length) {
        grower.ensureWritableCapacity(fromSetter);
    }
    m_buffer->setLength(length);
    // A position past the new end moves back to it: position 10 becomes 4 when the length drops to
    // 4.
    if (m_position > length)
        m_position = length;
    grower.commit();
}

void ByteArray::makeWritable()
{
    // Asking for the present capacity changes who owns the bytes, not how much room there is.
    ByteArrayGrower grower(this, m_buffer->capacity());
    grower.ensureWritableCapacity(false);
    grower.commit();
}

void ByteArray::clear()
{
    if (hasSubscribers())
        m_toplevel->throwRangeError(kErrOutOfRange);
    // Other workers read shared storage until they stand still.
    if (Aggregate* workers = sharingWorkers())
        changeSharedStorage(workers, [&] { releaseStorage(); });
    else
        releaseStorage();
}

void ByteArray::releaseStorage()
{
    // Only owned bytes are freed and taken off the collector's count. Both steps need the old
    // capacity and pointer, so they come before setStorage() resets them.
    if (!m_buffer->isCopyOnWrite() && m_buffer->data()) {
        m_gc->removeDependentMemory(m_buffer->capacity(), kDependentMemoryKind);
        TVgc::FixedMalloc::instance()->free(m_buffer->data());
    }
    m_buffer->setStorage(nullptr, 0, 0, false);
    clearCopyOnWriteOwner();
}

void ByteArray::adoptSharedBuffer(ByteArrayBuffer* buffer)
{
    // With another holder left, the old storage must survive this array's change of buffer.
    if (m_buffer->refCount() == 1)
        releaseStorage();
    m_buffer.set(buffer);
    m_position = 0;
    m_shareable = true;
}

void ByteArray::setCopyOnWriteData(const void* owner, uint8_t* data, uint32_t length)
{
    // Drops the old storage first, and raises a RangeError while there are subscribers.
    clear();
    ByteArrayGrower grower(this, length);
    m_buffer->setStorage(data, length, length, true);
    // gcTrace() marks the owner, which keeps the borrowed bytes alive as long as the array uses
    // them.
    storeCopyOnWriteOwner(owner);
    grower.commit();
}

void ByteArray::clearCopyOnWriteOwner()
{
    if (m_copyOnWriteOwner)
        storeCopyOnWriteOwner(nullptr);
}

void ByteArray::storeCopyOnWriteOwner(const void* owner)
{
    // Inside a container the collector has to be told of the new reference; without one a plain
    // store is enough.
    if (m_container)
        TVgc::GC::writeBarrier(m_gc, m_container, &m_copyOnWriteOwner, owner);
    else
        m_copyOnWriteOwner = owner;
}

// Takes ownership of the block. It must come from FixedMalloc, and the capacity must be its true
// one, because releaseStorage() later frees it there and subtracts the same figure.
void ByteArray::adoptStorage(uint8_t* data, uint32_t capacity, uint32_t length)
{
    ByteArrayGrower grower(this, length);
    m_gc->addDependentMemory(capacity, kDependentMemoryKind);
    m_buffer->setStorage(data, capacity, length, false);
    clearCopyOnWriteOwner();
    grower.commit();
}

void ByteArray::setShareable(bool shareable)
{
    if (m_inUse)
        m_toplevel->throwArgumentError(kErrSharedArrayRefused);
    // Passing false changes nothing: once shareable, the array stays so.
    if (shareable)
        m_shareable = true;
}

bool ByteArray::addDomainMemorySubscriber(DomainEnv* env)
{
    if (length() < kMinimumDomainMemoryLength)
        return false;
    // Domain memory writes in place: borrowed bytes must become the array's
    // own before anyone may store into them.
    uint8_t* data = dataPointer();
    // Removing first keeps an environment from being listed twice when it subscribes again.
    removeDomainMemorySubscriber(env);
    m_subscribers.add(env);
    env->setDomainMemory(data, length());
    return true;
}

bool ByteArray::removeDomainMemorySubscriber(DomainEnv* env)
{
    const int32_t index = m_subscribers.indexOf(env);
    if (index < 0)
        return false;
    m_subscribers.removeAt(uint32_t(index));
    return true;
}

void ByteArray::notifySubscribers()
{
    for (uint32_t i = 0; i < m_subscribers.length();) {
        DomainEnv* env = m_subscribers.get(i);
        if (!env) {
            // The subscriber has been collected. The next entry moves into this index, so i must
            // not advance.
            m_subscribers.removeAt(i);
            continue;
        }
        env->setDomainMemory(m_buffer->data(), m_buffer->length());
        ++i;
    }
}

void ByteArray::gcTrace(TVgc::GC* gc) const
{
    gc->markReference(m_toplevel);
    gc->markReference(m_copyOnWriteOwner);
    m_subscribers.gcTrace(gc);
}

} // namespace razuvez
