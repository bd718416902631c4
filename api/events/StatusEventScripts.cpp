// The script halves of the status, network and progress events: their
// classes, type constants, constructors, copies and text forms.

#include "api/ApiIndices.h"
#include "api/events/EventShape.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::compiled;

// ResponseHeaderScripts reads HTTP_RESPONSE_STATUS from the class by name to get its event type,
// so that constant has to stay under this name.
constexpr TypeConstant kHttpStatusTypes[] = {{"HTTP_STATUS"}, {"HTTP_RESPONSE_STATUS"}};
// Only the two values the constructor takes are listed. The other two fields, responseHeaders and
// responseURL, have no constructor argument and are carried over in httpStatusEventClone.
constexpr CloneValue kHttpStatusClone[] = {getter("status"), getter("redirected")};
// responseURL is part of the text form; the header Array is not.
constexpr const char* kHttpStatusPrinted[] = {"type",   "bubbles",    "cancelable", "eventPhase",
                                              "status", "redirected", "responseURL"};
// Slots: m_status, redirected, responseHeaders, responseURL.
constexpr EventShape kHttpStatus{classes::zephyl_events_HTTPStatusEvent, "HTTPStatusEvent", kHttpStatusTypes, 4, 0, {},
                                 kHttpStatusClone, kHttpStatusPrinted};
// Counted from the class's own first slot, after m_status at 0 and redirected at 1, and so only
// usable when added to firstOwnSlot. It has to move with the order of the fields.
constexpr uint32_t kResponseHeadersSlot = 2;

constexpr TypeConstant kSyncTypes[] = {{"SYNC"}};
constexpr const char* kSyncPrinted[] = {"type", "bubbles", "cancelable", "eventPhase", "changeList"};
// One own slot holds the change list, and the shared one-slot clone list is enough to copy it.
constexpr EventShape kSync{classes::zephyl_events_SyncEvent, "SyncEvent", kSyncTypes, 1, 0, {}, kOneSlot, kSyncPrinted};

constexpr TypeConstant kNetDataTypes[] = {{"MEDIA_TYPE_DATA"}};
// In constructor order, timestamp before info, which is also the order in which
// dispatchNetDataEvent passes them. The values are named as properties here, not as slot numbers.
constexpr CloneValue kNetDataClone[] = {getter("timestamp"), getter("info")};
// info is left out of the text form, although it is copied by clone.
constexpr const char* kNetDataPrinted[] = {"type", "bubbles", "cancelable", "eventPhase", "timestamp"};
constexpr EventShape kNetData{classes::zephyl_events_NetDataEvent, "NetDataEvent", kNetDataTypes, 2, 0, {},
                              kNetDataClone, kNetDataPrinted};

constexpr TypeConstant kNetMonitorTypes[] = {{"NET_STREAM_CREATE"}};
constexpr CloneValue kNetMonitorClone[] = {getter("netStream")};
constexpr const char* kNetMonitorPrinted[] = {"type", "bubbles", "cancelable", "eventPhase", "netStream"};
constexpr EventShape kNetMonitor{classes::zephyl_events_NetMonitorEvent, "NetMonitorEvent", kNetMonitorTypes, 1, 0, {},
                                 kNetMonitorClone, kNetMonitorPrinted};

constexpr const char* kNetFilterPrinted[] = {"type", "bubbles", "cancelable", "eventPhase", "header", "data"};
// The braces in the place of the type constants are empty: this class defines none, and its class
// initializer is therefore bound to emptyClassInit rather than to shapedClassInit.
constexpr EventShape kNetFilter{classes::zephyl_events_NetFilterEvent, "NetTransformEvent", {}, 2, 0, {}, kTwoSlots,
                                kNetFilterPrinted};

// The five types share one class and one pair of values, so the constants differ while shape,
// clone and text form serve them all.
constexpr TypeConstant kProgressTypes[] = {{"PROGRESS"},
                                           {"SOCKET_DATA"},
                                           {"STANDARD_OUTPUT_DATA"},
                                           {"STANDARD_ERROR_DATA"},
                                           {"STANDARD_INPUT_PROGRESS"}};
constexpr const char* kProgressPrinted[] = {"type", "bubbles", "cancelable", "eventPhase", "bytesLoaded", "bytesTotal"};
// The bindings take both byte counts as doubles, so counts beyond 32 bits fit, and whole numbers
// stay exact up to 2 to the power of 53.
constexpr EventShape kProgress{classes::zephyl_events_ProgressEvent, "ProgressEvent", kProgressTypes, 2, 0, {},
                               kTwoSlots, kProgressPrinted};

constexpr TypeConstant kOutputProgressTypes[] = {{"OUTPUT_PROGRESS"}};
constexpr const char* kOutputProgressPrinted[] = {"type",       "bubbles",      "cancelable",
                                                  "eventPhase", "bytesPending", "bytesTotal"};
// Laid out like ProgressEvent with two numbers in two slots, but with its own class and printed
// names: the first number is bytesPending here, not bytesLoaded.
constexpr EventShape kOutputProgress{classes::zephyl_events_OutputProgressEvent, "OutputProgressEvent",
                                     kOutputProgressTypes, 2, 0, {}, kTwoSlots, kOutputProgressPrinted};

// Each event starts with a header Array of its own.
Atom httpStatusEventInstanceInit(VmObject* self, String* type, bool bubbles, bool cancelable, int32_t status,
                                 bool redirected, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The three values shared by events come first, then the class's own two. The 5 in the call
    // below is the length of this array and has to change with it.
    const Atom values[] = {valueAtom(frame, type), valueAtom(frame, bubbles), valueAtom(frame, cancelable),
                           valueAtom(frame, status), valueAtom(frame, redirected)};
    // Five values are passed though the shape counts four own slots, since status and redirected
    // are the only own fields with an argument. The remaining two slots are not filled from the
    // values.
    constructShaped(frame, self, kHttpStatus, values, 5);
    // The Array is made here, empty, because appendHeaders reads responseHeaders from a newly
    // built event and calls push on it at once; a null in this slot would make that call fail.
    razuvez::ArrayObject* headers = razuvez::ArrayClass::of(frame.toplevel())->newArray(0);
    // The slot is written directly, so no property lookup is involved. If the class's own slots
    // began at 6, the Array would go to slot 8.
    self->writeSlot(firstOwnSlot(frame, kHttpStatus) + kResponseHeadersSlot, headers->toAtom());
    return razuvez::undefinedAtom;
}

// The copy shares the receiver's header Array; its own empty one is dropped.
Atom httpStatusEventClone(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The copy is first built from the shape, which covers status and redirected, and only then
    // can the two fields below be set on it.
    const Atom copy = cloneShaped(frame, self, kHttpStatus);
    // These are the two fields that the constructor has no argument for. As the Array itself is
    // handed over and not its contents, a header pushed on either event is seen in both.
    for (const char* name : {"responseURL", "responseHeaders"}) {
        // One name serves the read on the receiver and the write on the copy, so the two can't
        // drift apart.
        const razuvez::Multiname property = frame.publicName(name);
        frame.setProperty(property, copy, frame.getProperty(property, self->toAtom()));
    }
    return copy;
}

// HTTPStatusEvent binds its own constructor and clone in place of the shaped templates, because of
// its header Array and URL. The number in shapedField is a slot counted within the class's own, so
// NetDataEvent's 0 and 1 must match the timestamp and info order of its constructor. Atom as a
// value type takes a script value as it comes, where double, int32_t or VmObject* names a definite
// kind.
const ApiBindings kStatusEventBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_events_HTTPStatusEvent>>(methods::HTTPStatusEvent_as_init),
        compiled<&shapedClassInit<kHttpStatus>>(methods::zephyl_events_HTTPStatusEvent_cinit),
        compiled<&httpStatusEventInstanceInit>(methods::zephyl_events_HTTPStatusEvent_iinit),
        compiled<&shapedField<kHttpStatus, 0, int32_t>>(methods::zephyl_events_HTTPStatusEvent_status_get),
        compiled<&httpStatusEventClone>(methods::zephyl_events_HTTPStatusEvent_clone),
        compiled<&shapedToString<kHttpStatus>>(methods::zephyl_events_HTTPStatusEvent_toString),

        compiled<&classesScriptInit<classes::zephyl_events_SyncEvent>>(methods::SyncEvent_as_init),
        compiled<&shapedClassInit<kSync>>(methods::zephyl_events_SyncEvent_cinit),
        compiled<&shapedInstanceInit<kSync, VmObject*>>(methods::zephyl_events_SyncEvent_iinit),
        compiled<&shapedClone<kSync>>(methods::zephyl_events_SyncEvent_clone),
        compiled<&shapedToString<kSync>>(methods::zephyl_events_SyncEvent_toString),

        compiled<&classesScriptInit<classes::zephyl_events_NetDataEvent>>(methods::NetDataEvent_as_init),
        compiled<&shapedClassInit<kNetData>>(methods::zephyl_events_NetDataEvent_cinit),
        compiled<&shapedInstanceInit<kNetData, double, Atom>>(methods::zephyl_events_NetDataEvent_iinit),
        compiled<&shapedField<kNetData, 0, double>>(methods::zephyl_events_NetDataEvent_timestamp_get),
        compiled<&shapedField<kNetData, 1, Atom>>(methods::zephyl_events_NetDataEvent_info_get),
        compiled<&shapedClone<kNetData>>(methods::zephyl_events_NetDataEvent_clone),
        compiled<&shapedToString<kNetData>>(methods::zephyl_events_NetDataEvent_toString),

        compiled<&classesScriptInit<classes::zephyl_events_NetMonitorEvent>>(methods::NetMonitorEvent_as_init),
        compiled<&shapedClassInit<kNetMonitor>>(methods::zephyl_events_NetMonitorEvent_cinit),
        compiled<&shapedInstanceInit<kNetMonitor, Atom>>(methods::zephyl_events_NetMonitorEvent_iinit),
        compiled<&shapedField<kNetMonitor, 0, Atom>>(methods::zephyl_events_NetMonitorEvent_netStream_get),
        compiled<&shapedClone<kNetMonitor>>(methods::zephyl_events_NetMonitorEvent_clone),
        compiled<&shapedToString<kNetMonitor>>(methods::zephyl_events_NetMonitorEvent_toString),

        compiled<&classesScriptInit<classes::zephyl_events_NetFilterEvent>>(methods::NetFilterEvent_as_init),
        compiled<&emptyClassInit>(methods::zephyl_events_NetFilterEvent_cinit),
        compiled<&shapedInstanceInit<kNetFilter, VmObject*, VmObject*>>(methods::zephyl_events_NetFilterEvent_iinit),
        compiled<&shapedClone<kNetFilter>>(methods::zephyl_events_NetFilterEvent_clone),
        compiled<&shapedToString<kNetFilter>>(methods::zephyl_events_NetFilterEvent_toString),

        compiled<&classesScriptInit<classes::zephyl_events_ProgressEvent>>(methods::ProgressEvent_as_init),
        compiled<&shapedClassInit<kProgress>>(methods::zephyl_events_ProgressEvent_cinit),
        compiled<&shapedInstanceInit<kProgress, double, double>>(methods::zephyl_events_ProgressEvent_iinit),
        compiled<&shapedClone<kProgress>>(methods::zephyl_events_ProgressEvent_clone),
        compiled<&shapedToString<kProgress>>(methods::zephyl_events_ProgressEvent_toString),

        compiled<&classesScriptInit<classes::zephyl_events_OutputProgressEvent>>(methods::OutputProgressEvent_as_init),
        compiled<&shapedClassInit<kOutputProgress>>(methods::zephyl_events_OutputProgressEvent_cinit),
        compiled<&shapedInstanceInit<kOutputProgress, double, double>>(methods::zephyl_events_OutputProgressEvent_iinit),
        compiled<&shapedClone<kOutputProgress>>(methods::zephyl_events_OutputProgressEvent_clone),
        compiled<&shapedToString<kOutputProgress>>(methods::zephyl_events_OutputProgressEvent_toString),
    }};

} // namespace

} // namespace coreplayer::api
