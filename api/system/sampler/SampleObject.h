#pragma once

// The native parts of the script samples: a Sample's time and stack, a
// NewObjectSample's identifier, type, the sampled object (held weakly, so
// that a sample never keeps what it describes alive) and recorded size, a
// DeleteObjectSample's identifier and size. Script reads them through
// getters; only the sampler's natives fill them. Made by script, a sample
// has NaN numbers and null references.

#include <cmath>
#include <cstdint>

#include "vm/core/Atom.h"
#include "vm/core/VmObject.h"

namespace TVgc {
class GCWeakRef;
}

namespace razuvez {
class ArrayObject;
class ClassClosure;
class MethodEnv;
} // namespace razuvez

namespace coreplayer::api {

class SampleObject : public razuvez::VmObject {
public:
    SampleObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~SampleObject() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    void setRecord(double time, razuvez::ArrayObject* stack);

    static double time(SampleObject* self, razuvez::MethodEnv* env) { return self->m_time; }
    static razuvez::ArrayObject* stack(SampleObject* self, razuvez::MethodEnv* env) { return self->m_stack; }

private:
    double m_time = NAN;
    razuvez::ArrayObject* m_stack = nullptr;
};

class NewObjectSampleObject final : public SampleObject {
public:
    NewObjectSampleObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~NewObjectSampleObject() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    // object: the live object or string the record names, or undefined for
    // none (an internal allocation, a freed object); type: its class or null.
    void setAllocation(double id, razuvez::VmObject* type, razuvez::Atom object, uint64_t recordedSize);

    static double id(NewObjectSampleObject* self, razuvez::MethodEnv*) { return self->m_id; }
    static razuvez::VmObject* type(NewObjectSampleObject* self, razuvez::MethodEnv*) { return self->m_type; }
    // The object while it lives, else undefined.
    static razuvez::Atom object(NewObjectSampleObject* self, razuvez::MethodEnv* env);
    // The recorded size, or the object's current one when the record gave 0.
    static double size(NewObjectSampleObject* self, razuvez::MethodEnv* env);

private:
    double m_id = NAN;
    razuvez::VmObject* m_type = nullptr;
    TVgc::GCWeakRef* m_object = nullptr;
    // Whether the referent is a string rather than an object.
    bool m_isString = false;
    double m_recordedSize = 0;
};

class DeleteObjectSampleObject final : public SampleObject {
public:
    DeleteObjectSampleObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    void setFree(double id, double size);

    static double id(DeleteObjectSampleObject* self, razuvez::MethodEnv*) { return self->m_id; }
    static double size(DeleteObjectSampleObject* self, razuvez::MethodEnv*) { return self->m_size; }

private:
    double m_id = NAN;
    double m_size = NAN;
};

} // namespace coreplayer::api
