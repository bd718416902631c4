#pragma once

// The native part of a script Timer: its delay and counts, which its script
// half reads and writes in place, the player's entry while it runs, the tick
// its entry calls, and the sandbox of the code that made it.

#include <cstdint>

#include "api/events/EventDispatcherObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
}

namespace coreplayer::api {

class ScriptTimerEntry;

class TimerObject final : public EventDispatcherObject {
public:
    // The message of RangeError 2066 covers every delay refused.
    static constexpr int32_t kErrDelayOutOfRange = 2066;

    TimerObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate, SecurityContext* ownerContext);
    ~TimerObject() override;

    // The instance factory of Timer; SecurityError 2000 outside a movie's code.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // Finite and not below 0.
    static bool isValidDelay(double delay);

    double delay() const { return m_delay; }
    void setDelay(double delay) { m_delay = delay; }
    int32_t repeatCount() const { return m_repeatCount; }
    void setRepeatCount(int32_t count) { m_repeatCount = count; }
    int32_t iteration() const { return m_iteration; }
    void setIteration(int32_t iteration) { m_iteration = iteration; }

    SecurityContext* ownerContext() const { return m_ownerContext; }
    ScriptTimerEntry* entry() const { return m_entry; }
    // The entry calls it when the list deletes it.
    void forgetEntry(const ScriptTimerEntry* entry);
    // One firing of the entry: the tick callback, its error reported.
    void fire();

    // ---- Natives ----------------------------------------------------------------------

    static bool running(TimerObject* self, razuvez::MethodEnv* env);
    // A second start while running does nothing; SecurityError 2000 outside
    // a movie's code.
    static void startEntry(TimerObject* self, double delay, razuvez::VmObject* callback, razuvez::MethodEnv* env);
    static void timerDispatch(TimerObject* self, razuvez::MethodEnv* env);
    static void stop(TimerObject* self, razuvez::MethodEnv* env);

private:
    void cancelEntry();

    double m_delay = 0;
    int32_t m_repeatCount = 0;
    int32_t m_iteration = 0;
    ScriptTimerEntry* m_entry = nullptr;
    // Kept after a stop; the next start replaces it.
    razuvez::VmObject* m_tickCallback = nullptr;
    SecurityContext* m_ownerContext;
};

} // namespace coreplayer::api
