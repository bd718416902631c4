// The asset clips: a clip halts its own timeline at its frames with one
// frame script per frame, each only stopping; the clips without frames to
// halt at keep MovieClip's constructor and loop.

#include <string>

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "vm/exec/AotHelpers.h"

namespace vyr::game {

namespace {

using coreplayer::api::constructSuper;
using coreplayer::api::superOnlyInstanceInit;
using razuvez::Atom;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// The frame script of frame N is the method frameN of the clip.
razuvez::Multiname frameScriptName(razuvez::CompiledFrame& frame, int32_t frameNumber)
{
    // The number becomes part of a property name at run time, so 25 gives "frame25". The string is
    // a temporary that lives to the end of this statement, which covers the call that reads its
    // characters.
    return frame.runtimeName(("frame" + std::to_string(frameNumber)).c_str());
}

// MovieClip's constructor, then one addFrameScript that pairs each frame's
// index with its frame script.
template <int32_t... FrameNumbers>
Atom haltsAtFrames(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom clip = self->toAtom();
    // The base constructor runs first, without arguments, so that the clip is set up as a
    // MovieClip before addFrameScript is called on it.
    constructSuper(env, clip, {});
    // Slot 0 is the receiver, and each frame number adds an index and a script. For <3, 6> the
    // array has five slots: clip, 2, frame3, 5, frame6. At least one number is needed, since the
    // loop below cannot run over empty braces.
    Atom argv[1 + 2 * sizeof...(FrameNumbers)] = {clip};
    // Counts the arguments without the receiver. Raising it before each store keeps slot 0
    // untouched and leaves it at the last filled slot.
    int32_t argc = 0;
    for (int32_t frameNumber : {FrameNumbers...}) {
        // addFrameScript counts frames from 0 while the script names count from 1, so frame25 is
        // registered at index 24.
        argv[++argc] = razuvez::intAtom(frameNumber - 1);
        // This reads the method as a value and does not run it; the clip calls it later, when its
        // playhead reaches the frame.
        argv[++argc] = frame.getProperty(frameScriptName(frame, frameNumber), clip);
    }
    const razuvez::Multiname addFrameScript = frame.publicName("addFrameScript");
    // The count passed here includes the receiver, hence the extra one: a single frame gives argc
    // 2 and a count of 3. Passing argc alone would cut off the last script.
    razuvez::aotCallProperty(frame.link(), &addFrameScript, argc + 1, argv);
    return razuvez::undefinedAtom;
}

// One function serves as the script of every halting frame, because it works on its receiver alone
// and needs no frame number. Which frame it halts is settled by the index it was registered under.
Atom stopsHere(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.callProperty(frame.publicName("stop"), self->toAtom());
    return razuvez::undefinedAtom;
}

// Gives a clip its constructor and its frame1 script together, since the constructor looks frame1
// up by name. The expansion ends in a comma, so uses follow one another without separators. The
// name is pasted into both method ids, so both must exist for the clip.
#define VYR_HALTS_AT_FIRST_FRAME(name)                               \
    compiled<&haltsAtFrames<1>>(methods::name##_iinit), compiled<&stopsHere>(methods::name##_frame1),

// The numbers given to haltsAtFrames must match the frame methods bound to stopsHere for the same
// clip. The clip with <3, 6> therefore takes three entries: its constructor, frame3 and frame6.
// Ambers_All registers only frame 25, so no script from here holds it at an earlier frame. The
// entries with superOnlyInstanceInit have no frame methods beside them.
const GameBindings kAssetClips{
    VYR_HALTS_AT_FIRST_FRAME(Bullet762x25)
    VYR_HALTS_AT_FIRST_FRAME(Colt45_Bullet_All)
    VYR_HALTS_AT_FIRST_FRAME(Shell12G_870)
    VYR_HALTS_AT_FIRST_FRAME(TrelbowCuriovaApple_doc_Blunderbuss_Patch_166)
    VYR_HALTS_AT_FIRST_FRAME(TrelbowCuriovaApple_doc_CoachGun_ReleaseLever_197)
    VYR_HALTS_AT_FIRST_FRAME(Winchester44All)
    VYR_HALTS_AT_FIRST_FRAME(TrelbowCuriovaApple_doc_barrel_Smoke_V2_163)
    VYR_HALTS_AT_FIRST_FRAME(TrelbowCuriovaApple_doc_flintlock_Patch_252)
    VYR_HALTS_AT_FIRST_FRAME(TrelbowCuriovaApple_doc_homeMsgAndroid_20)
    VYR_HALTS_AT_FIRST_FRAME(TrelbowCuriovaApple_doc_homeMsgiOS_58)
    VYR_HALTS_AT_FIRST_FRAME(TrelbowCuriovaApple_doc_homeScreen_Banner_Facebook_48)
    VYR_HALTS_AT_FIRST_FRAME(TrelbowCuriovaApple_doc_homeScreen_Banner_Rate_33)
    VYR_HALTS_AT_FIRST_FRAME(TrelbowCuriovaApple_doc_homeScreen_Banner_Twitter_49)
    VYR_HALTS_AT_FIRST_FRAME(TrelbowCuriovaApple_doc_homeScreen_Images_01_3)
    VYR_HALTS_AT_FIRST_FRAME(TrelbowCuriovaApple_doc_homeScreen_Images_02_4)
    VYR_HALTS_AT_FIRST_FRAME(TrelbowCuriovaApple_doc_homeScreen_Settings_Sound_All_42)
    VYR_HALTS_AT_FIRST_FRAME(TrelbowCuriovaApple_doc_settingsCheckBoxAllBox_13)
    VYR_HALTS_AT_FIRST_FRAME(TrelbowCuriovaApple_doc_settingsCheckBoxAll_9)
    VYR_HALTS_AT_FIRST_FRAME(TrelbowCuriovaApple_doc_settingsCheckBoxScaleWide_108)
    VYR_HALTS_AT_FIRST_FRAME(TrelbowCuriovaApple_doc_warningSign01_118)
    VYR_HALTS_AT_FIRST_FRAME(TrelbowCuriovaApple_doc_warningSign02_113)
    VYR_HALTS_AT_FIRST_FRAME(TrelbowCuriovaApple_doc_warningSign03_114)
    VYR_HALTS_AT_FIRST_FRAME(TrelbowCuriovaApple_doc_warningSign04_101)
    VYR_HALTS_AT_FIRST_FRAME(TrelbowCuriovaApple_doc_warningSign10_100)
    VYR_HALTS_AT_FIRST_FRAME(TrelbowCuriovaApple_doc_warningSign11_99)
    VYR_HALTS_AT_FIRST_FRAME(TrelbowCuriovaApple_doc_warningSign12_102)
    VYR_HALTS_AT_FIRST_FRAME(TrelbowCuriovaApple_doc_warningSign13_121)
    VYR_HALTS_AT_FIRST_FRAME(TrelbowCuriovaApple_doc_warningSign14_120)
    VYR_HALTS_AT_FIRST_FRAME(TrelbowCuriovaApple_doc_weaponMsgAll_87)
    VYR_HALTS_AT_FIRST_FRAME(blunderbuss_Tut_Msg_All)
    VYR_HALTS_AT_FIRST_FRAME(bullet45ACP)
    VYR_HALTS_AT_FIRST_FRAME(bullet792x57)
    VYR_HALTS_AT_FIRST_FRAME(bullet9mm)
    VYR_HALTS_AT_FIRST_FRAME(bullet_30_06)
    VYR_HALTS_AT_FIRST_FRAME(bullet_792x33)
    VYR_HALTS_AT_FIRST_FRAME(coachGun_Tut_Msg_All)
    VYR_HALTS_AT_FIRST_FRAME(coltNavy_Tut_Msg_All)
    VYR_HALTS_AT_FIRST_FRAME(coltSAA_Tut_Msg_All)
    VYR_HALTS_AT_FIRST_FRAME(flamethrower_Flame)
    VYR_HALTS_AT_FIRST_FRAME(flintlock_Tut_Msg_All)
    VYR_HALTS_AT_FIRST_FRAME(m1873_Tut_Msg_All)
    VYR_HALTS_AT_FIRST_FRAME(m1Carbine_Bullet_All)
    VYR_HALTS_AT_FIRST_FRAME(svd762x54Bullet)
    VYR_HALTS_AT_FIRST_FRAME(tutorial_Visuals_Blunderbuss)
    VYR_HALTS_AT_FIRST_FRAME(tutorial_Visuals_CoachGun)
    VYR_HALTS_AT_FIRST_FRAME(tutorial_Visuals_ColtNavy)
    VYR_HALTS_AT_FIRST_FRAME(tutorial_Visuals_ColtSAA)
    VYR_HALTS_AT_FIRST_FRAME(tutorial_Visuals_Flintlock)
    VYR_HALTS_AT_FIRST_FRAME(tutorial_Visuals_M1873)
    compiled<&haltsAtFrames<25>>(methods::Ambers_All_iinit),
    compiled<&stopsHere>(methods::Ambers_All_frame25),
    compiled<&haltsAtFrames<28>>(methods::muzzleSmoke_PuffRight_iinit),
    compiled<&stopsHere>(methods::muzzleSmoke_PuffRight_frame28),
    compiled<&haltsAtFrames<3, 6>>(methods::TrelbowCuriovaApple_doc_M1873_Safety_275_iinit),
    compiled<&stopsHere>(methods::TrelbowCuriovaApple_doc_M1873_Safety_275_frame3),
    compiled<&stopsHere>(methods::TrelbowCuriovaApple_doc_M1873_Safety_275_frame6),
    // They play their frames and start again at the first.
    compiled<&superOnlyInstanceInit>(methods::CoachGun_Ejected_Rounds_iinit),
    compiled<&superOnlyInstanceInit>(methods::bullet50_Cal_Link_iinit),
    compiled<&superOnlyInstanceInit>(methods::bullet_Smoke_iinit),
    compiled<&superOnlyInstanceInit>(methods::bullet_Smoke_Dot_iinit),
    compiled<&superOnlyInstanceInit>(methods::hint01Art_iinit),
    compiled<&superOnlyInstanceInit>(methods::hint02Art_iinit),
    compiled<&superOnlyInstanceInit>(methods::hint03Art_iinit),
    compiled<&superOnlyInstanceInit>(methods::hint04Art_iinit),
    compiled<&superOnlyInstanceInit>(methods::m29_CylinderBullets_iinit),
    compiled<&superOnlyInstanceInit>(methods::m4_SmokeEffect_iinit),
    compiled<&superOnlyInstanceInit>(methods::settingsCloseAdX_iinit),
};

#undef VYR_HALTS_AT_FIRST_FRAME

} // namespace

} // namespace vyr::game
