// The weapon screens' frame scripts: each makes its weapon's clip, puts it
// beneath everything the frame placed, and builds the weapon's option menu
// around it.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/timeline/ScriptSteps.h"

namespace vyr::game {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// The three script names in which one weapon screen differs from another. The class is looked up
// in the unnamed package; the field and the builder are public names on the timeline itself.
struct WeaponFrame {
    const char* clipClass;
    const char* clipField;
    const char* menuBuilder;
};

void landscapeAtGameRate(CompiledFrame& frame, Atom self)
{
    const Atom stage = field(frame, self, "stage");
    const Atom aspectRatios = definition(frame, "zephyl.display", "StageAspectRatio");
    frame.callProperty(frame.publicName("setAspectRatio"), stage, field(frame, aspectRatios, "LANDSCAPE"));
    // The limit is read from the timeline whenever a weapon frame runs, so a changed maxFPSLimit
    // takes effect on the next visit.
    setField(frame, stage, "frameRate", field(frame, self, "maxFPSLimit"));
}

// The weapon is a template argument, so each frame script gets a function of its own to bind and
// needs no lookup at run time.
template <const WeaponFrame& kWeapon>
Atom weaponFrame(razuvez::VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    frame.callProperty(frame.publicName("stop"), self);
    landscapeAtGameRate(frame, self);
    frame.callProperty(frame.publicName("stopMusic"), self);
    setField(frame, self, kWeapon.clipField, frame.construct(definition(frame, "", kWeapon.clipClass)));
    // Read back from the field, so the clip added below is the one the timeline holds.
    const Atom clip = field(frame, self, kWeapon.clipField);
    frame.callProperty(frame.publicName("addChild"), self, clip);
    // addChild puts the clip on top, and index 0 then moves it behind its siblings.
    frame.callProperty(frame.publicName("setChildIndex"), self, clip, razuvez::intAtom(0));
    // Runs last, when the field is set and the clip is already on the display list.
    frame.callProperty(frame.publicName(kWeapon.menuBuilder), self);
    return razuvez::undefinedAtom;
}

constexpr WeaponFrame kBlunderbuss{"blunderbuss_All", "stage_blunderbuss", "BlunderbussMenuBuild"};
constexpr WeaponFrame kCapAndBall{"ColtNavy_All", "stage_ColtNavy", "ColtNavyMenuBuild"};
constexpr WeaponFrame kRevolver{"SAA_All", "stage_SAA", "ColtSAAMenuBuild"};
constexpr WeaponFrame kRifle{"Win1873_All", "stage_M1873", "M1873MenuBuild"};
constexpr WeaponFrame kFlintlock{"flintlock_All", "stage_Flintlock", "FlintlockMenuBuild"};
constexpr WeaponFrame kCoachGun{"coachGun_All", "stage_CoachGun", "coachGunMenuBuild"};

// Main timeline frames 6 to 11 take the weapons in the order declared above; a new weapon needs
// both a constant and an entry here.
const GameBindings kWeaponFrames{
    compiled<&weaponFrame<kBlunderbuss>>(methods::TrelbowCuriovaApple_doc_MainTimeline_frame6),
    compiled<&weaponFrame<kCapAndBall>>(methods::TrelbowCuriovaApple_doc_MainTimeline_frame7),
    compiled<&weaponFrame<kRevolver>>(methods::TrelbowCuriovaApple_doc_MainTimeline_frame8),
    compiled<&weaponFrame<kRifle>>(methods::TrelbowCuriovaApple_doc_MainTimeline_frame9),
    compiled<&weaponFrame<kFlintlock>>(methods::TrelbowCuriovaApple_doc_MainTimeline_frame10),
    compiled<&weaponFrame<kCoachGun>>(methods::TrelbowCuriovaApple_doc_MainTimeline_frame11),
};

} // namespace

} // namespace vyr::game
