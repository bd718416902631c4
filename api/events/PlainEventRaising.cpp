// The rows of the player's event raising that follow the pattern with
// nothing of their own but their class and its arguments' order.

#include "api/ApiIndices.h"
#include "api/events/EventRaising.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

// A null text becomes the null object atom, so an absent string still fills its place in the
// argument list and toAtom is not called through a null pointer.
razuvez::Atom stringAtom(razuvez::String* text) { return text ? text->toAtom() : razuvez::nullObjectAtom; }

// Making a number atom is a member call on the core, which is reached through the dispatcher. The
// arguments of raise are evaluated before raise itself runs, so the dispatcher must already be
// valid in the methods that pass numbers.
razuvez::Atom numberAtom(EventDispatcherObject* dispatcher, double value)
{
    return dispatcher->core()->atomFromDouble(value);
}

} // namespace

// The braces hold just what follows type, bubbles and cancelable in the event's constructor. The
// result is whatever raise returns, as in the other methods here.
bool EventRaising::dispatchActivityEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                         bool cancelable, bool activating)
{
    return raise(dispatcher, classes::zephyl_events_ActivityEvent, type, bubbles, cancelable,
                 {razuvez::booleanAtom(activating)});
}

// Two flags of the same kind stand next to each other, so the compiler can't notice a swap:
// fullScreen has to stay ahead of interactive.
bool EventRaising::dispatchFullScreenEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                           bool cancelable, bool fullScreen, bool interactive)
{
    return raise(dispatcher, classes::zephyl_events_FullScreenEvent, type, bubbles, cancelable,
                 {razuvez::booleanAtom(fullScreen), razuvez::booleanAtom(interactive)});
}

// This event takes no flags from the caller and is raised with bubbles and cancelable both false.
// The list must not be null, as its atom is asked for directly and not through a helper such as
// stringAtom.
bool EventRaising::dispatchFileListEvent(EventDispatcherObject* dispatcher, razuvez::String* type,
                                         razuvez::VmObject* files)
{
    return raise(dispatcher, classes::zephyl_events_FileListEvent, type, false, false, {files->toAtom()});
}

// A null data text is allowed and goes to the event as script null.
bool EventRaising::dispatchDataEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                     bool cancelable, razuvez::String* data)
{
    return raise(dispatcher, classes::zephyl_events_DataEvent, type, bubbles, cancelable, {stringAtom(data)});
}

bool EventRaising::dispatchLocationChangeEvent(EventDispatcherObject* dispatcher, razuvez::String* type,
                                               bool bubbles, bool cancelable, razuvez::String* location)
{
    return raise(dispatcher, classes::zephyl_events_LocationChangeEvent, type, bubbles, cancelable,
                 {stringAtom(location)});
}

// changeList arrives as an atom and is passed on as it is. The SyncEvent constructor takes that
// place as an object, so the caller has to supply an object or null.
bool EventRaising::dispatchSyncEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                     bool cancelable, razuvez::Atom changeList)
{
    return raise(dispatcher, classes::zephyl_events_SyncEvent, type, bubbles, cancelable, {changeList});
}

// The order changes on the way: the caller gives info and then timestamp, while the NetDataEvent
// constructor takes the number first and info second.
bool EventRaising::dispatchNetDataEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                        bool cancelable, razuvez::Atom info, double timestamp)
{
    return raise(dispatcher, classes::zephyl_events_NetDataEvent, type, bubbles, cancelable,
                 {numberAtom(dispatcher, timestamp), info});
}

// The stream's atom lands in the event's first own slot, the one the netStream getter reads back.
bool EventRaising::dispatchNetMonitorEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                           bool cancelable, razuvez::Atom netStream)
{
    return raise(dispatcher, classes::zephyl_events_NetMonitorEvent, type, bubbles, cancelable, {netStream});
}

bool EventRaising::dispatchGameInputEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                          bool cancelable, razuvez::Atom device)
{
    return raise(dispatcher, classes::zephyl_events_GameInputEvent, type, bubbles, cancelable, {device});
}

bool EventRaising::dispatchServerSocketConnectEvent(EventDispatcherObject* dispatcher, razuvez::String* type,
                                                    bool bubbles, bool cancelable, razuvez::Atom socket)
{
    return raise(dispatcher, classes::zephyl_events_ServerSocketConnectEvent, type, bubbles, cancelable, {socket});
}

// The parameter is a reference to an array of exactly eight doubles, so an array of another length
// does not compile and the indexes 0 to 7 are in range. The values go out in index order and must
// therefore already stand in the order of the constructor's eight numbers.
bool EventRaising::dispatchGeolocationEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                            bool cancelable, const double (&values)[8])
{
    return raise(dispatcher, classes::zephyl_events_GeolocationEvent, type, bubbles, cancelable,
                 {numberAtom(dispatcher, values[0]), numberAtom(dispatcher, values[1]), numberAtom(dispatcher, values[2]),
                  numberAtom(dispatcher, values[3]), numberAtom(dispatcher, values[4]), numberAtom(dispatcher, values[5]),
                  numberAtom(dispatcher, values[6]), numberAtom(dispatcher, values[7])});
}

// Address and port of the source come first, then those of the destination, then the data. Either
// address may be null. The ports go through intAtom, which needs no core, unlike the doubles in
// numberAtom.
bool EventRaising::dispatchDatagramSocketDataEvent(EventDispatcherObject* dispatcher, razuvez::String* type,
                                                   bool bubbles, bool cancelable, razuvez::String* srcAddress,
                                                   int32_t srcPort, razuvez::String* dstAddress, int32_t dstPort,
                                                   razuvez::Atom data)
{
    return raise(dispatcher, classes::zephyl_events_DatagramSocketDataEvent, type, bubbles, cancelable,
                 {stringAtom(srcAddress), razuvez::intAtom(srcPort), stringAtom(dstAddress), razuvez::intAtom(dstPort),
                  data});
}

// The three atoms have one C++ type, so only their order tells the event which is which; a swapped
// pair would still compile.
bool EventRaising::dispatchShaderEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                       bool cancelable, razuvez::Atom bitmapData, razuvez::Atom byteArray,
                                       razuvez::Atom vector)
{
    return raise(dispatcher, classes::zephyl_events_ShaderEvent, type, bubbles, cancelable,
                 {bitmapData, byteArray, vector});
}

// As with NetDataEvent, the number moves ahead of the data: the caller's (data, position) is
// passed as (position, data).
bool EventRaising::dispatchSampleDataEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                           bool cancelable, razuvez::Atom data, double position)
{
    return raise(dispatcher, classes::zephyl_events_SampleDataEvent, type, bubbles, cancelable,
                 {numberAtom(dispatcher, position), data});
}

// The promise is the single argument after cancelable. The call is built just as in
// dispatchMediaEventWithStream, so what tells the two events apart for a listener is the type text
// and the promise the caller hands in.
bool EventRaising::dispatchMediaEventWithPaths(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                               bool cancelable, razuvez::Atom promise)
{
    return raise(dispatcher, classes::zephyl_events_MediaEvent, type, bubbles, cancelable, {promise});
}

bool EventRaising::dispatchMediaEventWithStream(EventDispatcherObject* dispatcher, razuvez::String* type,
                                                bool bubbles, bool cancelable, razuvez::Atom promise)
{
    return raise(dispatcher, classes::zephyl_events_MediaEvent, type, bubbles, cancelable, {promise});
}

} // namespace coreplayer::api
