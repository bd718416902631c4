#include "vm/builtins/vector/VectorBaseObject.h"

#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

VectorBaseObject::VectorBaseObject(DispatchTable* dispatchTable, VmObject* delegate)
    : VmObject(dispatchTable, delegate)
{
}

VectorBaseObject::~VectorBaseObject() { TVgc::GC::clearRCSlot(&m_vectorClass); }

BuiltinType VectorBaseObject::kindOf(const VmObject* object)
{
    for (const Traits* t = object->traits(); t; t = t->base()) {
        switch (t->builtinType()) {
        case BuiltinType::VectorInt:
        case BuiltinType::VectorUint:
        case BuiltinType::VectorDouble:
        case BuiltinType::VectorObject:
            return t->builtinType();
        default:
            break;
        }
    }
    return BuiltinType::None;
}

bool VectorBaseObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    gc->markReference(m_vectorClass);
    return false;
}

void VectorBaseObject::setVectorClass(ClassClosure* vectorClass)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_vectorClass, vectorClass);
}

void VectorBaseObject::throwIndexOutOfRange(String* index, uint32_t length)
{
    toplevel()->throwRangeErrorArgs(kErrIndexOutOfRange, index, core()->stringFromUint(length));
}

void VectorBaseObject::throwIndexOutOfRange(uint32_t index, uint32_t length)
{
    throwIndexOutOfRange(core()->stringFromUint(index), length);
}

void VectorBaseObject::checkLengthChangeAllowed()
{
    if (m_fixed)
        toplevel()->throwRangeError(kErrFixedLength);
}

void VectorBaseObject::checkLengthLimit(uint64_t length)
{
    if (length > kMaxLength)
        toplevel()->throwMemoryError(kErrOutOfMemory);
}

void VectorBaseObject::checkStoreIndex(uint32_t index, uint32_t length)
{
    if (index > length || (index == length && m_fixed))
        throwIndexOutOfRange(index, length);
    if (index == length)
        checkLengthLimit(uint64_t(length) + 1);
}

uint32_t VectorBaseObject::lengthNative(VectorBaseObject* self, MethodEnv*) { return self->getLength(); }

void VectorBaseObject::setLengthNative(VectorBaseObject* self, uint32_t length, MethodEnv*) { self->setLength(length); }

bool VectorBaseObject::fixedNative(VectorBaseObject* self, MethodEnv*) { return self->m_fixed; }

void VectorBaseObject::setFixedNative(VectorBaseObject* self, bool fixed, MethodEnv*) { self->m_fixed = fixed; }

} // namespace razuvez
