#pragma once

// The context of the code of one movie: which domain its names resolve in and
// which compatibility behaviours it runs with. The player makes one per movie
// and pushes it on the frame links at each of its entries into script code;
// the VM reads it back to answer questions about the running code.

#include <cstddef>

#include "vm/gc/GCTraceableObject.h"

namespace razuvez {

class CompatibilityFlags;
class DomainEnv;

class CodeContext : public TVgc::GCTraceableObject {
public:
    DomainEnv* domainEnv() const { return m_domainEnv; }
    CompatibilityFlags* compatibilityFlags() const { return m_compatibilityFlags; }

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

protected:
    CodeContext(TVgc::GC* gc, DomainEnv* domainEnv, CompatibilityFlags* flags);

private:
    DomainEnv* m_domainEnv = nullptr;
    CompatibilityFlags* m_compatibilityFlags = nullptr;
};

} // namespace razuvez
