/*
 * Ties a compiled pattern's lifetime to a reference-counted collector object, whose destructor
 * deletes the pattern.
 */
#include "vm/core/CompiledRegExpHolder.h"

#include "vm/core/CompiledRegExp.h"

namespace razuvez {

CompiledRegExpHolder* CompiledRegExpHolder::create(TVgc::GC* gc, CompiledRegExp* compiled)
{
    return new (gc, TVgc::GC::Zero) CompiledRegExpHolder(compiled);
}

CompiledRegExpHolder::~CompiledRegExpHolder() { delete m_compiled; }

} // namespace razuvez
