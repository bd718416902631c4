#pragma once

// The running older-engine code: its argument and register slots on the
// player's value stacks, the actions it queues and the context it
// interrupted. Contexts chain through the player's current context.

#include <cstdint>

#include "player/core/legacy/RCScriptAtom.h"
#include "player/core/player/ScriptAtom.h"
#include "player/swf/ScriptValueStack.h"
#include "vm/gc/GCFinalizedObject.h"

namespace coreplayer {

class ActionList;
class ActionContextChain;
class ScopeLink;
class ScriptThread;

class ActionContext : public TVgc::GCFinalizedObject {
public:
    static constexpr uint32_t kAllocFlags = TVgc::GC::Zero | TVgc::GC::ContainsPointers;

    // Made for the chain's current context (not yet made current), with
    // argumentCount argument slots reserved.
    ActionContext(ActionContextChain& chain, int32_t argumentCount);
    ~ActionContext() override;

    int32_t registerIndex() const { return m_registerIndex; }
    int32_t argumentIndex() const { return m_argumentIndex; }
    int32_t argumentCount() const { return m_argumentCount; }
    int32_t registerCount() const { return m_registerCount; }
    // The engine takes its registers before it runs.
    void takeRegisters(int32_t count);
    ActionContext* previous() const { return m_previous; }
    ActionList* actionList() const { return m_actionList; }
    void setActionList(ActionList* list, bool owned);
    // The SWF version of the running code (0 until the executor sets it),
    // and whether it runs under the oldest content's value rules.
    uint8_t swfVersion() const { return m_swfVersion; }
    void setSwfVersion(uint8_t version) { m_swfVersion = version; }
    bool legacyRules() const { return m_legacyRules; }
    void setLegacyRules(bool on) { m_legacyRules = on; }
    // The scope list names resolve along (held counted; a called body's
    // starts with its activation object), and the clip the code targets.
    ScopeLink* scope() const { return m_scope; }
    void setScope(ScopeLink* scope);
    ScriptThread* target() const { return m_target; }
    void setTarget(ScriptThread* target);
    // How the code came to run: kCalled or kConstructed for a body, else 0.
    static constexpr uint8_t kCalled = 1;
    static constexpr uint8_t kConstructed = 2;
    uint8_t calledMark() const { return m_calledMark; }
    void setCalledMark(uint8_t mark) { m_calledMark = mark; }
    // A value only the context's registers hold (a preloaded arguments
    // object or super reference) is counted here for the context's life:
    // a reap spares no object that the value stacks alone hold.
    void holdRegisterValue(ScriptAtom value);

private:
    friend class ActionContextChain;

    ActionContextChain& m_chain;
    int32_t m_registerIndex = -1;
    int32_t m_argumentIndex = -1;
    ScriptAtom m_argumentsValue = ScriptAtom::undefined();
    RCScriptAtom m_heldValues[2] = {{ScriptAtom::undefined()}, {ScriptAtom::undefined()}};
    ActionContext* m_previous;
    ActionList* m_actionList = nullptr;
    int32_t m_argumentCount;
    int32_t m_registerCount = 0;
    bool m_ownsActionList = true;
    uint8_t m_swfVersion = 0;
    bool m_legacyRules = false;
    uint8_t m_calledMark = 0;
    ScopeLink* m_scope = nullptr;
    ScriptThread* m_target = nullptr;
};

// The player's chain of contexts and the value stacks they take slots on.
class ActionContextChain {
public:
    explicit ActionContextChain(TVgc::GC* gc) : m_gc(gc), m_registers(gc), m_arguments(gc), m_values(gc) {}

    ActionContext* current() const { return m_current; }
    int32_t depth() const { return m_depth; }
    ScriptValueStack& registers() { return m_registers; }
    ScriptValueStack& arguments() { return m_arguments; }
    // The stack natives push call arguments and callback values on, and
    // calls leave their results on.
    ScriptValueStack& values() { return m_values; }
    void push(ActionContext* context);
    // The context goes with its slots; the last one to go lets the collector
    // free the objects whose counts fell to zero meanwhile, unless this
    // thread holds the debugger's gate.
    void pop(bool holdsDebuggerGate);

private:
    TVgc::GC* m_gc;
    ActionContext* m_current = nullptr;
    int32_t m_depth = 0;
    ScriptValueStack m_registers;
    ScriptValueStack m_arguments;
    ScriptValueStack m_values;
};

} // namespace coreplayer
