/*
 * Turns AMF3 bytes into values and back, and answers the class-alias questions that go with it.
 * Reading and writing each build a stream adapter and a fresh session on the stack for one call,
 * so no session state passes from one call to the next. Alias lookups depend on the domain of the
 * code that is running.
 */
#include "vm/core/Toplevel.h"

#include "vm/builtins/bytes/Amf3ReadSession.h"
#include "vm/builtins/bytes/Amf3Session.h"
#include "vm/builtins/bytes/Amf3Writer.h"
#include "vm/builtins/bytes/AmfInputAdapter.h"
#include "vm/builtins/bytes/AmfOutputAdapter.h"
#include "vm/builtins/bytes/DataIOBase.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/ClassAliasRegistry.h"
#include "vm/core/ClassAliasesIgnored.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/VmCore.h"
#include "vm/exec/AotFrameLink.h"

namespace razuvez {

namespace {
constexpr int32_t kErrInvalidArgument = 1508;
} // namespace

DomainEnv* Toplevel::runningDomainEnv()
{
    // A native called with no compiled frame around it acts for the block
    // that made the toplevel.
    const AotFrameLink* link = m_core->frameLinkHead();
    // The innermost compiled frame decides the domain, so the same alias can resolve differently
    // for callers from different domains.
    if (MethodEnv* caller = link ? link->env() : nullptr)
        return caller->abcEnv()->domainEnv();
    return m_abcEnv ? m_abcEnv->domainEnv() : nullptr;
}

String* Toplevel::aliasForTraits(Traits* instanceTraits)
{
    String* alias = classAliases()->aliasForTraits(instanceTraits);
    // Callers get the empty string rather than null when the traits have no alias.
    return alias ? alias : m_core->emptyString();
}

VmObject* Toplevel::classForAlias(String* alias)
{
    DomainEnv* env = runningDomainEnv();
    // An empty alias, a missing domain or an active ClassAliasesIgnored skips the lookup. These
    // cases, and a lookup that yields no object, end in the fallback class below, so an unknown
    // alias raises no error here.
    if (!alias->isEmpty() && env && !ClassAliasesIgnored::active()) {
        const Atom found = classAliases()->lookupAlias(alias, env, false);
        if (isObjectAtom(found))
            return atomObject(found);
    }
    return builtinClass(kObjectClassId);
}

Atom Toplevel::readAmfObject(uint8_t encoding, DataInput& input)
{
    // Checked before the adapter exists, so a rejected encoding consumes no input.
    if (encoding < DataIOBase::kAmf3)
        throwArgumentErrorCString(kErrInvalidArgument, "objectEncoding");
    AmfInputAdapter adapter(input);
    Amf3Session session(this);
    return Amf3ReadSession(session, adapter).readValue();
}

Amf3CustomTypes* Toplevel::amf3CustomTypes()
{
    return nullptr;
}

void Toplevel::writeAmfObject(uint8_t encoding, DataOutput& output, Atom value)
{
    if (encoding < DataIOBase::kAmf3)
        throwArgumentErrorCString(kErrInvalidArgument, "objectEncoding");
    AmfOutputAdapter adapter(output);
    Amf3Session session(this);
    Amf3Writer(session, adapter).writeValue(value);
}

} // namespace razuvez
