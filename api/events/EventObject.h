#pragma once

// The native part of a script Event, and so of every event class: the state
// the dispatch flow reads and writes (type, target, current target, phase)
// and the three flags listeners set. A dispatch sets the target once and
// never clears the flags, so an event keeps its stop and default-prevented
// state after its dispatch.

#include <cstdint>

#include "vm/core/VmObject.h"

namespace razuvez {
class ClassClosure;
class String;
}

namespace coreplayer::api {

class EventObject : public razuvez::VmObject {
public:
    enum Phase : uint32_t { kCapturing = 1, kAtTarget = 2, kBubbling = 3 };

    EventObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~EventObject() override;

    // The instance factory of Event and its subclasses.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // The native part of the constructor: TypeError 2007 for a null type.
    void initialise(razuvez::String* type, bool bubbles, bool cancelable, razuvez::MethodEnv* env);

    // Interned; null before the constructor ran.
    razuvez::String* type() const { return m_type; }
    bool bubbles() const { return m_bubbles; }
    bool cancelable() const { return m_cancelable; }
    razuvez::VmObject* target() const { return m_target; }
    razuvez::VmObject* currentTarget() const { return m_currentTarget; }
    uint32_t phase() const { return m_phase; }
    void setTarget(razuvez::VmObject* target);
    void setCurrentTarget(razuvez::VmObject* target);
    void setPhase(uint32_t phase) { m_phase = phase; }
    // Either flag ends the flow; only the immediate one ends the object's listeners.
    bool stopped() const { return m_stopPropagation || m_stopImmediatePropagation; }
    bool stoppedImmediately() const { return m_stopImmediatePropagation; }
    bool defaultPrevented() const { return m_defaultPrevented; }

    // ---- Natives of Event --------------------------------------------------------

    static razuvez::String* getType(EventObject* self, razuvez::MethodEnv* env);
    static bool getBubbles(EventObject* self, razuvez::MethodEnv* env) { return self->m_bubbles; }
    static bool getCancelable(EventObject* self, razuvez::MethodEnv* env) { return self->m_cancelable; }
    static razuvez::Atom getTarget(EventObject* self, razuvez::MethodEnv* env);
    static razuvez::Atom getCurrentTarget(EventObject* self, razuvez::MethodEnv* env);
    static uint32_t getEventPhase(EventObject* self, razuvez::MethodEnv* env) { return self->m_phase; }
    static void stopPropagation(EventObject* self, razuvez::MethodEnv* env) { self->m_stopPropagation = true; }
    static void stopImmediatePropagation(EventObject* self, razuvez::MethodEnv* env)
    {
        self->m_stopImmediatePropagation = true;
    }
    // Only a cancelable event can be prevented.
    static void preventDefault(EventObject* self, razuvez::MethodEnv* env);
    static bool isDefaultPrevented(EventObject* self, razuvez::MethodEnv* env) { return self->m_defaultPrevented; }

private:
    // Counted stores: the zero-count reap would free what only the event holds.
    razuvez::String* m_type = nullptr;
    razuvez::VmObject* m_target = nullptr;
    razuvez::VmObject* m_currentTarget = nullptr;
    uint32_t m_phase = kAtTarget;
    bool m_bubbles = false;
    bool m_cancelable = false;
    bool m_stopPropagation = false;
    bool m_stopImmediatePropagation = false;
    bool m_defaultPrevented = false;
};

} // namespace coreplayer::api
