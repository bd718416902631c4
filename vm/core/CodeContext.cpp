/*
 * Stores both references through the write barrier and marks both in one tracing call, so a live
 * context keeps its domain environment and flags reachable.
 */
#include "vm/core/CodeContext.h"

#include "vm/core/CompatibilityFlags.h"
#include "vm/core/DomainEnv.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

CodeContext::CodeContext(TVgc::GC* gc, DomainEnv* domainEnv, CompatibilityFlags* flags)
{
    TVgc::GC::writeBarrier(gc, this, &m_domainEnv, domainEnv);
    TVgc::GC::writeBarrier(gc, this, &m_compatibilityFlags, flags);
}

bool CodeContext::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_domainEnv);
    gc->markReference(m_compatibilityFlags);
    return false;
}

} // namespace razuvez
