#pragma once

// The script SecurityDomain: the one object that stands for a domain record
// of the sandbox. Only the player makes it, for currentDomain; the record
// and the object keep each other, so they go together.

#include "vm/core/VmObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
} // namespace razuvez

namespace coreplayer {
class SecurityDomainRecord;
}

namespace coreplayer::api {

class SecurityDomainObject final : public razuvez::VmObject {
public:
    SecurityDomainObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate,
                         SecurityDomainRecord* record);

    // The instance factory: ArgumentError 2012 unless the caller's record
    // asked for its object, SecurityError 2000 outside a movie's code.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    SecurityDomainRecord* record() const { return m_record; }

    // ---- Natives ----------------------------------------------------------------------

    // The caller's record's object, made on the first call.
    static razuvez::VmObject* currentDomain(razuvez::ClassClosure* self, razuvez::MethodEnv* env);
    static razuvez::String* domainID(SecurityDomainObject* self, razuvez::MethodEnv* env);
    static void constructImpl(SecurityDomainObject* self, razuvez::MethodEnv* env);

private:
    SecurityDomainRecord* m_record;
};

} // namespace coreplayer::api
