/*
 * Gives the script sample objects native storage that the collector can trace. createInstance
 * makes an object with empty fields, setRecord gives it the time and stack, and setAllocation or
 * setFree adds what belongs to its kind; the getters then read the fields. Stack and type are
 * counted references, which need a barrier on each write and a clear in the destructor, while the
 * sampled object is reached through a weak reference whose target may vanish between two reads.
 */
#include "api/system/sampler/SampleObject.h"

#include "api/library/ApiScriptSupport.h"
#include "api/system/SamplerFunctions.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/String.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCWeakRef.h"

namespace coreplayer::api {

SampleObject::SampleObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : VmObject(dispatchTable, delegate)
{
}

SampleObject::~SampleObject() { TVgc::GC::clearRCSlot(&m_stack); }

bool SampleObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    gc->markReference(m_stack);
    return false;
}

razuvez::VmObject* SampleObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newNative<SampleObject>(classObject);
}

void SampleObject::setRecord(double time, razuvez::ArrayObject* stack)
{
    m_time = time;
    TVgc::GC::writeBarrierRC(gc(), this, &m_stack, stack);
}

NewObjectSampleObject::NewObjectSampleObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : SampleObject(dispatchTable, delegate)
{
}

NewObjectSampleObject::~NewObjectSampleObject() { TVgc::GC::clearRCSlot(&m_type); }

bool NewObjectSampleObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    // The base class marks the stack, which would stay unmarked without this call. Marking
    // m_object keeps the weak reference itself alive, not the object or string it points to.
    SampleObject::gcTrace(gc, cursor);
    gc->markReference(m_type);
    gc->markReference(m_object);
    return false;
}

razuvez::VmObject* NewObjectSampleObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newNative<NewObjectSampleObject>(classObject);
}

void NewObjectSampleObject::setAllocation(double id, razuvez::VmObject* type, razuvez::Atom object,
                                          uint64_t recordedSize)
{
    m_id = id;
    TVgc::GC::writeBarrierRC(gc(), this, &m_type, type);
    m_recordedSize = double(recordedSize);
    // Remembered because the weak reference later hands back an untyped pointer, and object() must
    // know which class to cast it to.
    m_isString = razuvez::isStringAtom(object);
    const void* referent = m_isString                      ? static_cast<const void*>(razuvez::atomString(object))
                           : razuvez::isObjectAtom(object) ? static_cast<const void*>(razuvez::atomObject(object))
                                                           : nullptr;
    TVgc::GC::writeBarrier(gc(), this, &m_object, referent ? gc()->weakRefFor(referent) : nullptr);
}

razuvez::Atom NewObjectSampleObject::object(NewObjectSampleObject* self, razuvez::MethodEnv*)
{
    void* referent = self->m_object ? self->m_object->get() : nullptr;
    if (!referent)
        return razuvez::undefinedAtom;
    return self->m_isString ? static_cast<razuvez::String*>(referent)->toAtom()
                            : static_cast<razuvez::VmObject*>(referent)->toAtom();
}

double NewObjectSampleObject::size(NewObjectSampleObject* self, razuvez::MethodEnv* env)
{
    if (self->m_recordedSize != 0)
        return self->m_recordedSize;
    // A recorded size of 0 means that the object is measured anew at each call; once it is
    // collected, sizeOf is handed undefined.
    return SamplerFunctions::sizeOf(object(self, env));
}

DeleteObjectSampleObject::DeleteObjectSampleObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : SampleObject(dispatchTable, delegate)
{
}

razuvez::VmObject* DeleteObjectSampleObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newNative<DeleteObjectSampleObject>(classObject);
}

// Only numbers are stored, so this class needs no tracing or destructor of its own.
void DeleteObjectSampleObject::setFree(double id, double size)
{
    m_id = id;
    m_size = size;
}

} // namespace coreplayer::api
