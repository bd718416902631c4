#pragma once

// The native part of a script EventDispatcher, the base of every script
// object that receives events: the listeners script registered, grouped by
// phase, priority and type; the dispatcher's place on the player's
// broadcast lists while it listens to a broadcast event; and the dispatch
// of an event through the capture, at-target and bubbling phases of its
// flow (EventDispatcherObjectFlow.cpp). The player reaches it as a
// ScriptEventReceiver, whose registrations it removes before it goes.

#include <cstddef>
#include <cstdint>

#include "player/core/player/ScriptEventReceiver.h"
#include "vm/core/VmObject.h"
#include "vm/gc/WeakRefList.h"

namespace razuvez {
class ClassClosure;
class StackTrace;
class String;
}

namespace coreplayer {
class AccessContext;
class CorePlayer;
class DisplayList;
class PlayerCodeContext;
class PlayerMovie;
class PlayerVmCore;
class SecurityContext;
class SObject;
class VideoFeed;
}

namespace coreplayer::api {

class OwnedEventDispatcherObject;

class DispatcherListenerTable;
class EventObject;
class ListenerList;

// The display nodes an event travels through: the target's node first,
// then its ancestors up to the root-most that takes part. Held weakly, so a
// node removed and collected during the dispatch is passed over.
using EventFlow = TVgc::WeakRefList<SObject>;
// Room a flow takes before its first node: deeper trees are rare.
constexpr uint32_t kEventFlowRoom = 32;

class EventDispatcherObject : public razuvez::VmObject, public ScriptEventReceiver {
public:
    EventDispatcherObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~EventDispatcherObject() override;

    // The instance factory of EventDispatcher and of its subclasses without
    // a native part of their own.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    // The object's dispatcher; null for an object of no dispatcher class.
    static EventDispatcherObject* fromObject(razuvez::VmObject* object);
    // The dispatcher that wraps an older-engine object; null for the others.
    virtual OwnedEventDispatcherObject* asOwnedDispatcher() { return nullptr; }
    // The pictures a stream or camera gives the videos attached to it;
    // null for every other dispatcher.
    virtual VideoFeed* videoFeed() { return nullptr; }

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // The object the constructor was given: events dispatched here name it
    // as their target. Null when none was given.
    razuvez::VmObject* targetObject() const { return m_target; }
    void setTargetObject(razuvez::VmObject* target);
    // The events' target: the given object, else this dispatcher.
    razuvez::VmObject* eventTarget() { return m_target ? m_target : this; }
    // The code that made the dispatcher; null outside a movie's code.
    PlayerCodeContext* codeContext() const { return m_codeContext; }
    // The sandbox of that code; null when it runs in none.
    SecurityContext* securityContext() const;
    // The script stack at construction, kept while a debugger is attached.
    razuvez::StackTrace* creationStack() const { return m_creationStack; }
    void captureCreationStack();

    // ---- Operations subclasses override --------------------------------------------

    // Listeners for the type in either phase (capture ones count first);
    // checking access, a LoaderInfo counts only the target-phase listeners
    // whose registering code the caller may reach.
    virtual bool hasListenersFor(razuvez::String* type, bool checkAccess);
    // Listeners of one phase only: capture, or target and bubbling.
    bool hasPhaseListenersFor(razuvez::String* type, bool capture);
    bool hasReachableTargetListenersFor(razuvez::String* type, SecurityContext* caller);
    // The listeners of the event's phase on this object, highest priority
    // first; each call in a try frame of its own, its error reported.
    virtual void invokeListeners(EventObject* event, bool currentTargetIsStage);
    // The listeners of an uncaught-error event for its phase; what they
    // raise is dropped.
    void invokeUncaughtErrorListeners(EventObject* event);
    // The phases of the event over the flow.
    virtual void dispatchThroughFlow(EventObject* event, EventFlow& flow);
    // A platform source starts with the first listener and stops with the last.
    virtual void listenerAdded(razuvez::String* type) {}
    virtual void listenerRemoved(razuvez::String* type) {}
    // The display list whose broadcasts a display object hears; null else.
    virtual DisplayList* broadcastDisplayList() const { return nullptr; }
    // The node a display object shows; null for other dispatchers.
    virtual SObject* coreNode() const { return nullptr; }
    // The runtime's own hosts of native views: a flow through one ends there.
    virtual bool isInternalView() const { return false; }

    // ---- The listener table ----------------------------------------------------------

    // The list of one phase, priority and type, purged of dead listeners;
    // with copyForIteration a list of two or more is copied. Null when absent.
    ListenerList* findListenerList(razuvez::String* type, bool capture, int32_t priority, bool create,
                                   bool copyForIteration);
    uint32_t touchListenerCount() const;
    uint32_t gestureListenerCount() const;
    // Drops every listener and leaves the player's lists (a recycled object).
    void removeAllListeners();
    // Drops the listeners a movie's code registered (the movie unloads).
    void removeListenersOfMovie(PlayerMovie* movie);
    // The render listeners of the node's subtree, registered while off every
    // display list, join the display list the subtree joined.
    static void flushPendingRenderRegistrations(SObject* node);

    // ---- The dispatch flow (EventDispatcherObjectFlow.cpp) ---------------------------

    // Events may be dispatched on the core's player now.
    static bool canDispatchEvents(PlayerVmCore* core);
    // Whether any object on the flow listens to the type; fills the flow
    // for a display object.
    bool hasListenersOnFlow(razuvez::String* type, bool checkAccess, EventFlow& flow);
    void buildEventFlow(EventFlow& flow);
    // The target is a display object on a stage.
    bool isOnStage();

    // ---- Natives of EventDispatcher --------------------------------------------------

    static void addEventListener(EventDispatcherObject* self, razuvez::String* type, razuvez::VmObject* listener,
                                 bool useCapture, int32_t priority, bool useWeakReference, razuvez::MethodEnv* env);
    static void removeEventListener(EventDispatcherObject* self, razuvez::String* type, razuvez::VmObject* listener,
                                    bool useCapture, razuvez::MethodEnv* env);
    static bool hasEventListener(EventDispatcherObject* self, razuvez::String* type, razuvez::MethodEnv* env);
    static bool willTrigger(EventDispatcherObject* self, razuvez::String* type, razuvez::MethodEnv* env);
    // False when a listener prevented the default; an event dispatched once
    // already, or one the player refuses now, is not dispatched.
    static bool dispatchEventFunction(EventDispatcherObject* self, EventObject* event, razuvez::MethodEnv* env);
    // The script half's dispatchEvent: an event that was dispatched once
    // goes out again as its clone; TypeError 1009 for none.
    static bool dispatchEvent(razuvez::VmObject* self, EventObject* event, razuvez::MethodEnv* env);

    // ---- ScriptEventReceiver ----------------------------------------------------------

    bool hasListener(BroadcastType type) const override;
    // The at-target dispatch of a plain event of the broadcast's type.
    void dispatchBroadcast(const BroadcastEvent& event) override;
    razuvez::Toplevel* toplevel() const override { return VmObject::toplevel(); }
    bool onStage() const override;
    // The movie of the timeline that shows the node, or of its nearest
    // ancestor's; null for other dispatchers.
    PlayerMovie* owningMovie() const override;

private:
    enum class Registration { kAdd, kRemove };

    PlayerVmCore* playerCore() const;
    SObject* targetNode();
    CorePlayer* player() const;
    bool targetIsA(uint32_t classId);
    razuvez::String* constantString(int32_t index) const;
    // The counters and broadcast lists one registration changes.
    void updateCounters(razuvez::String* type, Registration change);
    void updateBroadcastRegistration(razuvez::String* type, Registration change);
    // A counter's first registration joins the list, its last leaves it.
    void countBroadcast(int32_t counter, BroadcastType list, Registration change);
    void updateRenderRegistration(Registration change, SecurityContext* sandbox);
    void leaveBroadcastLists();
    // The render listeners taken while off every display list join the one
    // the dispatcher is on now.
    static void registerPendingRenderContexts(SObject* node);
    // The listener's registration in the phase, skipping one priority.
    ListenerList* findListener(razuvez::String* type, bool capture, razuvez::VmObject* function, bool skipPriority,
                               int32_t skippedPriority, int32_t& position);
    void checkFrameLabelTarget(razuvez::MethodEnv* env);
    void reportUnhandledEvent(EventObject* event);
    void writeUnhandledEventReport(EventObject* event);
    void writeUnhandledLine(EventObject* event, razuvez::String* what, const char* label, razuvez::String* detail);
    bool stageTarget(razuvez::VmObject* object);
    void runPhase(EventObject* event, EventFlow& flow, uint32_t first, uint32_t last, bool ascending);
    enum class ListenerErrors { kReport, kDiscard };
    // With a target context, only listeners whose code may reach it are called.
    void callListeners(EventObject* event, const char* spanName, ListenerErrors errors, bool filtered,
                       const AccessContext* targetContext);
    void callListener(razuvez::VmObject* listener, EventObject* event, ListenerErrors errors);

    razuvez::VmObject* m_target = nullptr;
    DispatcherListenerTable* m_listenerTable = nullptr;
    PlayerCodeContext* m_codeContext = nullptr;
    razuvez::StackTrace* m_creationStack = nullptr;
    // The player the dispatcher registered with, which outlives its script objects.
    CorePlayer* m_player = nullptr;
    uint16_t m_dispatchDepth = 0;
    bool m_recursionReported = false;
};

} // namespace coreplayer::api
