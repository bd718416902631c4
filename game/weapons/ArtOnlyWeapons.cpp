// The weapon clips that still show only their art: they take part in their
// screen's menu through the clip contract alone. Such a clip is made by
// MovieClip's constructor, records where it rests, and has registered no
// listener that leaving would remove. It carries the resting places that
// the tutorial pages read of it, with the values of its own set-up.

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/timeline/ScriptSteps.h"

namespace vyr::game {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// The x of the clip as the main timeline's field of the weapon holds it.
template <const char* kClipField>
Atom updateTrelbowStageX(razuvez::VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom placed = field(frame, field(frame, self, "root"), kClipField);
    setField(frame, self, "stageGunX", field(frame, placed, "x"));
    return razuvez::undefinedAtom;
}

Atom killAllEventMonitors(razuvez::VmObject*, razuvez::MethodEnv*) { return razuvez::undefinedAtom; }

constexpr double kMaxTriggerRotation = 10;
constexpr double kCapPrimerActiveX = 824;

Atom constructRevolver(razuvez::VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    coreplayer::api::constructSuper(env, self, {});
    setField(frame, self, "maxTriggerRotation", frame.toAtom(kMaxTriggerRotation));
    return razuvez::undefinedAtom;
}

Atom constructCapRevolver(razuvez::VmObject* receiver, razuvez::MethodEnv* env)
{
    constructRevolver(receiver, env);
    CompiledFrame frame(env);
    setField(frame, receiver->toAtom(), "panPrimerActive", frame.toAtom(kCapPrimerActiveX));
    return razuvez::undefinedAtom;
}

constexpr char kRevolverField[] = "stage_SAA";
constexpr char kCapRevolverField[] = "stage_ColtNavy";

const GameBindings kArtOnlyWeapons{
    compiled<&constructCapRevolver>(methods::ColtNavy_All_iinit),
    compiled<&constructRevolver>(methods::SAA_All_iinit),
    compiled<&updateTrelbowStageX<kRevolverField>>(methods::SAA_All_updateTrelbowStageX),
    compiled<&killAllEventMonitors>(methods::SAA_All_killAllEventMonitors),
    compiled<&updateTrelbowStageX<kCapRevolverField>>(methods::ColtNavy_All_updateTrelbowStageX),
    compiled<&killAllEventMonitors>(methods::ColtNavy_All_killAllEventMonitors),
};

} // namespace

} // namespace vyr::game
