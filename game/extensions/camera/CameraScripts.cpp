// The script half of the camera extension: Camera holds one context of the
// extension, made by the first read of instance; each method calls the
// native function of its name and raises an Error with the text a native
// function answers when it failed.

#include "game/extensions/camera/CameraScripts.h"

#include "api/library/ApiScriptSupport.h"
#include "game/extensions/camera/CameraIndices.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace vyr::camera::block {
// Defined outside this source. The table's entries are pointers to const code but can themselves
// be assigned, which is what bind() relies on.
extern const ::razuvez::CompiledAbcRecord kCameraAbcRecord;
extern const void* kCameraAbcRecordMethods[];
} // namespace vyr::camera::block

namespace vyr::camera {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;

// Raised by instance() when creating the extension context yields no object.
constexpr const char* kUnreachable = "The camera extension is not available.";

Atom text(CompiledFrame& frame, const char* value) { return frame.core()->internCString(value)->toAtom(); }

// Each class declares one variable, its last slot.
uint32_t lastSlot(VmObject* object) { return object->traits()->getBindings()->slotCount() - 1; }

// Constructs the toplevel's own Error class with the message and throws it through the frame. It
// does not return, so callers go on without a return statement of their own.
[[noreturn]] void raise(CompiledFrame& frame, Atom message)
{
    const Atom errorClass = frame.toplevel()->builtinClass(razuvez::Toplevel::kErrorClass)->toAtom();
    frame.throwValue(frame.construct(errorClass, message));
}

// A native function's text answer is its failure.
Atom checked(CompiledFrame& frame, Atom answer)
{
    // The type of the answer alone tells failure from success: null and Booleans pass through, any
    // string is thrown. A native function that answered a string as its result would therefore be
    // taken for a failed one.
    if (razuvez::isStringAtom(answer))
        raise(frame, answer);
    return answer;
}

// Calls context.call(name, args...) on the context kept in the camera, so the name must be one
// listed in the extension's function table. A failure text leaves as a script Error and never
// reaches the caller as a value.
template <typename... Args>
Atom callNative(CompiledFrame& frame, VmObject* camera, const char* name, Args... args)
{
    // cameraConstruct() stored the context here; the slot is found by position, so a variable
    // declared after it in the class would move this read.
    const Atom context = camera->readSlot(lastSlot(camera));
    return checked(frame, frame.callProperty(frame.publicName("call"), context, text(frame, name), args...));
}

// Gives the class its two constants. Their texts must stay equal to the ones
// CameraTorch::setMode() compares with, or a script that passes a constant gets an "Unknown light
// mode" error.
Atom parametersClassInit(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    frame.initProperty(frame.publicName("ZEPHYL_MODE_TORCH"), self->toAtom(), text(frame, "torch"));
    frame.initProperty(frame.publicName("ZEPHYL_MODE_OFF"), self->toAtom(), text(frame, "off"));
    return razuvez::undefinedAtom;
}

// Runs the super constructor first, then keeps the context for callNative(). A missing context is
// stored as the null object, so the slot holds a valid atom in either case.
Atom cameraConstruct(VmObject* self, VmObject* context, MethodEnv* env)
{
    coreplayer::api::constructSuper(env, self->toAtom(), {});
    self->writeSlot(lastSlot(self), context ? context->toAtom() : razuvez::nullObjectAtom);
    return razuvez::undefinedAtom;
}

// The shared camera, made with a context of the extension at the first read.
VmObject* instance(VmObject* classObject, MethodEnv* env)
{
    CompiledFrame frame(env);
    // This is the class object's last slot, the static one, not the context slot of a Camera
    // instance.
    const Atom kept = classObject->readSlot(lastSlot(classObject));
    // Until a first read has succeeded the slot holds no object, and the code below runs.
    if (razuvez::isObjectAtom(kept))
        return razuvez::atomObject(kept);
    const Atom contextClass = frame.getLex(frame.packageName("zephyl.external", "ExtensionContext"));
    const Atom context = frame.callProperty(frame.publicName("createExtensionContext"), contextClass,
                                            text(frame, kExtensionId), razuvez::nullObjectAtom);
    if (!razuvez::isObjectAtom(context))
        raise(frame, text(frame, kUnreachable));
    // Connecting comes before the Camera is built and kept. If it answers "The camera cannot be
    // reached.", that text is thrown here, the slot stays unset and the next read of instance
    // tries again from the start.
    checked(frame, frame.callProperty(frame.publicName("call"), context, text(frame, "connect")));
    const Atom camera = frame.construct(classObject->toAtom(), context);
    // Written last, so that only a connected camera is ever kept; later reads return this same
    // object.
    classObject->writeSlot(lastSlot(classObject), camera);
    return razuvez::atomObject(camera);
}

// The native answer matters only as a failure, which callNative() has already thrown; the script
// method itself returns undefined. release() and setZephylMode() work the same way.
Atom initialise(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    callNative(frame, self, "initialise");
    return razuvez::undefinedAtom;
}

Atom release(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    callNative(frame, self, "release");
    return razuvez::undefinedAtom;
}

// Only the true atom counts as support; any other answer that is not a string gives false. A null
// id is passed on as the null object.
bool isTorchSupported(VmObject* self, razuvez::String* deviceId, MethodEnv* env)
{
    CompiledFrame frame(env);
    return callNative(frame, self, "isTorchSupported", deviceId ? deviceId->toAtom() : razuvez::nullObjectAtom)
           == razuvez::trueAtom;
}

// The mode is not checked here. The native side refuses it before initialise has succeeded or when
// the text is unknown: "blue" raises "Unknown light mode: blue."
Atom setZephylMode(VmObject* self, razuvez::String* mode, MethodEnv* env)
{
    CompiledFrame frame(env);
    callNative(frame, self, "setZephylMode", mode ? mode->toAtom() : razuvez::nullObjectAtom);
    return razuvez::undefinedAtom;
}

// The cast drops the function's type, so the compiler cannot check that the code fits the method.
// Receiver, parameters and the trailing MethodEnv must match the declaration: a getter takes
// (self, env), a method with one String takes (self, string, env).
template <typename Code>
void bind(uint32_t method, Code code)
{
    block::kCameraAbcRecordMethods[method] = reinterpret_cast<const void*>(code);
}

} // namespace

// Fills the block's method table and hands out its record. Calling it again stores the same
// pointers.
const razuvez::CompiledAbcRecord* bindCameraScripts()
{
    using namespace block::methods;
    // One script defines both classes, CameraParameters first, in the order of the template
    // arguments.
    bind(Camera_as_init, &coreplayer::api::classesScriptInit<block::classes::vyr_extensions_camera_CameraParameters,
                                                             block::classes::vyr_extensions_camera_Camera>);
    bind(vyr_extensions_camera_CameraParameters_cinit, &parametersClassInit);
    bind(vyr_extensions_camera_CameraParameters_iinit, &coreplayer::api::superOnlyInstanceInit);
    // Camera's class initialiser does no work of its own; the shared instance waits for the first
    // read of the getter.
    bind(vyr_extensions_camera_Camera_cinit, &coreplayer::api::emptyClassInit);
    bind(vyr_extensions_camera_Camera_iinit, &cameraConstruct);
    bind(vyr_extensions_camera_Camera_static_instance_get, &instance);
    bind(vyr_extensions_camera_Camera_initialise, &initialise);
    bind(vyr_extensions_camera_Camera_release, &release);
    bind(vyr_extensions_camera_Camera_isTorchSupported, &isTorchSupported);
    bind(vyr_extensions_camera_Camera_setZephylMode, &setZephylMode);
    return &block::kCameraAbcRecord;
}

} // namespace vyr::camera
