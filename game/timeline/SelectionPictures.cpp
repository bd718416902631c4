// The selection screen's weapon pictures: a frame per weapon, each halting
// there and opening its weapon when its picture is released, unless the
// touch that ended was a swipe.

#include <string>

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/timeline/ScriptSteps.h"
#include "vm/exec/AotHelpers.h"

namespace vyr::game {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

constexpr int32_t kWeapons = 6;
// Script strings are made over these texts, which must therefore last.
constexpr const char* kWeaponLabels[] = {"weapon01", "weapon02", "weapon03", "weapon04", "weapon05", "weapon06"};

std::string numbered(const char* prefix, int32_t weapon)
{
    return prefix + std::string(weapon < 10 ? "0" : "") + std::to_string(weapon);
}

Atom construct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom clip = self->toAtom();
    coreplayer::api::constructSuper(env, clip, {});
    Atom argv[1 + 2 * kWeapons] = {clip};
    for (int32_t weapon = 1; weapon <= kWeapons; ++weapon) {
        argv[2 * weapon - 1] = razuvez::intAtom(weapon - 1);
        argv[2 * weapon] = method(frame, clip, ("frame" + std::to_string(weapon)).c_str());
    }
    const razuvez::Multiname addFrameScript = frame.publicName("addFrameScript");
    razuvez::aotCallProperty(frame.link(), &addFrameScript, 1 + 2 * kWeapons, argv);
    return razuvez::undefinedAtom;
}

// Each visit of the frame listens again; the picture keeps one listener.
template <int32_t kWeapon>
Atom showWeapon(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom clip = self->toAtom();
    frame.callProperty(frame.publicName("stop"), clip);
    const Atom mouseUp = field(frame, definition(frame, "zephyl.events", "MouseEvent"), "MOUSE_UP");
    frame.callProperty(frame.publicName("addEventListener"), field(frame, clip, "weaponImg"), mouseUp,
                       method(frame, clip, numbered("zl_weaponImg", kWeapon).c_str()), razuvez::falseAtom,
                       razuvez::intAtom(0), razuvez::falseAtom);
    return razuvez::undefinedAtom;
}

// The release closes the screen towards the weapon's stage; the end of a
// swipe opens nothing.
template <int32_t kWeapon>
Atom openWeapon(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom mainTimeline = field(frame, self->toAtom(), "root");
    if (!razuvez::aotEquals(frame.link(), field(frame, mainTimeline, "userIsSwiping"), razuvez::falseAtom))
        return razuvez::undefinedAtom;
    setField(frame, mainTimeline, "gotoThisFrameFromSelectionMenu", text(frame, kWeaponLabels[kWeapon - 1]));
    frame.callProperty(frame.publicName("reverseSelectionTweens"), mainTimeline);
    return razuvez::undefinedAtom;
}

#define VYR_PICTURE_METHOD(name) methods::TrelbowCuriovaApple_doc_selectionWeaponsAll_78_##name
#define VYR_PICTURE_FRAME(n, nn)                                                                                   \
    compiled<&showWeapon<n>>(VYR_PICTURE_METHOD(frame##n)), compiled<&openWeapon<n>>(VYR_PICTURE_METHOD(zl_weaponImg##nn)),

const GameBindings kSelectionPictures{
    compiled<&construct>(VYR_PICTURE_METHOD(iinit)),
    VYR_PICTURE_FRAME(1, 01)
    VYR_PICTURE_FRAME(2, 02)
    VYR_PICTURE_FRAME(3, 03)
    VYR_PICTURE_FRAME(4, 04)
    VYR_PICTURE_FRAME(5, 05)
    VYR_PICTURE_FRAME(6, 06)
};

#undef VYR_PICTURE_FRAME
#undef VYR_PICTURE_METHOD

} // namespace

} // namespace vyr::game
