#include "vm/builtins/concurrent/ChannelItem.h"

#include <cstring>

#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/FixedHeapRef.h"
#include "vm/builtins/bytes/ByteArrayBuffer.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/builtins/bytes/DataIOBase.h"
#include "vm/builtins/bytes/SpanInput.h"
#include "vm/builtins/concurrent/ConditionClass.h"
#include "vm/builtins/concurrent/ConditionObject.h"
#include "vm/builtins/concurrent/MutexClass.h"
#include "vm/builtins/concurrent/MutexObject.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/gc/FixedMalloc.h"

namespace razuvez {

namespace {

constexpr int32_t kErrOutOfMemory = 1000;

class IntegerItem final : public ChannelItem {
public:
    explicit IntegerItem(int64_t value) : m_value(value) {}
    Atom materialize(Toplevel*) override { return intAtom(m_value); }

private:
    int64_t m_value;
};

class DoubleItem final : public ChannelItem {
public:
    explicit DoubleItem(double value) : m_value(value) {}
    Atom materialize(Toplevel* toplevel) override { return toplevel->core()->atomFromDouble(m_value); }

private:
    double m_value;
};

class BooleanItem final : public ChannelItem {
public:
    explicit BooleanItem(bool value) : m_value(value) {}
    Atom materialize(Toplevel*) override { return m_value ? trueAtom : falseAtom; }

private:
    bool m_value;
};

// Any other value as its AMF3 bytes: every receipt reads a new copy.
class SerializedItem final : public ChannelItem {
public:
    explicit SerializedItem(ByteArrayBuffer* buffer) : m_buffer(buffer) {}

    Atom materialize(Toplevel* toplevel) override
    {
        SpanInput input(toplevel, m_buffer->data(), m_buffer->length());
        return toplevel->readAmfObject(DataIOBase::kAmf3, input);
    }

private:
    FixedHeapRef<ByteArrayBuffer> m_buffer;
};

class MutexItem final : public ChannelItem {
public:
    explicit MutexItem(WorkerMutex* mutex) : m_mutex(mutex) {}
    Atom materialize(Toplevel* toplevel) override { return MutexClass::wrapperOf(toplevel, m_mutex.get())->toAtom(); }

private:
    FixedHeapRef<WorkerMutex> m_mutex;
};

class ConditionItem final : public ChannelItem {
public:
    explicit ConditionItem(WorkerCondition* condition) : m_condition(condition) {}
    Atom materialize(Toplevel* toplevel) override
    {
        return ConditionClass::wrapperOf(toplevel, m_condition.get())->toAtom();
    }

private:
    FixedHeapRef<WorkerCondition> m_condition;
};

// A ByteArray: a shareable one travels as its own buffer, which the
// receiving worker's array then shares; any other as a copy of its bytes,
// of which every receiving array gets a copy of its own. Each toplevel keeps
// one array per shared buffer, so an array sent back arrives as itself. A
// copy is recorded nowhere: the array holds the shared buffer alive, but
// nothing holds a copy, whose address a later buffer may take.
class ByteArrayTransferItem final : public ChannelItem {
public:
    ByteArrayTransferItem(ByteArrayBuffer* buffer, bool shareable) : m_buffer(buffer), m_shareable(shareable) {}

    Atom materialize(Toplevel* toplevel) override
    {
        if (m_shareable) {
            const Atom recorded = toplevel->findWrapper(m_buffer.get());
            if (recorded != undefinedAtom)
                return recorded;
        }
        auto* byteArrayClass =
            static_cast<ClassClosure*>(toplevel->builtinClass(builtin::classes::zephyl_utils_ByteArray));
        auto* made = static_cast<ByteArrayObject*>(byteArrayClass->constructObject());
        if (m_shareable) {
            made->byteArray().adoptSharedBuffer(m_buffer.get());
            return toplevel->wrapperFor(m_buffer.get(), made);
        }
        if (const uint32_t length = m_buffer->length()) {
            made->stream().write(m_buffer->data(), length);
            made->byteArray().setPosition(0);
        }
        return made->toAtom();
    }

private:
    FixedHeapRef<ByteArrayBuffer> m_buffer;
    bool m_shareable;
};

bool isInstanceOf(Toplevel* toplevel, Atom value, uint32_t classId)
{
    return static_cast<ClassClosure*>(toplevel->builtinClass(classId))->isInstance(value);
}

// A buffer of its own holding the bytes. MemoryError 1000, with nothing
// kept, when the copy cannot be allocated.
ByteArrayBuffer* copyOf(Toplevel* toplevel, ByteArray& bytes)
{
    const uint32_t length = bytes.length();
    auto* copy = static_cast<uint8_t*>(TVgc::FixedMalloc::instance()->alloc(length ? length : 1,
                                                                             TVgc::FixedMalloc::kCanFail));
    if (!copy)
        toplevel->throwMemoryError(kErrOutOfMemory);
    if (length)
        std::memcpy(copy, bytes.dataPointer(), length);
    ByteArrayBuffer* buffer = ByteArrayBuffer::create();
    buffer->setStorage(copy, length ? length : 1, length, false);
    return buffer;
}

// The value's AMF3 bytes.
ByteArrayBuffer* serialize(Toplevel* toplevel, Atom value)
{
    auto* byteArrayClass = static_cast<ClassClosure*>(toplevel->builtinClass(builtin::classes::zephyl_utils_ByteArray));
    auto* written = static_cast<ByteArrayObject*>(byteArrayClass->constructObject());
    toplevel->writeAmfObject(DataIOBase::kAmf3, written->stream(), value);
    return copyOf(toplevel, written->byteArray());
}

ChannelItem* handOver(Toplevel* toplevel, ByteArrayObject* sent)
{
    ByteArray& bytes = sent->byteArray();
    ByteArrayBuffer* buffer = nullptr;
    if (bytes.isShareable()) {
        // Borrowed bytes belong to this worker's movie: the buffer gets its own.
        if (bytes.buffer()->isCopyOnWrite())
            bytes.makeWritable();
        buffer = bytes.buffer();
        toplevel->wrapperFor(buffer, sent);
    } else {
        buffer = copyOf(toplevel, bytes);
    }
    return new ByteArrayTransferItem(buffer, bytes.isShareable());
}

} // namespace

ChannelItem* ChannelItem::make(Toplevel* toplevel, Atom value)
{
    if (value == undefinedAtom)
        return nullptr;
    if (isIntAtom(value))
        return new IntegerItem(atomInt(value));
    if (isDoubleAtom(value))
        return new DoubleItem(atomDouble(value));
    if (isBooleanAtom(value))
        return new BooleanItem(value == trueAtom);
    if (isObjectAtom(value)) {
        if (isInstanceOf(toplevel, value, builtin::classes::zephyl_utils_ByteArray))
            return handOver(toplevel, static_cast<ByteArrayObject*>(atomObject(value)));
        if (isInstanceOf(toplevel, value, builtin::classes::zephyl_concurrent_Mutex))
            return new MutexItem(static_cast<MutexObject*>(atomObject(value))->workerMutex());
        if (isInstanceOf(toplevel, value, builtin::classes::zephyl_concurrent_Condition))
            return new ConditionItem(static_cast<ConditionObject*>(atomObject(value))->workerCondition());
    }
    return new SerializedItem(serialize(toplevel, value));
}

} // namespace razuvez
