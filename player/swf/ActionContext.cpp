/*
 * Gives a run of older-engine code its argument and register slots and takes them back when the
 * run ends. A context remembers the current one when constructed, is then pushed, takes its
 * registers, and is popped last in, first out, because the value stacks are told just a count to
 * release.
 */
#include "player/swf/ActionContext.h"

#include "player/core/legacy/ScopeLink.h"
#include "player/swf/ActionList.h"

#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"
#include "vm/gc/ZeroCountTable.h"

namespace coreplayer {

ActionContext::ActionContext(ActionContextChain& chain, int32_t argumentCount)
    : m_chain(chain), m_previous(chain.current()), m_argumentCount(argumentCount)
{
    if (argumentCount)
        m_argumentIndex = chain.arguments().reserve(argumentCount);
}

ActionContext::~ActionContext()
{
    // An owned list is left to the collector when that is itself being destroyed.
    if (m_ownsActionList && m_actionList && !collector()->isDestroying()) {
        ActionList* list = m_actionList;
        m_actionList = nullptr;
        delete list;
    }
    m_actionList = nullptr;
    m_previous = nullptr;
    m_target = nullptr;
    TVgc::GC::clearRCSlot(&m_scope);
    for (RCScriptAtom& held : m_heldValues)
        held.clear();
    m_argumentsValue = ScriptAtom::undefined();
}

void ActionContext::holdRegisterValue(ScriptAtom value)
{
    // Takes the first free of the two places; with both filled the value is not held.
    for (RCScriptAtom& held : m_heldValues) {
        if (!held.isCounted()) {
            held.storeCounted(collector(), this, value);
            return;
        }
    }
}

void ActionContext::setScope(ScopeLink* scope)
{
    TVgc::GC::writeBarrierRC(collector(), this, &m_scope, scope);
}

void ActionContext::setTarget(ScriptThread* target)
{
    TVgc::GC::writeBarrier(collector(), this, &m_target, target);
}

void ActionContext::takeRegisters(int32_t count)
{
    // Called once per context, since pop releases just the last count stored here.
    m_registerIndex = m_chain.registers().reserve(count);
    m_registerCount = count;
}

void ActionContext::setActionList(ActionList* list, bool owned)
{
    TVgc::GC::writeBarrier(collector(), this, &m_actionList, list);
    m_ownsActionList = owned;
}

void ActionContextChain::push(ActionContext* context)
{
    // The link back was set at construction, so the same context has to be current now as was
    // then.
    m_current = context;
    ++m_depth;
}

void ActionContextChain::pop(bool holdsDebuggerGate)
{
    ActionContext* context = m_current;
    if (!context)
        return;
    // Read first, since the context is deleted below.
    m_current = context->previous();
    --m_depth;
    if (context->argumentCount())
        m_arguments.release(context->argumentCount());
    if (context->registerCount())
        m_registers.release(context->registerCount());
    delete context;
    if (!m_current && !holdsDebuggerGate)
        m_gc->zeroCountTable().reap(true);
}

} // namespace coreplayer
