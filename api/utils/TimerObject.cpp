/*
 * Ties a script Timer to the player's interval list through a separate entry object. Starting
 * stores the tick callback, creates a ScriptTimerEntry and adds it to the list; each firing of the
 * entry comes back through fire, which calls that callback with errors reported. The timer and its
 * entry point at each other, so whichever goes first must clear the other's pointer. A non-null
 * entry pointer is what running means.
 */
#include "api/utils/TimerObject.h"

#include <cmath>

#include "api/events/EventRaising.h"
#include "api/utils/ScriptTimerEntry.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/IntervalMgr.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

// The player's constant "timer".
constexpr int32_t kTimerType = 114;

PlayerToplevel* playerToplevelOf(razuvez::VmObject* object) { return PlayerToplevel::from(object->toplevel()); }

} // namespace

TimerObject::TimerObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate,
                         SecurityContext* ownerContext)
    : EventDispatcherObject(dispatchTable, delegate), m_ownerContext(ownerContext)
{
}

TimerObject::~TimerObject()
{
    // The entry outlives this object until the list deletes it, so its pointer back must be
    // cleared here.
    if (m_entry)
        m_entry->timerFinalized();
}

razuvez::VmObject* TimerObject::createInstance(razuvez::ClassClosure* classObject)
{
    // The sandbox is that of the code running at creation, and every later start passes this same
    // one to its entry.
    SecurityContext* owner = PlayerToplevel::from(classObject->toplevel())->currentCodeContext()->securityContext();
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra bytes hold the script slots behind the C++ part: a total size of 120 with a native
    // size of 80 asks for 40 more.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        TimerObject(table, classObject->prototype(), owner);
}

bool TimerObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_tickCallback);
    gc->markReference(m_ownerContext);
    return false;
}

bool TimerObject::isValidDelay(double delay) { return std::isfinite(delay) && delay >= 0; }

void TimerObject::forgetEntry(const ScriptTimerEntry* entry)
{
    if (m_entry == entry)
        m_entry = nullptr;
}

void TimerObject::cancelEntry()
{
    ScriptTimerEntry* entry = m_entry;
    if (!entry)
        return;
    // Cleared before detach, so the timer already counts as stopped when the entry drops its
    // reference to it.
    m_entry = nullptr;
    entry->detach();
}

void TimerObject::fire()
{
    razuvez::VmObject* callback = m_tickCallback;
    if (!callback)
        return;
    EventRaising::reported(this, [callback] {
        razuvez::Atom argv[1] = {razuvez::nullObjectAtom};
        callback->call(0, argv);
    });
}

bool TimerObject::running(TimerObject* self, razuvez::MethodEnv*) { return self->m_entry != nullptr; }

void TimerObject::startEntry(TimerObject* self, double delay, razuvez::VmObject* callback, razuvez::MethodEnv*)
{
    if (self->m_entry)
        return;
    // Stored before the entry exists, since a firing with no callback does nothing.
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_tickCallback, callback);
    PlayerToplevel* toplevel = playerToplevelOf(self);
    PlayerMovie* owner = toplevel->currentMovie();
    CorePlayer* player = toplevel->playerCore()->player();
    auto* entry = new ScriptTimerEntry(*player, self, owner, self->m_ownerContext, delay);
    // Must precede the add: if the list deletes the entry there, its destructor calls forgetEntry,
    // which resets this pointer. Assigned afterwards, it would point at a deleted entry.
    self->m_entry = entry;
    // A list out of ids deletes the entry at once, which leaves the timer stopped.
    player->intervals().add(entry);
}

void TimerObject::timerDispatch(TimerObject* self, razuvez::MethodEnv*)
{
    EventRaising::dispatchTimerEvent(self, playerToplevelOf(self)->playerCore()->constantString(kTimerType), false,
                                    false);
}

void TimerObject::stop(TimerObject* self, razuvez::MethodEnv*) { self->cancelEntry(); }

} // namespace coreplayer::api
