#pragma once

// How the player's own work raises script events on a dispatcher: each
// operation gives up while the player refuses events, asks whether anybody
// on the event's flow listens before it makes the event at all, and reports
// every script error raised on the way (the event's constructor, a
// listener) instead of throwing it back into the player. The answer of a
// raise is whether a listener prevented the event's default.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>

#include "api/events/EventDispatcherObject.h"
#include "vm/core/Atom.h"

namespace coreplayer::api {

class EventObject;

// The most arguments an event class takes after type, bubbles and cancelable.
constexpr int32_t kMostEventArguments = 20;

class EventRaising {
public:
    // An Event of the type.
    static bool dispatchSimpleEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                    bool cancelable);
    // The same on the dispatcher, then on the script object of each child of
    // the node, depth first; a child without one is passed over with its subtree.
    static void dispatchSimpleEventToSubtree(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                             bool cancelable, SObject* node);
    // The frame loop's broadcasts: no walk of the flow, the dispatcher's own
    // listeners at the target; target null names the dispatcher's target.
    static void dispatchTargetOnlyEvent(EventDispatcherObject* dispatcher, razuvez::String* type,
                                        razuvez::VmObject* target);
    static void dispatchThrottleEvent(EventDispatcherObject* dispatcher, razuvez::String* type, razuvez::String* state,
                                      razuvez::VmObject* target, double targetFrameRate);
    // A TimerEvent; the display update script asked for meanwhile is forgotten after it.
    static bool dispatchTimerEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                   bool cancelable);

    // The status of an HTTP response with its raw header text, built and
    // sent by the dispatcher's script half; redirected when both URLs are
    // given and differ before their queries. Whatever the script raises is
    // dropped.
    static void dispatchHttpStatusEventThroughScript(EventDispatcherObject* dispatcher, int32_t status,
                                                     razuvez::String* requestUrl, razuvez::String* responseUrl,
                                                     razuvez::String* headers);
    // Both URLs given and different once each is cut at its first "?".
    static bool redirected(razuvez::String* requestUrl, razuvez::String* responseUrl);

    // A ProgressEvent, or an OutputProgressEvent for "outputProgress"; the
    // counts keep their magnitude as Numbers.
    static bool dispatchProgressEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                      bool cancelable, uint64_t bytesLoaded, uint64_t bytesTotal);
    // An HTTPStatusEvent, redirected as redirected() tells.
    static bool dispatchHTTPStatusEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                        bool cancelable, int32_t status, razuvez::String* requestUrl,
                                        razuvez::String* responseUrl);
    // The timestamp comes last here and first to the event.
    static bool dispatchAccelerometerEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                           bool cancelable, double x, double y, double z, double timestamp);
    // The quaternion comes first here and last to the event, the timestamp
    // last here and first to it.
    static bool dispatchDeviceRotationEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                            bool cancelable, razuvez::VmObject* quaternion, double roll, double pitch,
                                            double yaw, double timestamp);

    // ---- Rows with nothing to add to the pattern (PlainEventRaising.cpp);
    // objects of classes not built yet (sockets, streams, devices, media
    // promises) come as any object --------------------------------------------------------------------

    static bool dispatchActivityEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                      bool cancelable, bool activating);
    static bool dispatchFullScreenEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                        bool cancelable, bool fullScreen, bool interactive);
    static bool dispatchFileListEvent(EventDispatcherObject* dispatcher, razuvez::String* type,
                                      razuvez::VmObject* files);
    static bool dispatchDataEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                  bool cancelable, razuvez::String* data);
    static bool dispatchLocationChangeEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                            bool cancelable, razuvez::String* location);
    static bool dispatchSyncEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                  bool cancelable, razuvez::Atom changeList);
    // The timestamp comes last here and first to the event.
    static bool dispatchNetDataEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                     bool cancelable, razuvez::Atom info, double timestamp);
    static bool dispatchNetMonitorEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                        bool cancelable, razuvez::Atom netStream);
    static bool dispatchGameInputEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                       bool cancelable, razuvez::Atom device);
    static bool dispatchServerSocketConnectEvent(EventDispatcherObject* dispatcher, razuvez::String* type,
                                                 bool bubbles, bool cancelable, razuvez::Atom socket);
    // Eight Numbers: latitude, longitude, altitude, horizontal and vertical
    // accuracy, speed, heading, timestamp.
    static bool dispatchGeolocationEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                         bool cancelable, const double (&values)[8]);
    static bool dispatchDatagramSocketDataEvent(EventDispatcherObject* dispatcher, razuvez::String* type,
                                                bool bubbles, bool cancelable, razuvez::String* srcAddress,
                                                int32_t srcPort, razuvez::String* dstAddress, int32_t dstPort,
                                                razuvez::Atom data);
    static bool dispatchShaderEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                    bool cancelable, razuvez::Atom bitmapData, razuvez::Atom byteArray,
                                    razuvez::Atom vector);
    // The data comes first here and last to the event.
    static bool dispatchSampleDataEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                        bool cancelable, razuvez::Atom data, double position);
    // A MediaEvent about a picked or captured file, and one about media held
    // in a stream. The caller makes the MediaPromise and fills it (the
    // file's URI, media type and relative path, or the stream and media
    // type; MediaPromiseObject of api/media); the event carries it as its
    // data.
    static bool dispatchMediaEventWithPaths(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                            bool cancelable, razuvez::Atom promise);
    static bool dispatchMediaEventWithStream(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                             bool cancelable, razuvez::Atom promise);

    // The player accepts events in the reduced sense of the orientation and
    // file rows: it is neither going down nor aborting.
    static bool acceptsEventsReduced(EventDispatcherObject* dispatcher);
    // Under the reduced gate; dispatched through the flow, the event kept.
    static bool dispatchStageOrientationEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                              bool cancelable, razuvez::String* beforeOrientation,
                                              razuvez::String* afterOrientation);
    // The flow test runs in the try frame with the construction.
    static bool dispatchPermissionEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                        bool cancelable, razuvez::String* status);

    // ---- The video events: fields stored after construction, by the root
    // movie's SWF version (VideoEventRaising.cpp) ---------------------------------

    // reason from version 20 on, driver above 25, each when given.
    static bool dispatchStageVideoAvailabilityEvent(EventDispatcherObject* dispatcher, razuvez::String* type,
                                                    bool bubbles, bool cancelable, razuvez::String* availability,
                                                    razuvez::String* reason, razuvez::String* driver);
    // codecInfo, a UTF-8 text, when given and the version is above 12.
    static bool dispatchStageVideoEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                        bool cancelable, razuvez::String* status, razuvez::String* colorSpace,
                                        const char* codecInfo);
    // codecInfo whenever given.
    static bool dispatchVideoTextureEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                          bool cancelable, razuvez::String* status, razuvez::String* colorSpace,
                                          const char* codecInfo);
    // codecInfo when given and the version is above 12.
    static bool dispatchVideoEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                   bool cancelable, razuvez::String* status, const char* codecInfo);

    // ---- The error events (ErrorEventRaising.cpp) -----------------------------------
    // With a listener on the flow the event goes out (an ErrorEvent only with
    // a text); with none, a console line names what went unhandled. The
    // console line's text leaves out the URL the event's text may carry.

    static bool dispatchErrorEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                   bool cancelable, razuvez::String* text, int32_t errorID);
    // The text is the id's message.
    static bool dispatchErrorEventById(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                       bool cancelable, int32_t errorID);
    // The id's message, followed by the URL while a debugger is attached.
    static bool dispatchIOErrorEventWithUrl(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                            bool cancelable, int32_t errorID, razuvez::String* url);
    // Under the reduced gate: the id's message, followed by the path while a
    // debugger is attached; dispatched through the flow, the event kept.
    static bool dispatchIOErrorEventWithFile(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                             bool cancelable, int32_t errorID, razuvez::String* path);
    // A StatusEvent; nobody listening to one of level "error" writes its code.
    static bool dispatchStatusEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                    bool cancelable, razuvez::String* code, razuvez::String* level);
    // An AsyncErrorEvent with the id's message (for 2095 naming the
    // dispatcher's class and the argument); the error, when given, is
    // dispatched as an Error, a value of another kind wrapped in one that
    // carries its text. Without an error nothing goes out.
    static bool dispatchAsyncErrorEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                        bool cancelable, int32_t errorID, razuvez::String* argument,
                                        std::optional<razuvez::Atom> error);
    // A NetStatusEvent; nobody listening to one whose info has level
    // "error" writes info's code.
    static bool dispatchNetStatusEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                       bool cancelable, razuvez::Atom info);
    // A "securityError": the id's message with the arguments in its places.
    static bool dispatchSecurityErrorEvent(EventDispatcherObject* dispatcher, int32_t errorID,
                                           std::initializer_list<razuvez::String*> arguments);

    // ---- What the raising operations share ---------------------------------------

    // The player accepts events and someone on the flow listens; fills the flow.
    static bool shouldRaise(EventDispatcherObject* dispatcher, razuvez::String* type, EventFlow& flow);
    // A new event of the API class: type, bubbles, cancelable, then the
    // class's own arguments. May raise a script error.
    static EventObject* construct(EventDispatcherObject* dispatcher, uint32_t classId, razuvez::String* type,
                                  bool bubbles, bool cancelable, std::initializer_list<razuvez::Atom> arguments);
    // Whether the dispatch through the flow left the default prevented.
    static bool dispatchAndReadDefault(EventDispatcherObject* dispatcher, EventObject* event, EventFlow& flow);
    // The work runs in a try frame; what it raises is reported as the
    // dispatcher's uncaught error, or dropped when report is false. False
    // when it raised.
    static bool reported(EventDispatcherObject* dispatcher, const std::function<void()>& work, bool report = true);
    // The pattern of a raise with nothing to add: gate, flow test, the event
    // made and then prepared (when given), dispatched.
    static bool raise(EventDispatcherObject* dispatcher, uint32_t classId, razuvez::String* type, bool bubbles,
                      bool cancelable, std::initializer_list<razuvez::Atom> arguments,
                      const std::function<void(EventObject*)>& prepare = {});
};

} // namespace coreplayer::api
