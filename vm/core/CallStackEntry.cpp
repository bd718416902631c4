/*
 * Maintains the core's linked stack of frames, innermost first, with each entry pointing to its
 * caller. Entering and leaving both take pending samples before changing the chain, so those
 * samples see the frames as they stood until then. Entries must leave in reverse order of entry,
 * since leaving puts the entry's own caller back on top.
 */
#include "vm/core/CallStackEntry.h"

#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/MethodSignature.h"
#include "vm/core/Sampler.h"
#include "vm/core/VmCore.h"
#include "vm/exec/ScopeChain.h"

namespace razuvez {

CallStackEntry::CallStackEntry(VmCore* core, String* pseudoName) : m_pseudoName(pseudoName)
{
    // Without both arguments the entry stays unlinked and leave does nothing.
    if (core && pseudoName) {
        takeDueSamples(core);
        link(core);
    }
}

CallStackEntry::~CallStackEntry() { leave(); }

void CallStackEntry::enterMethodFrame(MethodEnv* env, Atom* frameValues, void* extra, const uint8_t* frameKinds)
{
    takeDueSamples(env->core());
    m_env = env;
    m_method = env->method();
    m_frameValues = frameValues;
    m_frameKinds = frameKinds;
    m_extra = extra;
    m_line = 0;
    link(env->core());
}

void CallStackEntry::leave()
{
    // m_core doubles as the linked mark, so an explicit leave followed by the destructor unlinks
    // only once.
    if (!m_core)
        return;
    takeDueSamples(m_core);
    m_core->setCallStackTop(m_caller);
    m_caller = nullptr;
    m_core = nullptr;
}

void CallStackEntry::takeDueSamples(VmCore* core)
{
    if (Sampler* sampler = core->sampler())
        sampler->takePendingSamples();
}

void CallStackEntry::link(VmCore* core)
{
    m_core = core;
    m_caller = core->callStackTop();
    m_depth = m_caller ? m_caller->depth() + 1 : 1;
    core->setCallStackTop(this);
}

void CallStackEntry::visitScopeObjects(ScopeObjectVisitor& visitor) const
{
    auto visitObject = [&visitor](Atom value) {
        if (isObjectAtom(value) && atomObject(value))
            visitor.visit(value);
    };
    // Scope slots follow the locals: with 3 locals and a maxScope of 2, slots 4 and 3 are visited
    // in that order. Frames with m_frameKinds set are passed over here, but their captured scopes
    // are still visited.
    if (m_method && m_frameValues && !m_frameKinds && m_method->isResolved()) {
        const MethodSignature* signature = m_method->getMethodSignature();
        const Atom* scopes = m_frameValues + signature->localCount();
        for (int32_t i = signature->maxScope() - 1; i >= 0; --i)
            visitObject(scopes[i]);
    }
    if (const ScopeChain* captured = m_env ? m_env->scope() : nullptr) {
        for (int32_t i = captured->size() - 1; i >= 0; --i)
            visitObject(captured->value(i));
    }
}

} // namespace razuvez
