// Scope search of findproperty, findpropstrict and finddef. Definitions of
// other scripts are reached through their script environments, which start
// their scripts on first use.

#include "vm/abc/Binding.h"
#include "vm/abc/PoolObject.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Multiname.h"
#include "vm/core/ScriptEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmObject.h"
#include "vm/exec/DispatchTable.h"
#include "vm/exec/DomainLookup.h"
#include "vm/exec/ScopeChain.h"
#include "vm/exec/ScopeTypes.h"

namespace razuvez {

namespace {

constexpr int32_t kErrAmbiguousBinding = 1008;
constexpr int32_t kErrUndefinedVariable = 1065;

} // namespace

Atom MethodEnv::searchScopeObject(Atom scopeValue, const Multiname* name)
{
    Toplevel* top = toplevel();
    VmObject* first;
    if (isObjectAtom(scopeValue)) {
        first = atomObject(scopeValue);
    } else {
        if (top->getBinding(top->traitsOfAtom(scopeValue), *name) != kBindingNone)
            return scopeValue;
        first = top->protoOf(scopeValue);
    }
    for (VmObject* o = first; o; o = o->delegate()) {
        if (top->getBinding(o->dispatchTable()->traits(), *name) != kBindingNone || o->hasByName(name))
            return scopeValue;
    }
    return nullObjectAtom;
}

Atom MethodEnv::findProperty(ScopeChain* outer, Atom* scopes, int32_t depth, const Multiname* name, bool strict,
                             Atom* withBase)
{
    Toplevel* top = toplevel();
    if (withBase) {
        for (Atom* p = scopes + depth - 1; p >= withBase; --p) {
            const Atom found = searchScopeObject(*p, name);
            if (found != nullObjectAtom)
                return found;
        }
    }
    for (int32_t i = depth - 1; i > 0; --i) {
        if (top->getBinding(top->traitsOfAtom(scopes[i]), *name) != kBindingNone)
            return scopes[i];
    }
    const ScopeTypes* types = outer->scopeTypes();
    const int32_t outerSize = outer->size();
    if (outerSize > 0 && depth > 0) {
        // The bottom local scope was typed when the outer chain was made.
        Traits* bottom = types->totalCount() > outerSize ? types->entryTraits(outerSize) : top->traitsOfAtom(scopes[0]);
        if (top->getBinding(bottom, *name) != kBindingNone)
            return scopes[0];
    }
    for (int32_t i = outerSize - 1; i > 0; --i) {
        if (types->isWithScope(i)) {
            const Atom found = searchScopeObject(outer->value(i), name);
            if (found != nullObjectAtom)
                return found;
        } else if (top->getBinding(types->entryTraits(i), *name) != kBindingNone) {
            return outer->value(i);
        }
    }
    if (name->isAttribute()) {
        if (strict)
            top->throwReferenceErrorName(kErrUndefinedVariable, name);
        return undefinedAtom;
    }
    const Atom global = outerSize > 0 ? outer->value(0) : scopes[0];
    const Atom found = findGlobalProperty(global, name);
    if (found != nullObjectAtom)
        return found;
    if (strict)
        top->throwReferenceErrorName(kErrUndefinedVariable, name);
    return global;
}

Atom MethodEnv::findGlobalProperty(Atom global, const Multiname* name)
{
    if (name->isAnyName() || name->isAnyNamespace())
        return nullObjectAtom;
    if (ScriptEnv* script = definingScriptEnv(name))
        return script->initGlobal()->toAtom();
    VmObject* first = isObjectAtom(global) ? atomObject(global) : toplevel()->protoOf(global);
    for (VmObject* o = first; o; o = o->delegate()) {
        if (o->hasByName(name))
            return global;
    }
    return nullObjectAtom;
}

Atom MethodEnv::findDefinition(const Multiname* name)
{
    ScriptEnv* script = definingScriptEnv(name);
    if (!script)
        toplevel()->throwReferenceErrorName(kErrUndefinedVariable, name);
    return script->initGlobal()->toAtom();
}

ScriptEnv* MethodEnv::definingScriptEnv(const Multiname* name)
{
    Domain* domain = method()->pool()->domain();
    if (!domain)
        return nullptr;
    Namespace* foundNs = nullptr;
    MethodInfo* script = DomainLookup::lookupScriptInDomainsByMultiname(domain, *name, foundNs);
    if (script == DomainLookup::ambiguousScript())
        toplevel()->throwReferenceErrorName(kErrAmbiguousBinding, name);
    if (!script)
        return nullptr;
    AbcEnv* abc = abcEnv();
    return abc ? abc->domainEnv()->findScriptEnv(script) : nullptr;
}

} // namespace razuvez
