#include "api/events/UncaughtErrorRouting.h"

#include <csetjmp>

#include "api/ApiIndices.h"
#include "api/events/EventDispatcherObject.h"
#include "api/events/EventObject.h"
#include "api/events/UncaughtErrorRoute.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/core/vm/UncaughtErrorDispatch.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/TryFrame.h"

namespace coreplayer::api {

namespace {

UncaughtErrorRoute* routeInForce = nullptr;

PlayerMovie* movieOf(razuvez::CodeContext* context)
{
    return context ? PlayerCodeContext::from(context)->movie() : nullptr;
}

// Null when the event class's constructor failed.
EventObject* newUncaughtErrorEvent(PlayerVmCore* core, razuvez::Toplevel* toplevel, razuvez::Atom errorValue)
{
    razuvez::VmObject* eventClass = PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_events_UncaughtErrorEvent);
    razuvez::Atom argv[5] = {eventClass->toAtom(), core->internCString("uncaughtError")->toAtom(), razuvez::trueAtom,
                             razuvez::trueAtom, errorValue};
    EventObject* volatile made = nullptr;
    razuvez::TryFrame frame;
    frame.enter(core);
    if (setjmp(frame.jmpbuf()) == 0) {
        made = static_cast<EventObject*>(razuvez::atomObject(eventClass->construct(4, argv)));
        frame.leave();
        return made;
    }
    frame.resumeInCatch();
    frame.leave();
    return nullptr;
}

// The owner's uncaughtErrorEvents hears the event with the owner as its
// current target; false once a listener stopped it at once.
bool invokeAt(UncaughtErrorRoute* route, EventObject* event, razuvez::VmObject* owner)
{
    if (!owner)
        return true;
    event->setCurrentTarget(owner);
    if (EventDispatcherObject* dispatcher = route->uncaughtErrorEvents(owner))
        dispatcher->invokeUncaughtErrorListeners(event);
    return !event->stoppedImmediately();
}

// Capture from the outermost pair in, the root's LoaderInfo at the target,
// bubbling back out; each pair's LoaderInfo before its Loader.
void route(UncaughtErrorRoute* route, EventObject* event, razuvez::VmObject* rootInfo,
           TVgc::GCList<razuvez::VmObject>& pairs)
{
    const uint32_t count = pairs.length() / 2;
    event->setTarget(rootInfo);
    event->setPhase(EventObject::kCapturing);
    for (uint32_t pair = count; pair-- > 0;) {
        if (!invokeAt(route, event, pairs.get(2 * pair)) || !invokeAt(route, event, pairs.get(2 * pair + 1)))
            return;
        if (event->stopped())
            return;
    }
    event->setPhase(EventObject::kAtTarget);
    if (!invokeAt(route, event, rootInfo) || event->stopped())
        return;
    event->setPhase(EventObject::kBubbling);
    for (uint32_t pair = 0; pair < count && !event->stopped(); ++pair) {
        if (!invokeAt(route, event, pairs.get(2 * pair)) || !invokeAt(route, event, pairs.get(2 * pair + 1)))
            return;
    }
}

class RoutedUncaughtErrors : public UncaughtErrorDispatch {
public:
    RoutedUncaughtErrors() { registerUncaughtErrorDispatch(this); }

    bool dispatchUncaughtError(razuvez::Atom value, razuvez::Toplevel* toplevel) override
    {
        auto* core = static_cast<PlayerVmCore*>(toplevel->core());
        return UncaughtErrorRouting::routeForMovie(core, toplevel, movieOf(core->findCodeContext()), value);
    }
};

const RoutedUncaughtErrors kRoutedUncaughtErrors;

} // namespace

void setUncaughtErrorRoute(UncaughtErrorRoute* route) { routeInForce = route; }

UncaughtErrorRoute* uncaughtErrorRoute() { return routeInForce; }

bool UncaughtErrorRouting::routeForMovie(PlayerVmCore* core, razuvez::Toplevel* toplevel, PlayerMovie* movie,
                                         razuvez::Atom errorValue)
{
    UncaughtErrorRoute* way = routeInForce;
    if (!core || !toplevel || !movie || !way || !core->hasUncaughtErrorListeners())
        return false;
    razuvez::VmObject* rootInfo = way->rootLoaderInfo(movie);
    if (!rootInfo)
        return false;
    EventObject* event = newUncaughtErrorEvent(core, toplevel, errorValue);
    if (!event)
        return false;
    TVgc::GCList<razuvez::VmObject> pairs(core->gc(), 8);
    way->appendPath(movie, pairs);
    route(way, event, rootInfo, pairs);
    return event->defaultPrevented();
}

bool UncaughtErrorRouting::dispatchUncaughtErrorEvent(EventDispatcherObject* dispatcher, razuvez::Atom errorValue)
{
    if (!dispatcher || razuvez::isNull(errorValue))
        return true;
    auto* core = static_cast<PlayerVmCore*>(dispatcher->core());
    razuvez::Toplevel* toplevel = dispatcher->toplevel();
    if (!core || !toplevel || !core->hasUncaughtErrorListeners())
        return true;
    PlayerMovie* movie = movieOf(dispatcher->codeContext());
    if (!movie)
        movie = movieOf(core->findCodeContext());
    return !routeForMovie(core, toplevel, movie, errorValue);
}

} // namespace coreplayer::api
