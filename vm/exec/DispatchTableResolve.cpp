/*
 * Fills a dispatch table once with the environments its methods run in. resolve first settles the
 * traits, whose bindings the method loop reads, then sets the initialiser, the methods and the
 * interface stubs, and marks the table resolved last. Sharing reads the base's array, so the base
 * should be resolved earlier: an entry still null there leads to a separate environment.
 */
#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/exec/InterfaceDispatch.h"
#include "vm/exec/ScopeChain.h"

namespace razuvez {

MethodEnv* registerGlobalMethodEnv(DispatchTable* table, MethodInfo* method, ScopeChain* scope)
{
    MethodEnv* env = MethodEnv::create(table->collector(), method, scope);
    // An environment is registered by method id only when the scope's AbcEnv has the method's
    // pool; otherwise it is still created and returned.
    if (AbcEnv* abcEnv = scope->abcEnv(); abcEnv && abcEnv->pool() == method->pool())
        abcEnv->registerMethodEnv(method->methodId(), env);
    return env;
}

void DispatchTable::resolve(ScopeChain* scope)
{
    if (m_resolved)
        return;
    if (!m_traits->isResolved()) {
        m_traits->resolveTraitsSignatures(m_toplevel);
        m_traits->setDeclaringScope(scope->scopeTypes());
    }
    // An initialiser environment set beforehand is kept.
    if (MethodInfo* init = m_traits->init(); init && !m_initEnv)
        setInitEnv(registerGlobalMethodEnv(this, init, scope));
    resolveMethods(scope);
    if (m_base && m_base->m_traits->hasOutOfLineDynamicTable())
        m_traits->setFlag(Traits::kOutOfLineDynamicTable);
    InterfaceDispatch::installInterfaceStubs(this);
    m_resolved = 1;
}

void DispatchTable::resolveMethods(ScopeChain* scope)
{
    const TraitsBindings* bindings = m_traits->getBindings();
    // The array length was fixed at creation, so the smaller count keeps writes inside it.
    const uint32_t count = bindings->methodCount() < m_methodCount ? bindings->methodCount() : m_methodCount;
    for (uint32_t i = 0; i < count; ++i) {
        MethodInfo* method = bindings->method(i);
        // If the base has A and B, and this type overrides B and adds C, index 0 shares the base's
        // environment while 1 and 2 get new ones. A null method is never shared, and its slot
        // stays null.
        if (MethodEnv* shared = sharedBaseEnv(i, method))
            setMethodEnv(i, shared);
        else if (method)
            setMethodEnv(i, registerGlobalMethodEnv(this, method, scope));
        else
            warnEmptySlot(i);
    }
}

MethodEnv* DispatchTable::sharedBaseEnv(uint32_t index, const MethodInfo* method) const
{
    if (!m_base || !method || index >= m_base->m_methodCount)
        return nullptr;
    MethodEnv* env = m_base->m_methods[index];
    // The same index is not enough: an override has a different MethodInfo there and must not get
    // the base's environment.
    return env && env->method() == method ? env : nullptr;
}

void DispatchTable::warnEmptySlot(uint32_t index) const
{
    VmCore* core = m_traits->core();
    if (!core->isVerbose(VmCore::kVerboseTraits))
        return;
    core->console().writeString("WARNING: empty disp_id ").writeUint(index).writeString(" on ");
    core->console().writeTraitsName(m_traits).writeString("\n");
}

} // namespace razuvez
