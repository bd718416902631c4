/*
 * Keeps the listeners that script registers on an object, and tells the player which broadcasts
 * the object has to hear. Registration interns the type, picks a list by phase, priority and type
 * in the listener table, then adjusts the touch and gesture counts and the player's broadcast
 * lists; removal undoes those steps for a listener it finds. The first registration creates the
 * table, so queries read a missing one as no listeners. Render listeners taken while off a display
 * list wait in the table until their subtree is flushed. Broadcasts come back through the receiver
 * methods at the end, which pass them to EventRaising.
 */
#include "api/events/EventDispatcherObject.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "api/ApiIndices.h"
#include "api/events/DispatcherListenerTable.h"
#include "api/events/EventObject.h"
#include "api/events/EventRaising.h"
#include "api/events/ListenerEntry.h"
#include "api/events/ListenerList.h"
#include "api/events/PriorityBucket.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerBroadcasts.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/net/security/SecurityContext.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/StackTrace.h"
#include "vm/core/String.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrIncorrectType = 2005;
constexpr int32_t kErrFrameLabelTarget = 3722;

// Indices of the player's constant strings.
constexpr int32_t kActivate = 1;
// Types are matched against these strings by pointer, not by content, so a type has to be interned
// before it is compared with one of them.
constexpr int32_t kDeactivate = 20;
constexpr int32_t kEnterFrame = 22;
constexpr int32_t kExitFrame = 23;
constexpr int32_t kFrameConstructed = 27;
constexpr int32_t kFrameLabel = 28;
constexpr int32_t kUncaughtError = 34;
constexpr int32_t kRender = 95;
constexpr int32_t kResize = 100;
constexpr int32_t kAllComplete = 348;
constexpr int32_t kThrottle = 502;
// "proximityBegin" to "proximityRollOver", then "touchBegin" to "touchTap".
constexpr int32_t kTouchRanges[2][2] = {{115, 121}, {126, 133}};
// "gestureZoom" to "gestureSwipe".
constexpr int32_t kGestureRange[2] = {134, 139};

// Both hasListener and dispatchBroadcast map through here, so the type the player asks about is
// the type it then dispatches. A value that no case names falls out of the switch and is treated
// as the enter-frame type.
int32_t typeIndex(BroadcastType type)
{
    switch (type) {
    case BroadcastType::EnterFrame: return kEnterFrame;
    case BroadcastType::ExitFrame: return kExitFrame;
    case BroadcastType::FrameConstructed: return kFrameConstructed;
    case BroadcastType::Render: return kRender;
    case BroadcastType::Activate: return kActivate;
    case BroadcastType::Deactivate: return kDeactivate;
    case BroadcastType::Throttle: return kThrottle;
    case BroadcastType::AllComplete: return kAllComplete;
    case BroadcastType::Resize: return kResize;
    case BroadcastType::FrameLabel: return kFrameLabel;
    }
    return kEnterFrame;
}

// The sandbox of the code that calls now; null for code of none.
SecurityContext* callingSecurityContext(PlayerVmCore* core)
{
    // The null result carries meaning further on: hasReachableTargetListenersFor skips the access
    // test for a null caller, and the render registration accepts null as a context of its own.
    razuvez::CodeContext* code = core->findCodeContext();
    return code ? PlayerCodeContext::from(code)->securityContext() : nullptr;
}

const AccessContext* callingAccessContext(PlayerVmCore* core) { return callingSecurityContext(core); }

} // namespace

EventDispatcherObject::EventDispatcherObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : VmObject(dispatchTable, delegate)
{
    PlayerVmCore* core = playerCore();
    m_player = core->player();
    // The write barrier tells the collector about a managed pointer stored into an object it may
    // already have marked. m_player above is a plain pointer, which gcTrace does not mark.
    if (razuvez::CodeContext* context = core->findCodeContext())
        TVgc::GC::writeBarrier(gc(), this, &m_codeContext, PlayerCodeContext::from(context));
}

SecurityContext* EventDispatcherObject::securityContext() const
{
    return m_codeContext ? m_codeContext->securityContext() : nullptr;
}

// The player's lists name the dispatcher until it goes; a collector that
// goes with its player finalizes what is left after the player.
EventDispatcherObject::~EventDispatcherObject()
{
    // The table is created before any broadcast list is joined, so a dispatcher that never had a
    // listener skips the call. While the collector is being destroyed, m_player must not be
    // followed at all.
    if (m_listenerTable && !gc()->isDestroying())
        m_player->broadcasts().forget(this);
    // m_target is a reference-counted slot, set through writeBarrierRC, so its count is given back
    // here; the traced pointers below hold no count and are simply nulled.
    TVgc::GC::clearRCSlot(&m_target);
    m_listenerTable = nullptr;
    m_codeContext = nullptr;
    m_creationStack = nullptr;
    m_dispatchDepth = 0;
    m_recursionReported = false;
}

razuvez::VmObject* EventDispatcherObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The second argument asks for room beyond the native object, for what the script class and
    // its subclasses add. With a total size of 200 and a native size of 120, 80 is requested on
    // top.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        EventDispatcherObject(table, classObject->prototype());
}

EventDispatcherObject* EventDispatcherObject::fromObject(razuvez::VmObject* object)
{
    if (!object)
        return nullptr;
    auto* toplevel = PlayerToplevel::from(object->toplevel());
    // Without its API classes the toplevel has no dispatcher class to test against, so the object
    // counts as no dispatcher.
    if (!toplevel->apiClasses())
        return nullptr;
    auto* dispatcherClass =
        static_cast<razuvez::ClassClosure*>(toplevel->apiClass(classes::zephyl_events_EventDispatcher));
    // The cast is valid because of the test before it: each class whose traits descend from
    // EventDispatcher has this native part as its base.
    return object->traits()->isSubtypeOf(dispatcherClass->instanceTraits()) ? static_cast<EventDispatcherObject*>(object)
                                                                             : nullptr;
}

bool EventDispatcherObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    // Each managed pointer field of the class is marked here. A new one must be added as well, or
    // the collector could free an object that is still in use.
    gc->markReference(m_target);
    gc->markReference(m_listenerTable);
    gc->markReference(m_codeContext);
    gc->markReference(m_creationStack);
    return false;
}

void EventDispatcherObject::setTargetObject(razuvez::VmObject* target)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_target, target);
}

void EventDispatcherObject::captureCreationStack()
{
    if (core()->debugger())
        TVgc::GC::writeBarrier(gc(), this, &m_creationStack, core()->captureStackTrace());
}

PlayerVmCore* EventDispatcherObject::playerCore() const { return static_cast<PlayerVmCore*>(core()); }

CorePlayer* EventDispatcherObject::player() const { return m_player; }

razuvez::String* EventDispatcherObject::constantString(int32_t index) const
{
    return playerCore()->constantString(index);
}

bool EventDispatcherObject::targetIsA(uint32_t classId)
{
    // The test is made on the event target, not on this object. A plain dispatcher constructed
    // with a display object as its target therefore passes as a display object, and can join the
    // frame broadcasts.
    razuvez::VmObject* target = eventTarget();
    auto* classObject = static_cast<razuvez::ClassClosure*>(PlayerToplevel::from(toplevel())->apiClass(classId));
    return target->traits()->isSubtypeOf(classObject->instanceTraits());
}

// ---- The listener table -------------------------------------------------------------

ListenerList* EventDispatcherObject::findListenerList(razuvez::String* type, bool capture, int32_t priority,
                                                      bool create, bool copyForIteration)
{
    // The create flag makes a missing bucket or list but not the table, so addEventListener
    // creates the table before it calls with create set.
    if (!m_listenerTable)
        return nullptr;
    PriorityBucket* bucket = m_listenerTable->findBucket(capture, priority, create);
    if (!bucket)
        return nullptr;
    ListenerList* list = create ? bucket->findOrCreate(type) : bucket->find(type);
    if (!list)
        return nullptr;
    // Purged before the length is read, so that listeners already collected do not count towards
    // the copy below or towards what the caller sees.
    list->purge(gc()->sweepCount());
    // A list of two or more is copied so that a listener that adds or removes others does not
    // shift the entries still to be called. A list of one is handed out itself, so the caller may
    // be holding the live list even with copyForIteration set.
    return copyForIteration && list->length() >= 2 ? list->copy() : list;
}

ListenerList* EventDispatcherObject::findListener(razuvez::String* type, bool capture, razuvez::VmObject* function,
                                                  bool skipPriority, int32_t skippedPriority, int32_t& position)
{
    if (!m_listenerTable)
        return nullptr;
    for (uint32_t i = 0; i < m_listenerTable->bucketCount(capture); ++i) {
        PriorityBucket* bucket = m_listenerTable->bucketAt(capture, i);
        // Registration skips the priority it is about to use, since it checks that list itself
        // afterwards; removal passes false and searches all priorities.
        if (skipPriority && bucket->priority() == skippedPriority)
            continue;
        ListenerList* list = bucket->find(type);
        if (!list)
            continue;
        list->purge(gc()->sweepCount());
        // The position belongs to the list that is returned. When the result is null it may have
        // been left untouched or set to a negative value, so it must not be used. It also goes
        // stale with the next change to the list.
        position = list->find(function);
        if (position >= 0)
            return list;
    }
    return nullptr;
}

uint32_t EventDispatcherObject::touchListenerCount() const
{
    return m_listenerTable ? m_listenerTable->counter(DispatcherListenerTable::kTouch) : 0;
}

uint32_t EventDispatcherObject::gestureListenerCount() const
{
    return m_listenerTable ? m_listenerTable->counter(DispatcherListenerTable::kGesture) : 0;
}

// Another sandbox learns of a LoaderInfo's target-phase listeners only
// those its code may reach: they tell what the loading code listens for.
bool EventDispatcherObject::hasListenersFor(razuvez::String* type, bool checkAccess)
{
    // Capture listeners are reported before the access check, whoever registered them; the check
    // narrows the target phase alone.
    if (hasPhaseListenersFor(type, true))
        return true;
    if (!checkAccess || !targetIsA(classes::zephyl_display_LoaderInfo))
        return hasPhaseListenersFor(type, false);
    return hasReachableTargetListenersFor(type, callingSecurityContext(playerCore()));
}

bool EventDispatcherObject::hasReachableTargetListenersFor(razuvez::String* type, SecurityContext* caller)
{
    if (!m_listenerTable)
        return false;
    for (uint32_t i = 0; i < m_listenerTable->bucketCount(false); ++i) {
        ListenerList* list = m_listenerTable->bucketAt(false, i)->find(type);
        if (!list)
            continue;
        list->purge(gc()->sweepCount());
        for (uint32_t at = 0; at < list->length(); ++at) {
            PlayerCodeContext* code = list->at(at)->codeContext();
            SecurityContext* owner = code ? code->securityContext() : nullptr;
            // One reachable listener is enough. Listeners whose code has no sandbox count for
            // everyone, and the comparison of equal sandboxes spares the call to canAccess.
            if (!caller || !owner || caller == owner || caller->canAccess(owner, false))
                return true;
        }
    }
    return false;
}

bool EventDispatcherObject::hasPhaseListenersFor(razuvez::String* type, bool capture)
{
    if (!m_listenerTable)
        return false;
    for (uint32_t i = 0; i < m_listenerTable->bucketCount(capture); ++i) {
        ListenerList* list = m_listenerTable->bucketAt(capture, i)->find(type);
        if (!list)
            continue;
        // A list stays in its bucket after its last listener has gone, so finding a list proves
        // nothing; its length after the purge decides.
        list->purge(gc()->sweepCount());
        if (list->length() > 0)
            return true;
    }
    return false;
}

// ---- Registration -------------------------------------------------------------------

void EventDispatcherObject::addEventListener(EventDispatcherObject* self, razuvez::String* type,
                                             razuvez::VmObject* listener, bool useCapture, int32_t priority,
                                             bool useWeakReference, razuvez::MethodEnv* env)
{
    razuvez::Toplevel* toplevel = env->toplevel();
    PlayerVmCore* core = self->playerCore();
    requireArgument(type, "type", env);
    requireArgument(listener, "listener", env);
    // From here on the interned key serves for lookups and for the pointer comparisons with the
    // constant strings.
    razuvez::String* key = core->internStringObject(type);
    auto* functionClass = static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::Toplevel::kFunctionClassId));
    if (!listener->traits()->isSubtypeOf(functionClass->instanceTraits()))
        toplevel->throwArgumentErrorArgs(kErrIncorrectType, core->internInt(1),
                                         core->newStringLatin1CString("Function"));
    // Refused before anything is entered, so that the refused listener
    // leaves no registration behind.
    if (key == self->constantString(kFrameLabel))
        self->checkFrameLabelTarget(env);
    // Example: a listener held at priority 0 and added again at 5 is found in the bucket of 0, and
    // the call returns with the priority still 0. Added again at 0, that bucket is skipped here
    // and the duplicate is left to the contains test below.
    int32_t position = -1;
    // A listener keeps the priority of its first registration in the phase.
    if (self->findListener(key, useCapture, listener, true, priority, position))
        return;
    // Must come before findListenerList, which gives null without a table, and before the counter
    // updates, which use the table without testing it.
    if (!self->m_listenerTable)
        TVgc::GC::writeBarrier(self->gc(), self, &self->m_listenerTable, DispatcherListenerTable::create(self->gc()));
    ListenerList* list = self->findListenerList(key, useCapture, priority, true, false);
    PlayerCodeContext* context = PlayerCodeContext::from(core->findCodeContext());
    // The entry records the registering code as well as the function.
    // hasReachableTargetListenersFor later reads the sandbox from that code, and
    // removeListenersOfMovie matches the movie.
    ListenerEntry* entry =
        ListenerEntry::create(self->gc(), listener, useWeakReference, context, context ? context->movie() : nullptr);
    if (list->contains(entry))
        return;
    list->append(entry);
    // Counted with the registration, so that a refused duplicate leaves no
    // count that no removal takes back.
    if (key == self->constantString(kUncaughtError))
        core->addUncaughtErrorListener();
    self->updateCounters(key, Registration::kAdd);
    self->updateBroadcastRegistration(key, Registration::kAdd);
    // The hook gets the string as script passed it, not the interned key, so an override that
    // compares by pointer has to intern it first. It runs last, when the listener is already in
    // the list and counted.
    self->listenerAdded(type);
}

void EventDispatcherObject::removeEventListener(EventDispatcherObject* self, razuvez::String* type,
                                                razuvez::VmObject* listener, bool useCapture, razuvez::MethodEnv* env)
{
    PlayerVmCore* core = self->playerCore();
    requireArgument(type, "type", env);
    requireArgument(listener, "listener", env);
    razuvez::String* key = core->internStringObject(type);
    int32_t position = -1;
    // Script names no priority when it removes, so every bucket of the phase is searched. One hit
    // is enough, because registration refuses the same listener at a second priority in the same
    // phase.
    ListenerList* list = self->findListener(key, useCapture, listener, false, 0, position);
    // Removing a listener that was not registered ends here, before any count is lowered, which
    // keeps additions and removals in balance.
    if (!list)
        return;
    if (key == self->constantString(kUncaughtError))
        core->removeUncaughtErrorListener();
    list->removeAt(uint32_t(position));
    self->updateCounters(key, Registration::kRemove);
    self->updateBroadcastRegistration(key, Registration::kRemove);
    self->listenerRemoved(type);
}

bool EventDispatcherObject::hasEventListener(EventDispatcherObject* self, razuvez::String* type,
                                             razuvez::MethodEnv* env)
{
    requireArgument(type, "type", env);
    return self->hasListenersFor(self->core()->internStringObject(type), true);
}

bool EventDispatcherObject::willTrigger(EventDispatcherObject* self, razuvez::String* type, razuvez::MethodEnv* env)
{
    requireArgument(type, "type", env);
    // The flow is scratch space for this one question: hasListenersOnFlow fills it for a display
    // object, and it is dropped on return.
    EventFlow flow(self->gc(), kEventFlowRoom);
    return self->hasListenersOnFlow(self->core()->internStringObject(type), true, flow);
}

void EventDispatcherObject::checkFrameLabelTarget(razuvez::MethodEnv* env)
{
    if (!targetIsA(classes::zephyl_display_FrameLabel))
        env->toplevel()->throwTypeError(kErrFrameLabelTarget);
}

void EventDispatcherObject::updateCounters(razuvez::String* type, Registration change)
{
    // Both ends of a range belong to it: {134, 139} covers six types. The scan compares pointers,
    // so the type must be the interned key.
    auto inRange = [&](const int32_t (&range)[2]) {
        for (int32_t i = range[0]; i <= range[1]; ++i) {
            if (type == constantString(i))
                return true;
        }
        return false;
    };
    const bool touch = inRange(kTouchRanges[0]) || inRange(kTouchRanges[1]);
    const bool gesture = !touch && inRange(kGestureRange);
    if (!touch && !gesture)
        return;
    // The display list routes touches and gestures only while its objects listen.
    if (DisplayList* list = broadcastDisplayList()) {
        const int32_t step = change == Registration::kAdd ? 1 : -1;
        // Two tallies are kept: the display list's total over its objects, and this dispatcher's
        // own count, which touchListenerCount and gestureListenerCount read. Adding a touch
        // listener sends (1, 0) to the list, removing it sends (-1, 0).
        list->addListenerCounts(touch ? step : 0, gesture ? step : 0);
    }
    uint32_t& count =
        m_listenerTable->counter(touch ? DispatcherListenerTable::kTouch : DispatcherListenerTable::kGesture);
    // The count is unsigned, so a removal at 0 leaves it there instead of wrapping to a huge
    // value.
    if (change == Registration::kAdd)
        ++count;
    else if (count > 0)
        --count;
}

void EventDispatcherObject::countBroadcast(int32_t counter, BroadcastType list, Registration change)
{
    uint32_t& count = m_listenerTable->counter(DispatcherListenerTable::Counter(counter));
    PlayerBroadcasts& broadcasts = player()->broadcasts();
    if (change == Registration::kAdd) {
        // Joins the list at the step from 0 to 1. With two enter-frame listeners the dispatcher is
        // added once, stays on the list when the first is removed (2 to 1), and leaves it with the
        // second (1 to 0). Both phases share the one count.
        if (count++ == 0) {
            if (list == BroadcastType::AllComplete)
                broadcasts.addAllCompleteListener(this);
            else
                broadcasts.registry(list).add(this);
        }
        return;
    }
    if (count > 0 && --count == 0)
        broadcasts.registry(list).remove(this);
}

// The frame broadcasts reach display objects of a display list (the
// object's, else the player's main one); activation and throttle any
// dispatcher. The player holds one set of lists for every display list.
void EventDispatcherObject::updateBroadcastRegistration(razuvez::String* type, Registration change)
{
    // Asked of the event target, while the object that joins the lists below is this dispatcher.
    const bool isDisplay = targetIsA(classes::zephyl_display_DisplayObject);
    DisplayList* list = broadcastDisplayList();
    // An object on no display list can still join the frame broadcasts as long as the player has a
    // main list. Render differs: it waits in the table until the object has a list of its own.
    const bool haveList = list || player()->mainDisplayList();
    using Counter = DispatcherListenerTable;
    if (type == constantString(kEnterFrame)) {
        if (isDisplay && haveList)
            countBroadcast(Counter::kEnterFrame, BroadcastType::EnterFrame, change);
    } else if (type == constantString(kFrameConstructed)) {
        if (isDisplay && haveList)
            countBroadcast(Counter::kFrameConstructed, BroadcastType::FrameConstructed, change);
    } else if (type == constantString(kExitFrame)) {
        if (isDisplay && haveList)
            countBroadcast(Counter::kExitFrame, BroadcastType::ExitFrame, change);
    } else if (type == constantString(kActivate)) {
        countBroadcast(Counter::kActivate, BroadcastType::Activate, change);
    } else if (type == constantString(kDeactivate)) {
        countBroadcast(Counter::kDeactivate, BroadcastType::Deactivate, change);
    } else if (type == constantString(kRender)) {
        // Render has no counter. Its registrations are told apart by the sandbox of the code that
        // is calling now.
        if (isDisplay)
            updateRenderRegistration(change, callingSecurityContext(playerCore()));
    } else if (type == constantString(kThrottle)) {
        countBroadcast(Counter::kThrottle, BroadcastType::Throttle, change);
    } else if (type == constantString(kAllComplete)) {
        // Never left here: the player's list ends with the load. Joined once,
        // so that a second listener does not hear the event twice.
        BroadcastRegistry& list = player()->broadcasts().registry(BroadcastType::AllComplete);
        if (change == Registration::kAdd && !list.contains(this))
            player()->broadcasts().addAllCompleteListener(this);
    } else if (type == constantString(kFrameLabel)) {
        // The player reads the label's frame and clip from the label itself.
        if (frameLabel())
            countBroadcast(Counter::kFrameLabel, BroadcastType::FrameLabel, change);
    }
}

void EventDispatcherObject::updateRenderRegistration(Registration change, SecurityContext* sandbox)
{
    const AccessContext* context = sandbox;
    // The table is handed the sandbox before its address is passed on, because the pending vector
    // stores plain pointers, which own nothing.
    if (change == Registration::kAdd)
        m_listenerTable->holdRenderContext(sandbox);
    if (broadcastDisplayList()) {
        if (change == Registration::kAdd)
            player()->broadcasts().addRenderListener(this, context);
        else
            player()->broadcasts().removeRenderListener(this, context);
        return;
    }
    std::vector<const AccessContext*>& pending = m_listenerTable->pendingRenderContexts();
    // A sandbox is listed at most once: a second render listener from the same sandbox finds the
    // first entry and adds nothing. Null, for code of no sandbox, is an entry like the others.
    const auto found = std::find(pending.begin(), pending.end(), context);
    if (change == Registration::kAdd && found == pending.end())
        pending.push_back(context);
    else if (change == Registration::kRemove && found != pending.end())
        pending.erase(found);
}

void EventDispatcherObject::leaveBroadcastLists()
{
    using Counter = DispatcherListenerTable;
    // The broadcasts that are counted per dispatcher. Render is missing because it has no counter
    // and is handled after the loop. A new counted broadcast needs a row here as well as a branch
    // in updateBroadcastRegistration.
    const std::pair<Counter::Counter, BroadcastType> lists[] = {
        {Counter::kEnterFrame, BroadcastType::EnterFrame},
        {Counter::kFrameConstructed, BroadcastType::FrameConstructed},
        {Counter::kExitFrame, BroadcastType::ExitFrame},
        {Counter::kActivate, BroadcastType::Activate},
        {Counter::kDeactivate, BroadcastType::Deactivate},
        {Counter::kThrottle, BroadcastType::Throttle},
        {Counter::kFrameLabel, BroadcastType::FrameLabel},
    };
    PlayerBroadcasts& broadcasts = m_player->broadcasts();
    for (const auto& [counter, type] : lists) {
        // A counter above 0 means the dispatcher joined that list, once however high the count, so
        // a single remove matches it.
        if (m_listenerTable->counter(counter) != 0)
            broadcasts.registry(type).remove(this);
        m_listenerTable->counter(counter) = 0;
    }
    if (broadcastDisplayList())
        broadcasts.removeRenderListener(this, callingAccessContext(playerCore()));
    m_listenerTable->pendingRenderContexts().clear();
}

void EventDispatcherObject::removeAllListeners()
{
    // The lists are left first, since the counters that say which ones were joined live in the
    // table dropped next. The target and the code context stay as they were.
    if (m_listenerTable)
        leaveBroadcastLists();
    m_listenerTable = nullptr;
    m_creationStack = nullptr;
}

PlayerMovie* EventDispatcherObject::owningMovie() const
{
    for (SObject* node = coreNode(); node; node = node->parent()) {
        // A node without a timeline, or with one that has no movie, is passed over, so the walk
        // goes on to the nearest ancestor that has both. The search starts at the object's own
        // node.
        if (ScriptThread* timeline = node->thread(); timeline && timeline->movie())
            return &timeline->movie()->scriptSide();
    }
    return nullptr;
}

// Code outside a movie registers for no movie: a null movie names none.
void EventDispatcherObject::removeListenersOfMovie(PlayerMovie* movie)
{
    if (!m_listenerTable || !movie)
        return;
    for (bool capture : {true, false}) {
        for (uint32_t i = 0; i < m_listenerTable->bucketCount(capture); ++i) {
            PriorityBucket* bucket = m_listenerTable->bucketAt(capture, i);
            for (uint32_t j = 0; j < bucket->listCount(); ++j) {
                ListenerList* list = bucket->listAt(j);
                list->purge(gc()->sweepCount());
                // Runs from the end, so that a removal moves only entries already looked at. For a
                // length of 3 it visits 2, 1, 0; for an empty list the test fails at once, before
                // k is used.
                for (uint32_t k = list->length(); k-- > 0;) {
                    if (list->at(k)->movie() == movie)
                        list->removeAt(k);
                }
            }
        }
    }
}

void EventDispatcherObject::registerPendingRenderContexts(SObject* node)
{
    EventDispatcherObject* self = fromObject(static_cast<razuvez::VmObject*>(node->getScriptObject()));
    // A dispatcher that is still on no display list keeps its pending contexts for a later flush.
    // A node without a script object gives null from fromObject and ends here too.
    if (!self || !self->m_listenerTable || !self->broadcastDisplayList())
        return;
    for (const AccessContext* context : self->m_listenerTable->pendingRenderContexts())
        self->player()->broadcasts().addRenderListener(self, context);
    // Emptied once handed over, so that flushing the same subtree again registers nothing twice.
    self->m_listenerTable->pendingRenderContexts().clear();
}

// Children before their parent, walked with a list of the nodes whose
// children are being walked, not the machine stack: a subtree may be as
// deep as its content makes it.
void EventDispatcherObject::flushPendingRenderRegistrations(SObject* node)
{
    // The path holds the chain of open nodes, and next is the node to enter, or null when a level
    // is finished. For a node with children A and B, where A has a child A1, the order is A1, A, B
    // and then the node itself.
    EventFlow path(TVgc::GC::collectorOf(node), kEventFlowRoom);
    SObject* next = node->firstChild();
    for (;;) {
        if (next) {
            // A node without a script object is skipped together with everything below it: the
            // walk moves on to its sibling without going down.
            if (next->getScriptObject()) {
                path.add(next);
                next = next->firstChild();
            } else {
                next = next->nextSibling();
            }
            continue;
        }
        if (path.isEmpty())
            break;
        SObject* done = path.last();
        path.removeLast();
        // The path holds its nodes weakly, so an entry may have been cleared. Its sibling can then
        // no longer be reached, and as next is still null, the loop goes on with the parent.
        if (!done)
            continue;
        registerPendingRenderContexts(done);
        next = done->nextSibling();
    }
    // The starting node is never put on the path, so the walk stays inside its subtree and does
    // not reach its siblings; its own contexts are registered here, last.
    registerPendingRenderContexts(node);
}

// ---- ScriptEventReceiver ---------------------------------------------------------------

bool EventDispatcherObject::hasListener(BroadcastType type) const
{
    // The cast is needed because the lookup purges dead listeners as it goes, which changes the
    // lists. Access is not checked, since it is the player that asks and not script.
    auto* self = const_cast<EventDispatcherObject*>(this);
    return self->hasListenersFor(constantString(typeIndex(type)), false);
}

void EventDispatcherObject::dispatchBroadcast(const BroadcastEvent& broadcast)
{
    // The event names the object that the target dispatcher stands for, which may be other than
    // the dispatcher itself. The cast requires the broadcast's target to be an
    // EventDispatcherObject; a broadcast without a target passes null on.
    razuvez::VmObject* target =
        broadcast.target ? static_cast<EventDispatcherObject*>(broadcast.target)->eventTarget() : nullptr;
    razuvez::String* type = constantString(typeIndex(broadcast.type));
    // Throttle is the one broadcast that carries data, a state and a frame rate, so it takes its
    // own path. A missing state is passed on as null instead of being interned.
    if (broadcast.type == BroadcastType::Throttle) {
        razuvez::String* state = broadcast.throttleState ? core()->internCString(broadcast.throttleState) : nullptr;
        EventRaising::dispatchThrottleEvent(this, type, state, target, broadcast.targetFrameRate);
        return;
    }
    EventRaising::dispatchTargetOnlyEvent(this, type, target);
}

bool EventDispatcherObject::onStage() const { return const_cast<EventDispatcherObject*>(this)->isOnStage(); }

} // namespace coreplayer::api
