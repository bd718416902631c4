// The camera torch the weapons light at each shot, through the camera
// extension. Every call into the extension catches what it raises as an
// Error and only traces it; a thrown value that is no Error goes on to the
// caller. The launch only asks whether a torch exists and lets the camera
// go again at once: the option menus open it when an option needs it.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/timeline/ScriptSteps.h"
#include "vm/exec/AotHelpers.h"

namespace vyr::game {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::builtin::compiled;
namespace methods = block::methods;

constexpr const char* kCameraPackage = "vyr.extensions.camera";

Atom camera(CompiledFrame& frame) { return field(frame, definition(frame, kCameraPackage, "Camera"), "instance"); }

Atom lightMode(CompiledFrame& frame, const char* constant)
{
    return field(frame, definition(frame, kCameraPackage, "CameraParameters"), constant);
}

bool cameraAccessNeeded(CompiledFrame& frame, Atom self)
{
    return frame.toBoolean(field(frame, self, "cameraAccessNeeded"));
}

Atom initializeCamera(razuvez::VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    guarded(frame, "camera did not initialize", [&] {
        const Atom device = camera(frame);
        frame.callProperty(frame.publicName("initialise"), device, razuvez::nullObjectAtom);
        const Atom supported = frame.callProperty(frame.publicName("isTorchSupported"), device, text(frame, ""));
        frame.callProperty(frame.publicName("release"), device);
        setField(frame, self, "cameraZephylIsSupported", supported);
        trace(frame, text(frame, "It seems to be working"));
    });
    return razuvez::undefinedAtom;
}

Atom makeZephylCall(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    guarded(frame, "ERROR: ", [&] {
        frame.callProperty(frame.publicName("initialise"), camera(frame), razuvez::nullObjectAtom);
    });
    return razuvez::undefinedAtom;
}

Atom killZephylCall(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    guarded(frame, "ERROR: ", [&] { frame.callProperty(frame.publicName("release"), camera(frame)); });
    return razuvez::undefinedAtom;
}

void setLight(CompiledFrame& frame, Atom self, const char* mode, const char* traceLine)
{
    if (!cameraAccessNeeded(frame, self))
        return;
    guarded(frame, "ERROR: ", [&] {
        frame.callProperty(frame.publicName("setZephylMode"), camera(frame), lightMode(frame, mode));
        trace(frame, text(frame, traceLine));
    });
}

Atom turnOnZephyl(razuvez::VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    setLight(frame, receiver->toAtom(), "ZEPHYL_MODE_TORCH", "trying to make zephyl");
    return razuvez::undefinedAtom;
}

Atom turnOffZephyl(razuvez::VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    setLight(frame, receiver->toAtom(), "ZEPHYL_MODE_OFF", "trying to kill zephyl");
    return razuvez::undefinedAtom;
}

// Back in the foreground: the torch's camera again when it was in use, and
// the user's rotation.
Atom stageActivated(razuvez::VmObject* receiver, razuvez::VmObject*, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (cameraAccessNeeded(frame, self))
        frame.callProperty(frame.publicName("zl_makeZephylCall"), self);
    frame.callProperty(frame.publicName("checkRotation"), self);
    return razuvez::undefinedAtom;
}

Atom stageDeactivated(razuvez::VmObject* receiver, razuvez::VmObject*, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    frame.callProperty(frame.publicName("zl_killZephylCall"), receiver->toAtom());
    return razuvez::undefinedAtom;
}

const GameBindings kTorch{
    compiled<&initializeCamera>(methods::TrelbowCuriovaApple_doc_MainTimeline_initializeCamera),
    compiled<&makeZephylCall>(methods::TrelbowCuriovaApple_doc_MainTimeline_zl_makeZephylCall),
    compiled<&killZephylCall>(methods::TrelbowCuriovaApple_doc_MainTimeline_zl_killZephylCall),
    compiled<&turnOnZephyl>(methods::TrelbowCuriovaApple_doc_MainTimeline_turnOnZephyl),
    compiled<&turnOffZephyl>(methods::TrelbowCuriovaApple_doc_MainTimeline_turnOffZephyl),
    compiled<&stageActivated>(methods::TrelbowCuriovaApple_doc_MainTimeline_stage_activateZephylHandler),
    compiled<&stageDeactivated>(methods::TrelbowCuriovaApple_doc_MainTimeline_stage_deactivateZephylHandler),
};

} // namespace

} // namespace vyr::game
