#include "vm/builtins/bytes/ByteArrayGrower.h"

#include <algorithm>
#include <cstring>

#include "vm/builtins/bytes/ByteArray.h"
#include "vm/core/Toplevel.h"
#include "vm/gc/FixedMalloc.h"
#include "vm/gc/GC.h"

namespace razuvez {

namespace {

constexpr int32_t kErrOutOfMemory = 1000;

} // namespace

ByteArrayGrower::ByteArrayGrower(ByteArray* array, uint32_t requestedLength)
    : m_array(array)
    , m_oldData(array->buffer()->data())
    , m_oldLength(array->buffer()->length())
    , m_oldCapacity(array->buffer()->capacity())
    , m_oldCopyOnWrite(array->buffer()->isCopyOnWrite())
    , m_requestedLength(requestedLength)
{
}

void ByteArrayGrower::throwOutOfMemory() const { m_array->toplevel()->throwMemoryError(kErrOutOfMemory); }

void ByteArrayGrower::ensureWritableCapacity(bool fromSetter)
{
    if (m_requestedLength >= ByteArray::kLengthLimit)
        throwOutOfMemory();
    ByteArrayBuffer* buffer = m_array->buffer();
    const uint32_t capacity = buffer->capacity();
    if (capacity >= m_requestedLength && !buffer->isCopyOnWrite())
        return;
    // Doubling wraps in 32 bits like the length it guards.
    reallocate(std::max(uint32_t(capacity * 2), m_requestedLength), fromSetter);
}

void ByteArrayGrower::reallocate(uint32_t capacity, bool fromSetter)
{
    if (capacity >= ByteArray::kLengthLimit)
        throwOutOfMemory();
    ByteArrayBuffer* buffer = m_array->buffer();
    const uint32_t current = buffer->capacity();
    if (capacity == current && !buffer->isCopyOnWrite())
        return;
    uint32_t size = std::max(capacity, m_requestedLength);
    // The length setter on an empty array asks for an exact size.
    if (size < ByteArray::kMinimumGrowth && !(current == 0 && fromSetter))
        size = ByteArray::kMinimumGrowth;
    auto* data = static_cast<uint8_t*>(
        TVgc::FixedMalloc::instance()->alloc(size, TVgc::FixedMalloc::kZero | TVgc::FixedMalloc::kCanFail));
    if (!data)
        throwOutOfMemory();
    m_array->gc()->addDependentMemory(size, ByteArray::kDependentMemoryKind);
    const uint32_t length = buffer->length();
    if (uint8_t* old = buffer->data())
        std::memcpy(data, old, std::min(size, length));
    buffer->setStorage(data, size, std::min(size, length), false);
    m_array->clearCopyOnWriteOwner();
}

void ByteArrayGrower::commit()
{
    ByteArrayBuffer* buffer = m_array->buffer();
    const bool moved = buffer->data() != m_oldData;
    if (moved || buffer->length() != m_oldLength)
        m_array->notifySubscribers();
    if (moved && m_oldData && !m_oldCopyOnWrite) {
        m_array->gc()->removeDependentMemory(m_oldCapacity, ByteArray::kDependentMemoryKind);
        TVgc::FixedMalloc::instance()->free(m_oldData);
    }
}

} // namespace razuvez
