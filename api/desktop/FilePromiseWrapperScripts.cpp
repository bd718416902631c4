// The script half of FilePromiseWrapper, the adapter through which a drag
// that carries file promises would read them: it forwards to its promise,
// opens the promise's data source and, for an asynchronous promise,
// follows the source's events and tells its natives, which on this
// platform have nobody to tell.

#include <cstdint>

#include "api/ApiIndices.h"
#include "api/display/FixedAnswer.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

// The wrapper's own slots, in declaration order.
enum Slot : uint32_t { kFilePromise, kDataSource, kSlots };

// The wrapper's slots are the last kSlots of the instance's slots, counted back from the end so
// that inherited ones before them don't matter. With a slotCount of 5, kFilePromise is 5 - 2 + 0 =
// 3 and kDataSource is 4. The enum must keep the declaration order with kSlots last, and the class
// needs at least those two slots.
uint32_t slotIndex(razuvez::CompiledFrame& frame, Slot slot)
{
    auto* wrapperClass = static_cast<razuvez::ClassClosure*>(
        PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_desktop_FilePromiseWrapper));
    return wrapperClass->instanceTraits()->getBindings()->slotCount() - kSlots + slot;
}

// The wrapped promise; TypeError 1009 for none.
Atom promiseOf(razuvez::CompiledFrame& frame, VmObject* self)
{
    const Atom promise = self->readSlot(slotIndex(frame, kFilePromise));
    // The constructor accepts a null promise, so the test falls here, on first use.
    if (razuvez::isNullOrUndefined(promise))
        frame.throwError(razuvez::Toplevel::kTypeErrorClass, razuvez::kErrNullObjectReference);
    return promise;
}

// Calls a method of the promise without arguments. A missing promise raises its error before the
// call is made.
Atom callPromise(razuvez::CompiledFrame& frame, VmObject* self, const char* name)
{
    return frame.callProperty(frame.publicName(name), promiseOf(frame, self));
}

// A closure of the wrapper's method with self as its receiver, so that a dispatcher can call it
// later without knowing the wrapper.
Atom bound(razuvez::CompiledFrame& frame, VmObject* self, uint32_t method)
{
    return boundMethod(frame.toplevel(), classes::zephyl_desktop_FilePromiseWrapper, method, self->toAtom())->toAtom();
}

// The events of a data source the wrapper follows, with the method that hears each.
struct Following {
    // Event name, interned as a script string when the listener is registered or removed.
    const char* type;
    // Index of the wrapper's script method, not of the native that the method goes on to call.
    uint32_t method;
};

// Nine event types share five handlers, so a handler may read only properties that all of its
// types carry: bytesLoaded and bytesTotal for both progress and socketData, for instance. Adding
// and removing walk this same table, which keeps the two sets alike.
constexpr Following kFollowed[] = {
    {"open", methods::zephyl_desktop_FilePromiseWrapper_private_onDataSourceEvent},
    {"close", methods::zephyl_desktop_FilePromiseWrapper_private_onDataSourceEvent},
    {"complete", methods::zephyl_desktop_FilePromiseWrapper_private_onDataSourceEvent},
    {"progress", methods::zephyl_desktop_FilePromiseWrapper_private_onDataSourceProgress},
    {"socketData", methods::zephyl_desktop_FilePromiseWrapper_private_onDataSourceProgress},
    {"ioError", methods::zephyl_desktop_FilePromiseWrapper_private_onDataSourceIOError},
    {"securityError", methods::zephyl_desktop_FilePromiseWrapper_private_onDataSourceSecurityError},
    {"httpStatus", methods::zephyl_desktop_FilePromiseWrapper_private_onHTTPStatus},
    {"httpResponseStatus", methods::zephyl_desktop_FilePromiseWrapper_private_onHTTPStatus},
};

// The registration is the name of the dispatcher's method to call, addEventListener or
// removeEventListener; both take the same type and listener here. Closures are asked for anew on
// each pass, so a removal depends on boundMethod giving a listener the dispatcher takes for the
// one it was given earlier.
void follow(razuvez::CompiledFrame& frame, VmObject* self, Atom dispatcher, const char* registration)
{
    for (const Following& entry : kFollowed)
        frame.callProperty(frame.publicName(registration), dispatcher, frame.core()->internCString(entry.type)->toAtom(),
                           bound(frame, self, entry.method));
}

// The wrapper's native of the method index, which tells the platform.
template <typename... Args>
Atom callNative(razuvez::CompiledFrame& frame, VmObject* self, uint32_t method, Args... arguments)
{
    // The native is reached as a script call through its closure, with the arguments handed over
    // as Atoms in the order of its binding below.
    return frame.call(bound(frame, self, method), self->toAtom(), arguments...);
}

// Read from the promise on each call and never kept. A promise has to give the same answer in open
// and in close, or listeners added by the one would not be taken off by the other.
bool isAsync(razuvez::CompiledFrame& frame, VmObject* self)
{
    return frame.toBoolean(frame.getProperty(frame.publicName("isAsync"), promiseOf(frame, self)));
}

Atom wrapperInstanceInit(VmObject* self, VmObject* promise, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    // A null promise is stored as null and raises nothing yet.
    self->writeSlot(slotIndex(frame, kFilePromise), promise ? promise->toAtom() : razuvez::nullObjectAtom);
    // Hands the native five closures, in the order its binding takes them, after the promise is
    // stored, so that each could already find it in its slot.
    callNative(frame, self, methods::zephyl_desktop_FilePromiseWrapper_private_nativeInitMethodClosures,
                       bound(frame, self, methods::zephyl_desktop_FilePromiseWrapper_open),
                       bound(frame, self, methods::zephyl_desktop_FilePromiseWrapper_close),
                       bound(frame, self, methods::zephyl_desktop_FilePromiseWrapper_reportError),
                       bound(frame, self, methods::zephyl_desktop_FilePromiseWrapper_relativePath),
                       bound(frame, self, methods::zephyl_desktop_FilePromiseWrapper_isAsync));
    return razuvez::undefinedAtom;
}

// Turns an Atom that holds no object into nullptr, the form in which these methods return a
// missing object.
VmObject* objectOf(Atom value) { return razuvez::isObjectAtom(value) ? razuvez::atomObject(value) : nullptr; }

// Reads the slot directly instead of through promiseOf, so a wrapper without a promise answers
// null here rather than raising 1009.
VmObject* filePromise(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return objectOf(self->readSlot(slotIndex(frame, kFilePromise)));
}

bool wrapperIsAsync(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return isAsync(frame, self);
}

// The promise's relativePath is read as a property, not called, and then coerced to a string.
String* relativePath(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return frame.coerceToString(frame.getProperty(frame.publicName("relativePath"), promiseOf(frame, self)));
}

// A null event is passed on as null; only a missing promise is refused. What the promise's
// reportError returns is dropped.
Atom reportError(VmObject* self, VmObject* event, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.callProperty(frame.publicName("reportError"), promiseOf(frame, self),
                       event ? event->toAtom() : razuvez::nullObjectAtom);
    return razuvez::undefinedAtom;
}

// Listeners are added only after the promise has opened, so events sent during its own open are
// not heard. A synchronous promise's source is returned without listeners.
VmObject* open(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom source = callPromise(frame, self, "open");
    // Stored for close, which takes the listeners off the source found here. A second open
    // replaces it, and close then unfollows just the newer source.
    self->writeSlot(slotIndex(frame, kDataSource), source);
    if (isAsync(frame, self))
        follow(frame, self, source, "addEventListener");
    return objectOf(source);
}

Atom close(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Unfollowing comes before the promise's close, so events which that call sends no longer
    // reach the wrapper. The slot keeps its source afterwards. An asynchronous promise must have
    // been opened first, since the dispatcher comes from that slot.
    if (isAsync(frame, self))
        follow(frame, self, self->readSlot(slotIndex(frame, kDataSource)), "removeEventListener");
    callPromise(frame, self, "close");
    return razuvez::undefinedAtom;
}

// Follows a dispatcher of the caller's choice, without asking isAsync and without touching the
// data source slot; close will therefore not unfollow it, and unregisterEventHandlers has to.
Atom registerEventHandlers(VmObject* self, VmObject* dispatcher, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    follow(frame, self, dispatcher ? dispatcher->toAtom() : razuvez::nullObjectAtom, "addEventListener");
    return razuvez::undefinedAtom;
}

Atom unregisterEventHandlers(VmObject* self, VmObject* dispatcher, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    follow(frame, self, dispatcher ? dispatcher->toAtom() : razuvez::nullObjectAtom, "removeEventListener");
    return razuvez::undefinedAtom;
}

// Looks the property up by name, so an event of whatever class will do if it has that property.
// The event itself must not be null.
Atom eventProperty(razuvez::CompiledFrame& frame, VmObject* event, const char* name)
{
    return frame.getProperty(frame.publicName(name), event->toAtom());
}

// Passes the type along, since open, close and complete all arrive here and the native could not
// tell them apart otherwise.
Atom onDataSourceEvent(VmObject* self, VmObject* event, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return callNative(frame, self, methods::zephyl_desktop_FilePromiseWrapper_private_nativeOnDataSourceEvent,
                      eventProperty(frame, event, "type"));
}

// Both counts become int32, the type the native is bound with, so the largest that can be reported
// is 2147483647.
Atom onDataSourceProgress(VmObject* self, VmObject* event, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const int32_t loaded = frame.toInt32(eventProperty(frame, event, "bytesLoaded"));
    const int32_t total = frame.toInt32(eventProperty(frame, event, "bytesTotal"));
    return callNative(frame, self, methods::zephyl_desktop_FilePromiseWrapper_private_nativeOnDataSourceProgress,
                      frame.toAtom(loaded), frame.toAtom(total));
}

// Forwards the message and its number, matching the native's String and int32 parameters.
Atom onDataSourceIOError(VmObject* self, VmObject* event, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return callNative(frame, self, methods::zephyl_desktop_FilePromiseWrapper_private_nativeOnDataSourceIOError,
                      eventProperty(frame, event, "text"), eventProperty(frame, event, "errorID"));
}

Atom onDataSourceSecurityError(VmObject* self, VmObject* event, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return callNative(frame, self, methods::zephyl_desktop_FilePromiseWrapper_private_nativeOnDataSourceSecurityError,
                      eventProperty(frame, event, "text"), eventProperty(frame, event, "errorID"));
}

// Serves both status events and forwards the status alone; whatever else the event carries is left
// behind.
Atom onHTTPStatus(VmObject* self, VmObject* event, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return callNative(frame, self, methods::zephyl_desktop_FilePromiseWrapper_private_nativeOnHTTPStatus,
                      eventProperty(frame, event, "status"));
}

// The first list binds the natives, each to a noEffect whose parameter types must match what
// callNative passes for it. The second binds the script methods to the functions above; each
// handler named in kFollowed needs its entry here.
const ApiBindings kFilePromiseWrapperBindings{
    {
        native<&noEffect<VmObject*, VmObject*, VmObject*, VmObject*, VmObject*>>(
            methods::zephyl_desktop_FilePromiseWrapper_private_nativeInitMethodClosures),
        native<&noEffect<String*>>(methods::zephyl_desktop_FilePromiseWrapper_private_nativeOnDataSourceEvent),
        native<&noEffect<int32_t, int32_t>>(methods::zephyl_desktop_FilePromiseWrapper_private_nativeOnDataSourceProgress),
        native<&noEffect<String*, int32_t>>(methods::zephyl_desktop_FilePromiseWrapper_private_nativeOnDataSourceIOError),
        native<&noEffect<String*, int32_t>>(
            methods::zephyl_desktop_FilePromiseWrapper_private_nativeOnDataSourceSecurityError),
        native<&noEffect<int32_t>>(methods::zephyl_desktop_FilePromiseWrapper_private_nativeOnHTTPStatus),
    },
    {
        compiled<&emptyClassInit>(methods::zephyl_desktop_FilePromiseWrapper_cinit),
        compiled<&wrapperInstanceInit>(methods::zephyl_desktop_FilePromiseWrapper_iinit),
        compiled<&filePromise>(methods::zephyl_desktop_FilePromiseWrapper_filePromise_get),
        compiled<&wrapperIsAsync>(methods::zephyl_desktop_FilePromiseWrapper_isAsync),
        compiled<&relativePath>(methods::zephyl_desktop_FilePromiseWrapper_relativePath),
        compiled<&reportError>(methods::zephyl_desktop_FilePromiseWrapper_reportError),
        compiled<&open>(methods::zephyl_desktop_FilePromiseWrapper_open),
        compiled<&close>(methods::zephyl_desktop_FilePromiseWrapper_close),
        compiled<&registerEventHandlers>(methods::zephyl_desktop_FilePromiseWrapper_private_registerEventHandlers),
        compiled<&unregisterEventHandlers>(methods::zephyl_desktop_FilePromiseWrapper_private_unregisterEventHandlers),
        compiled<&onDataSourceEvent>(methods::zephyl_desktop_FilePromiseWrapper_private_onDataSourceEvent),
        compiled<&onDataSourceProgress>(methods::zephyl_desktop_FilePromiseWrapper_private_onDataSourceProgress),
        compiled<&onDataSourceIOError>(methods::zephyl_desktop_FilePromiseWrapper_private_onDataSourceIOError),
        compiled<&onDataSourceSecurityError>(
            methods::zephyl_desktop_FilePromiseWrapper_private_onDataSourceSecurityError),
        compiled<&onHTTPStatus>(methods::zephyl_desktop_FilePromiseWrapper_private_onHTTPStatus),
    }};

} // namespace

} // namespace coreplayer::api
