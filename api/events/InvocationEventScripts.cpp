// The script halves of the invocation, file list, storage volume and web
// content events: their classes, type constants, constructors, copies and
// text forms, and the web content exception's stack trace, copied when
// first read.

#include "api/ApiIndices.h"
#include "api/events/EventShape.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/exec/AotHelpers.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::compiled;

constexpr TypeConstant kInvokeTypes[] = {{"INVOKE"}};
constexpr EventShape kInvoke{classes::zephyl_events_InvokeEvent, "Event", kInvokeTypes, 3, 0, {}, kThreeSlots};

constexpr TypeConstant kBrowserInvokeTypes[] = {{"BROWSER_INVOKE"}};
constexpr CloneValue kFiveSlots[] = {ownSlot(0), ownSlot(1), ownSlot(2), ownSlot(3), ownSlot(4)};
constexpr EventShape kBrowserInvoke{classes::zephyl_events_BrowserInvokeEvent, "Event", kBrowserInvokeTypes, 5, 0, {},
                                    kFiveSlots};

constexpr TypeConstant kFileListTypes[] = {{"DIRECTORY_LISTING"}, {"SELECT_MULTIPLE"}};
constexpr EventShape kFileList{classes::zephyl_events_FileListEvent, "Event", kFileListTypes, 1};

constexpr TypeConstant kStorageVolumeTypes[] = {{"STORAGE_VOLUME_MOUNT"}, {"STORAGE_VOLUME_UNMOUNT"}};
constexpr const char* kStorageVolumePrinted[] = {"type", "bubbles", "cancelable", "rootDirectory", "storageVolume"};
constexpr EventShape kStorageVolume{classes::zephyl_events_StorageVolumeChangeEvent, "StorageVolumeChangeEvent",
                                    kStorageVolumeTypes, 2, 0, {}, kTwoSlots, kStorageVolumePrinted};

constexpr TypeConstant kLocationTypes[] = {{"LOCATION_CHANGE"}, {"LOCATION_CHANGING"}};
constexpr const char* kLocationPrinted[] = {"type", "bubbles", "cancelable", "eventPhase", "location"};
constexpr EventShape kLocation{classes::zephyl_events_LocationChangeEvent, "LocationChangeEvent", kLocationTypes, 1, 0,
                               {}, kOneSlot, kLocationPrinted};

constexpr TypeConstant kExceptionTypes[] = {{"UNCAUGHT_SCRIPT_EXCEPTION"}};
// Slots: exceptionValue, m_stackTraceToCopy, m_stackTrace.
constexpr EventShape kException{classes::zephyl_events_HTMLUncaughtScriptExceptionEvent, "Event", kExceptionTypes, 3};
constexpr uint32_t kExceptionValueSlot = 0;
constexpr uint32_t kTraceToCopySlot = 1;
constexpr uint32_t kTraceSlot = 2;

Atom exceptionEventInstanceInit(VmObject* self, Atom exceptionValue, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom eventClass = PlayerToplevel::from(frame.toplevel())->apiClass(kException.classId)->toAtom();
    const Atom type = frame.getProperty(frame.publicName("UNCAUGHT_SCRIPT_EXCEPTION"), eventClass);
    constructSuper(env, self->toAtom(), {frame.coerceToString(type)->toAtom(), razuvez::falseAtom, razuvez::trueAtom});
    const uint32_t first = firstOwnSlot(frame, kException);
    self->writeSlot(first + kExceptionValueSlot, exceptionValue);
    String* traceName = frame.core()->internCString("stackTrace");
    if (razuvez::aotIn(frame.link(), traceName->toAtom(), exceptionValue)) {
        self->writeSlot(first + kTraceToCopySlot, frame.getProperty(frame.publicName("stackTrace"), exceptionValue));
        self->writeSlot(first + kTraceSlot, razuvez::nullObjectAtom);
    } else {
        frame.setProperty(frame.publicName("stackTrace"), self->toAtom(), razuvez::nullObjectAtom);
    }
    return razuvez::undefinedAtom;
}

// The first read copies the exception's trace, element by element.
VmObject* exceptionEventStackTrace(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const uint32_t first = firstOwnSlot(frame, kException);
    VmObject* pending = machineValue<VmObject*>(frame, self->readSlot(first + kTraceToCopySlot));
    if (pending) {
        self->writeSlot(first + kTraceToCopySlot, razuvez::nullObjectAtom);
        razuvez::ArrayObject* copy = razuvez::ArrayClass::of(frame.toplevel())->newArray(0);
        self->writeSlot(first + kTraceSlot, copy->toAtom());
        for (int32_t i = pending->nextIndex(0); i > 0; i = pending->nextIndex(i)) {
            const Atom value = pending->valueAtIndex(i);
            copy->push(&value, 1);
        }
    }
    return machineValue<VmObject*>(frame, self->readSlot(first + kTraceSlot));
}

void exceptionEventSetStackTrace(VmObject* self, VmObject* trace, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const uint32_t first = firstOwnSlot(frame, kException);
    self->writeSlot(first + kTraceSlot, valueAtom(frame, trace));
    self->writeSlot(first + kTraceToCopySlot, razuvez::nullObjectAtom);
}

// The copy takes its trace anew from the exception value.
Atom exceptionEventClone(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom eventClass = PlayerToplevel::from(frame.toplevel())->apiClass(kException.classId)->toAtom();
    return frame.construct(eventClass, readOwnSlot(frame, self, kException, kExceptionValueSlot));
}

const ApiBindings kInvocationEventBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_events_InvokeEvent>>(methods::InvokeEvent_as_init),
        compiled<&shapedClassInit<kInvoke>>(methods::zephyl_events_InvokeEvent_cinit),
        compiled<&shapedInstanceInit<kInvoke, Atom, VmObject*, String*>>(methods::zephyl_events_InvokeEvent_iinit),
        compiled<&shapedField<kInvoke, 0, Atom>>(methods::zephyl_events_InvokeEvent_currentDirectory_get),
        compiled<&shapedField<kInvoke, 1, VmObject*>>(methods::zephyl_events_InvokeEvent_arguments_get),
        compiled<&shapedField<kInvoke, 2, String*>>(methods::zephyl_events_InvokeEvent_reason_get),
        compiled<&shapedClone<kInvoke>>(methods::zephyl_events_InvokeEvent_clone),

        compiled<&classesScriptInit<classes::zephyl_events_BrowserInvokeEvent>>(methods::BrowserInvokeEvent_as_init),
        compiled<&shapedClassInit<kBrowserInvoke>>(methods::zephyl_events_BrowserInvokeEvent_cinit),
        compiled<&shapedInstanceInit<kBrowserInvoke, VmObject*, String*, String*, bool, bool>>(
            methods::zephyl_events_BrowserInvokeEvent_iinit),
        compiled<&shapedField<kBrowserInvoke, 0, VmObject*>>(methods::zephyl_events_BrowserInvokeEvent_arguments_get),
        compiled<&shapedField<kBrowserInvoke, 1, String*>>(methods::zephyl_events_BrowserInvokeEvent_sandboxType_get),
        compiled<&shapedField<kBrowserInvoke, 2, String*>>(
            methods::zephyl_events_BrowserInvokeEvent_securityDomain_get),
        compiled<&shapedField<kBrowserInvoke, 3, bool>>(methods::zephyl_events_BrowserInvokeEvent_isHTTPS_get),
        compiled<&shapedField<kBrowserInvoke, 4, bool>>(methods::zephyl_events_BrowserInvokeEvent_isUserEvent_get),
        compiled<&shapedClone<kBrowserInvoke>>(methods::zephyl_events_BrowserInvokeEvent_clone),

        compiled<&classesScriptInit<classes::zephyl_events_FileListEvent>>(methods::FileListEvent_as_init),
        compiled<&shapedClassInit<kFileList>>(methods::zephyl_events_FileListEvent_cinit),
        compiled<&shapedInstanceInit<kFileList, VmObject*>>(methods::zephyl_events_FileListEvent_iinit),

        compiled<&classesScriptInit<classes::zephyl_events_StorageVolumeChangeEvent>>(
            methods::StorageVolumeChangeEvent_as_init),
        compiled<&shapedClassInit<kStorageVolume>>(methods::zephyl_events_StorageVolumeChangeEvent_cinit),
        compiled<&shapedInstanceInit<kStorageVolume, Atom, Atom>>(methods::zephyl_events_StorageVolumeChangeEvent_iinit),
        compiled<&shapedField<kStorageVolume, 0, Atom>>(
            methods::zephyl_events_StorageVolumeChangeEvent_rootDirectory_get),
        compiled<&shapedField<kStorageVolume, 1, Atom>>(
            methods::zephyl_events_StorageVolumeChangeEvent_storageVolume_get),
        compiled<&shapedClone<kStorageVolume>>(methods::zephyl_events_StorageVolumeChangeEvent_clone),
        compiled<&shapedToString<kStorageVolume>>(methods::zephyl_events_StorageVolumeChangeEvent_toString),

        compiled<&classesScriptInit<classes::zephyl_events_LocationChangeEvent>>(methods::LocationChangeEvent_as_init),
        compiled<&shapedClassInit<kLocation>>(methods::zephyl_events_LocationChangeEvent_cinit),
        compiled<&shapedInstanceInit<kLocation, String*>>(methods::zephyl_events_LocationChangeEvent_iinit),
        compiled<&shapedClone<kLocation>>(methods::zephyl_events_LocationChangeEvent_clone),
        compiled<&shapedToString<kLocation>>(methods::zephyl_events_LocationChangeEvent_toString),

        compiled<&classesScriptInit<classes::zephyl_events_HTMLUncaughtScriptExceptionEvent>>(
            methods::HTMLUncaughtScriptExceptionEvent_as_init),
        compiled<&shapedClassInit<kException>>(methods::zephyl_events_HTMLUncaughtScriptExceptionEvent_cinit),
        compiled<&exceptionEventInstanceInit>(methods::zephyl_events_HTMLUncaughtScriptExceptionEvent_iinit),
        compiled<&exceptionEventStackTrace>(methods::zephyl_events_HTMLUncaughtScriptExceptionEvent_stackTrace_get),
        compiled<&exceptionEventSetStackTrace>(
            methods::zephyl_events_HTMLUncaughtScriptExceptionEvent_stackTrace_set),
        compiled<&exceptionEventClone>(methods::zephyl_events_HTMLUncaughtScriptExceptionEvent_clone),
    }};

} // namespace

} // namespace coreplayer::api
