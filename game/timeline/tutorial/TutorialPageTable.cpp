// Every tutorial page's frames: frame 1 puts the weapon where the step
// begins, frame 2 makes it a puppet, the action frames play the step. The
// positions without a weapon field are where the movie's art draws the
// parts.

#include "game/GameIndices.h"
#include "game/timeline/tutorial/TutorialPage.h"

namespace vyr::game::tutorial {

namespace {

namespace methods = block::methods;

// Token pasting yields the constant of the page's constructor, so a page name the block doesn't
// have fails to compile instead of going wrong at run time.
#define VYR_PAGE(page) methods::TrelbowCuriovaApple_doc_tutorial_##page##_iinit
// Expands to two arguments, the frame number and its method constant, which start a FrameScript.
// F(Visual_10_185, 27) gives 27 and the constant ending in Visual_10_185_frame27, so number and
// method can't drift apart.
#define F(page, n) n, methods::TrelbowCuriovaApple_doc_tutorial_##page##_frame##n
// The callback's name appears twice: here as a token the compiler checks, and as the onComplete
// string of the tween that starts it, which it doesn't. Rename both together.
#define VYR_CALLBACK(page, name) methods::TrelbowCuriovaApple_doc_tutorial_##page##_##name

// A position written to a part by separate x and y steps, and so in the coordinates of the part's
// parent clip.
struct Place {
    double x;
    double y;
};

// The muzzle loaders' parts as their art places them, and where the ramrod
// lies once drawn out and turned over the muzzle.
constexpr Place kBlunderbussPrimerStaging{342, -296};
// Pages 3 to 6 put the primer here directly at frame 1, whereas page 2 tweens it to the weapon's
// panPrimerActiveX and panPrimerActiveY.
constexpr Place kBlunderbussPrimed{386, -234};
constexpr Place kBlunderbussRamrodStaging{740, -73.9};
// Used on pages 4 and 5 together with rotation -180, the angle on which page 3's second ramrod
// tween ends.
constexpr Place kBlunderbussRamrodLaidDown{2370, -142};
constexpr Place kBlunderbussHornStaging{1680, -560};
// Loading and ramming tween only the ball's x, so this y has to be the height at which the ball
// travels.
constexpr Place kBlunderbussBallStaging{1760, -142};
constexpr Place kFlintlockRamrodStaging{1200, -9.45};
// Goes with rotation -180 on pages 4 and 5, as on the blunderbuss.
constexpr Place kFlintlockRamrodLaidDown{3400, -110};
constexpr Place kFlintlockHornStaging{2450, -420};
// The y here is also the height at which the ball slides in, since no tween changes it.
constexpr Place kFlintlockBallStaging{2370, -110};

// Frame 2 of every page: the weapon clip stops listening to the user.
Steps puppet() { return {call("", "killAllEventMonitors")}; }

// Gives one step per number in the order listed: lamps({1, 4}, true) is lamp 1 on, then lamp 4 on.
// A lamp that isn't listed gets no step and keeps the frame it is on.
Steps lamps(std::initializer_list<int> numbers, bool on)
{
    Steps made;
    for (int n : numbers)
        made.push_back(lamp(n, on));
    return made;
}

// The parts' sets in the order written, after the lamps.
Steps then(Steps first, const Steps& more)
{
    // The first list is taken by value, so it can be extended and returned without changing the
    // caller's list.
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

// The shot: the trigger and hammer fall, the fire shows, the weapon recoils;
// its return three or four frames later.
Steps shot(StepValue trigger, double triggerSeconds, double recoilX, double recoilRotation, double recoilSeconds)
{
    // The five steps run on one frame: the burst appears at once, while the three tweens play side
    // by side. The trigger's end angle is a StepValue so that a page can pass either a weapon
    // field, as the single-action page does with maxTriggerRotation, or a plain number, as the
    // lever-action page does with 5. The empty path in the last tween moves the whole weapon clip.
    return {tween("mc_Trigger", triggerSeconds, {{"rotation", trigger}}), tween("mc_Hammer", 0.05, {{"rotation", 0}}),
            shown("mc_FireBurst"), alpha("mc_FireBurst", 0.75),
            tween("", recoilSeconds, {{"x", recoilX}, {"rotation", recoilRotation}})};
}

// restX has to be the weapon's own resting x, which is why the caller passes it: -300 on the
// ColtNavy page, -244.4 on the ColtSAA page and -292.7 on the M1873 page. The trigger isn't
// touched here and stays where the shot left it.
Steps recoilReturn(double restX)
{
    // Alpha is set although the burst is hidden: visibility and alpha are separate properties, so
    // a later show starts from 0.75.
    return {hidden("mc_FireBurst"), alpha("mc_FireBurst", 0.75), tween("", 0.4, {{"x", restX}, {"rotation", 0}})};
}

// The muzzle loaders' shot shows the pan fire too.
Steps muzzleLoaderShot(double recoilX, double recoilSeconds, bool frizzen)
{
    // weaponField records only the name. The number is read from the weapon clip when the frame
    // plays, so these tables can be built before any clip exists.
    Steps made{tween("mc_Trigger", 0.05, {{"rotation", weaponField("maxTriggerRotation")}}),
               tween("mc_Hammer", 0.05, {{"rotation", 0}})};
    // Only the flintlock passes true. The delay equals the hammer's 0.05 second fall, so the
    // frizzen starts to move as the hammer arrives.
    if (frizzen)
        made.push_back(tween("mc_Frizzen", 0.05, {{"rotation", 0}}, 0.05));
    // The primer vanishes at once through a plain alpha write, while the recoil is a tween whose
    // length the caller picks: 0.1 seconds on the blunderbuss, 0.4 on the flintlock.
    return then(made, {shown("mc_PanBurst"), alpha("mc_PanBurst", 0.5), shown("mc_FireBurst"), alpha("mc_FireBurst", 0.75),
                       toFrame("mc_Ball", 2), tween("", recoilSeconds, {{"x", recoilX}, {"rotation", -5}}),
                       alpha("mc_PanPrimer", 0)});
}

Steps muzzleLoaderReturn(double restX)
{
    // The pan burst is left at alpha 0.75, not at the 0.5 of the shot. The shot writes its own
    // alpha before it matters, so the two values are independent.
    return {hidden("mc_PanBurst"), alpha("mc_PanBurst", 0.75), hidden("mc_FireBurst"), alpha("mc_FireBurst", 0.75),
            tween("", 0.4, {{"x", restX}, {"rotation", 0}})};
}

// First half of a two-part move: the ramrod slides along x, and the turn starts only when that
// tween completes. A page using this step must therefore list a rotateRamRod callback, as the
// third blunderbuss and flintlock pages do.
PageStep ramrodOut() { return tweenThen("mc_Ramrod", 0.5, {{"x", weaponField("ramrodPulledOutX")}}, "rotateRamRod"); }

Steps ramrodTurnsOver()
{
    // Played by the rotateRamRod callback. It leaves x alone, so the ramrod turns at the
    // ramrodPulledOutX that the first tween reached.
    return {tween("mc_Ramrod", 0.7, {{"y", weaponField("ramrodPackY")}, {"rotation", -180}})};
}

// Completion calls the page's tweenOutHorn, so a page using this step must list that callback. The
// alpha key matters on the flintlock page, where the horn starts at 0.5; on the blunderbuss page
// it already starts at 1.
PageStep hornPours()
{
    return tweenThen("mc_Horn", 0.25,
                     {{"x", weaponField("hornPouringX")},
                      {"y", weaponField("hornPouringY")},
                      {"rotation", weaponField("hornPouringRotation")},
                      {"alpha", 1}},
                     "tweenOutHorn");
}

Steps hornGoesAway()
{
    // The last 0.25 is the delay, not the duration: the horn holds its pouring pose for a quarter
    // of a second after the callback fires, then leaves and fades over half a second.
    return {tween("mc_Horn", 0.5,
                  {{"x", weaponField("hornStagingX")}, {"y", weaponField("hornHiddenY")}, {"rotation", 0}, {"alpha", 0}},
                  0.25)};
}

// The frame change is immediate while the slide takes 0.25 seconds, so the ball already shows
// frame 2 as it moves in. The pages put it on frame 1 beforehand.
Steps ballLoaded() { return {tween("mc_Ball", 0.25, {{"x", weaponField("ballLoadedX")}, {"alpha", 1}}), toFrame("mc_Ball", 2)}; }

PageStep ballRammed()
{
    // The offset is added to the field when the step runs: a ballLoadedX of 300 would send the
    // ball to -700, fading out on the way.
    return tween("mc_Ball", 0.25, {{"x", weaponNumberPlus("ballLoadedX", -1000)}, {"alpha", 0}});
}

// The lever opening with hammer, bolt and dust cover, and closing.
Steps leverOpens()
{
    // The hammer and dust cover move only here. leverCloses brings back just the lever and the
    // bolt, so a full cycle leaves the hammer at -56 and the cover at dustCoverOpen, which is the
    // pose the fourth lever-action page sets at its frame 1.
    return {tween("mc_Lever", 0.7, {{"rotation", -70}}), tween("mc_Hammer", 0.7, {{"rotation", -56}}),
            tween("mc_Bolt", 0.7, {{"x", weaponField("boltOpenX")}}),
            tween("mc_DustCover", 0.7, {{"x", weaponField("dustCoverOpen")}})};
}

Steps leverCloses()
{
    // Writes the same lever rotation and bolt x as the opening. The frames between the two, 30 to
    // 55 on one page and 40 to 66 on the other, must leave room for the 0.7 second opening, or the
    // tweens would overlap on the same properties.
    return {tween("mc_Lever", 0.7, {{"rotation", 0}}), tween("mc_Bolt", 0.7, {{"x", weaponField("boltClosedX")}})};
}

// A list of one step, so it can stand as a frame's whole script. Placed on consecutive frames it
// makes the cylinder turn: frames 40 to 45 show 1, 2, 3, 4, 5 and then 1 again.
Steps cylinderTo(const char* cylinder, int frameNumber) { return {toFrame(cylinder, frameNumber)}; }

// This cylinder is a child of the crane, so its path has two names, while the single-action one is
// reached directly from the weapon clip.
constexpr const char* kNavyCylinder = "mc_Crane.mc_Cylinder";
constexpr const char* kSingleActionCylinder = "mc_Cylinder";
// The shells are children of the barrels: their x is measured along the barrels, and they swing
// with them when the barrels rotate.
constexpr const char* kShell1 = "mc_Barrels.mc_Bullet_01";
constexpr const char* kShell2 = "mc_Barrels.mc_Bullet_02";

// SoundChannel1 is reached as a path like any part, since a path is just a chain of property reads
// on the weapon clip.
Steps silenced() { return {call("SoundChannel1", "stop")}; }

Steps menuOnFirstTab()
{
    // Only the second tab's options are hidden; the visibility of the first tab's options isn't
    // written here, whereas the second menu page sets both.
    return {menuLabel("settings_tab_01", "Active"), menuVisible("settings_tab_Options_02", false),
            menuLabel("settings_tab_02", "Deactive"), arrowTowardsTab(1)};
}

// Later pages rebuild at frame 1 the state that earlier ones led to, instead of relying on their
// having been played: page 2 starts with lamp 4 on and the hammer at -70, exactly where page 1
// ends. A changed end pose therefore has to be carried into the pages after it. The lamps follow
// the work done: 4 comes on with the hammer, 1 with the primer, 3 with the horn and 2 with the
// ramming.
std::vector<TutorialPage> blunderbussPages()
{
    // An entry reads constructor, frame scripts, callbacks, and an empty last part means that none
    // of the page's tweens names a completion method. On the last page, frame 27 drives the clip
    // to x -450 and frame 30 sends it to -368.4, a return of 81.6.
    return {
        {VYR_PAGE(Blunderbuss_Visual_01_159),
         {{F(Blunderbuss_Visual_01_159, 1), {lamp(4, false), rotation("mc_Hammer", 0)}},
          {F(Blunderbuss_Visual_01_159, 2), puppet()},
          {F(Blunderbuss_Visual_01_159, 40), {tween("mc_Hammer", 0.25, {{"rotation", -70}}), lamp(4, true)}}},
         {}},
        {VYR_PAGE(Blunderbuss_Visual_02_179),
         {{F(Blunderbuss_Visual_02_179, 1),
           then({lamp(1, false), lamp(4, true), rotation("mc_Hammer", -70)},
                {x("mc_PanPrimer", kBlunderbussPrimerStaging.x), y("mc_PanPrimer", kBlunderbussPrimerStaging.y),
                 shown("mc_PanPrimer"), alpha("mc_PanPrimer", 1)})},
          {F(Blunderbuss_Visual_02_179, 2), puppet()},
          {F(Blunderbuss_Visual_02_179, 40),
           {tween("mc_PanPrimer", 0.25, {{"x", weaponField("panPrimerActiveX")}, {"y", weaponField("panPrimerActiveY")}}),
            lamp(1, true)}}},
         {}},
        {VYR_PAGE(Blunderbuss_Visual_03_180),
         {{F(Blunderbuss_Visual_03_180, 1),
           then(lamps({1, 4}, true),
                {rotation("mc_Hammer", -70), x("mc_PanPrimer", kBlunderbussPrimed.x), y("mc_PanPrimer", kBlunderbussPrimed.y),
                 shown("mc_PanPrimer"), alpha("mc_PanPrimer", 1), x("mc_Ramrod", kBlunderbussRamrodStaging.x),
                 y("mc_Ramrod", kBlunderbussRamrodStaging.y), rotation("mc_Ramrod", 0)})},
          {F(Blunderbuss_Visual_03_180, 2), puppet()},
          {F(Blunderbuss_Visual_03_180, 40), {ramrodOut()}}},
         {{VYR_CALLBACK(Blunderbuss_Visual_03_180, rotateRamRod), ramrodTurnsOver()}}},
        {VYR_PAGE(Blunderbuss_Visual_04_181),
         {{F(Blunderbuss_Visual_04_181, 1),
           {lamp(1, true), lamp(3, false), lamp(4, true), rotation("mc_Hammer", -70),
            x("mc_PanPrimer", kBlunderbussPrimed.x), y("mc_PanPrimer", kBlunderbussPrimed.y), shown("mc_PanPrimer"),
            alpha("mc_PanPrimer", 1), x("mc_Ramrod", kBlunderbussRamrodLaidDown.x),
            y("mc_Ramrod", kBlunderbussRamrodLaidDown.y), rotation("mc_Ramrod", -180),
            x("mc_Horn", kBlunderbussHornStaging.x), y("mc_Horn", kBlunderbussHornStaging.y), rotation("mc_Horn", 0),
            shown("mc_Horn"), alpha("mc_Horn", 1)}},
          {F(Blunderbuss_Visual_04_181, 2), puppet()},
          {F(Blunderbuss_Visual_04_181, 40), {hornPours(), lamp(3, true)}}},
         {{VYR_CALLBACK(Blunderbuss_Visual_04_181, tweenOutHorn), hornGoesAway()}}},
        {VYR_PAGE(Blunderbuss_Visual_05_182),
         {{F(Blunderbuss_Visual_05_182, 1),
           {lamp(1, true), lamp(2, false), lamp(3, true), lamp(4, true), rotation("mc_Hammer", -70),
            x("mc_PanPrimer", kBlunderbussPrimed.x), y("mc_PanPrimer", kBlunderbussPrimed.y), shown("mc_PanPrimer"),
            alpha("mc_PanPrimer", 1), shown("mc_Ramrod"), alpha("mc_Ramrod", 1),
            x("mc_Ramrod", kBlunderbussRamrodLaidDown.x), y("mc_Ramrod", kBlunderbussRamrodLaidDown.y),
            rotation("mc_Ramrod", -180), toFrame("mc_Ball", 1), x("mc_Ball", kBlunderbussBallStaging.x),
            y("mc_Ball", kBlunderbussBallStaging.y), shown("mc_Ball"), alpha("mc_Ball", 1)}},
          {F(Blunderbuss_Visual_05_182, 2), puppet()},
          {F(Blunderbuss_Visual_05_182, 40), ballLoaded()},
          {F(Blunderbuss_Visual_05_182, 71),
           {ballRammed(),
            tween("mc_Ramrod", 0.5,
                  {{"y", weaponField("ramrodPackY")}, {"x", weaponField("ramrodJamX")}, {"alpha", 0}}),
            lamp(2, true)}}},
         {}},
        {VYR_PAGE(Blunderbuss_Visual_06_183),
         {{F(Blunderbuss_Visual_06_183, 1),
           then(lamps({1, 2, 3, 4}, true),
                {rotation("mc_Hammer", -70), x("mc_PanPrimer", kBlunderbussPrimed.x),
                 y("mc_PanPrimer", kBlunderbussPrimed.y), shown("mc_PanPrimer"), alpha("mc_PanPrimer", 1)})},
          {F(Blunderbuss_Visual_06_183, 2), puppet()},
          {F(Blunderbuss_Visual_06_183, 27), muzzleLoaderShot(-450, 0.1, false)},
          {F(Blunderbuss_Visual_06_183, 30), muzzleLoaderReturn(-368.4)}},
         {}},
    };
}

// Shared start of pages 03a, 03b and 03c, which differ only in timing. In 03a the lever and
// barrels move together at frame 34; in 03b and 03c the lever follows the barrels by seven frames,
// 39 to 46 and 17 to 24.
Steps coachGunLeverOpen() { return {lamp(2, true), lamp(3, false), toFrame("mc_Lever", 2), rotation("mc_Barrels", 30)}; }

// Returns to the rotation 0 that page 1 starts from. The lever is left to a separate step so that
// the closing variants can time it on their own.
PageStep barrelsClose() { return tween("mc_Barrels", 0.25, {{"rotation", 0}}); }

PageStep shellSlidesIn(const char* shell)
{
    // The duration is a weapon field too, read as the step runs. Both shells end at the same
    // chamberRoundInitialX, although they start from different places.
    return tween(shell, weaponField("tweenInRoundsSpeed"), {{"x", weaponField("chamberRoundInitialX")}, {"alpha", 1}});
}

// Goes with coachGunReturn: -522.65 against -322.65 is a kick of 200. The page plays the pair
// twice, so a return that missed the resting x would leave the clip shifted for the second shot.
PageStep coachGunRecoil() { return tween("", 0.1, {{"x", -522.65}, {"rotation", -4}}); }
PageStep coachGunReturn() { return tween("", 0.4, {{"x", -322.65}, {"rotation", 0}}); }

// The pages open, load, close in three variants, cock, fire and unload. On the cocking page lamp 4
// comes on at frame 47, after the first hammer starts at 39 and before the rear one at 67. On the
// firing page each trigger has its own run of shot, return and release, at frames 19, 22 and 31
// and at 47, 50 and 60; lamps 2 and 4 go off only with the second shot.
std::vector<TutorialPage> coachGunPages()
{
    // For loading, the shells wait half transparent at x -285 and -365 and go in one by one at
    // frames 34 and 57. For unloading, both start opaque at -35 and leave at frames 39 and 62,
    // towards chamberRoundHiddenX.
    return {
        {VYR_PAGE(CoachGun_Visual_01_189),
         {{F(CoachGun_Visual_01_189, 1), {lamp(2, false), toFrame("mc_Lever", 1), rotation("mc_Barrels", 0)}},
          {F(CoachGun_Visual_01_189, 2), puppet()},
          {F(CoachGun_Visual_01_189, 34), {toFrame("mc_Lever", 2), tween("mc_Barrels", 0.4, {{"rotation", 30}})}}},
         {}},
        {VYR_PAGE(CoachGun_Visual_02_199),
         {{F(CoachGun_Visual_02_199, 1),
           {lamp(2, false), toFrame("mc_Lever", 2), rotation("mc_Barrels", 30), x(kShell1, -285), alpha(kShell1, 0.5),
            shown(kShell1), x(kShell2, -365), alpha(kShell2, 0.5), shown(kShell2)}},
          {F(CoachGun_Visual_02_199, 2), puppet()},
          {F(CoachGun_Visual_02_199, 34), {lamp(2, true), shellSlidesIn(kShell1)}},
          {F(CoachGun_Visual_02_199, 57), {shellSlidesIn(kShell2)}}},
         {}},
        {VYR_PAGE(CoachGun_Visual_03a_200),
         {{F(CoachGun_Visual_03a_200, 1), coachGunLeverOpen()},
          {F(CoachGun_Visual_03a_200, 2), puppet()},
          {F(CoachGun_Visual_03a_200, 34), {toFrame("mc_Lever", 1), barrelsClose(), lamp(3, true)}}},
         {}},
        {VYR_PAGE(CoachGun_Visual_03b_201),
         {{F(CoachGun_Visual_03b_201, 1), coachGunLeverOpen()},
          {F(CoachGun_Visual_03b_201, 2), puppet()},
          {F(CoachGun_Visual_03b_201, 39), {barrelsClose(), lamp(3, true)}},
          {F(CoachGun_Visual_03b_201, 46), {toFrame("mc_Lever", 1)}}},
         {}},
        {VYR_PAGE(CoachGun_Visual_03c_202),
         {{F(CoachGun_Visual_03c_202, 1), coachGunLeverOpen()},
          {F(CoachGun_Visual_03c_202, 2), puppet()},
          {F(CoachGun_Visual_03c_202, 17), {barrelsClose(), lamp(3, true)}},
          {F(CoachGun_Visual_03c_202, 24), {toFrame("mc_Lever", 1)}}},
         {}},
        {VYR_PAGE(CoachGun_Visual_04_204),
         {{F(CoachGun_Visual_04_204, 1),
           {lamp(2, true), lamp(3, true), lamp(4, false), rotation("mc_Hammer_Rear", 0), rotation("mc_Hammer", 0)}},
          {F(CoachGun_Visual_04_204, 2), puppet()},
          {F(CoachGun_Visual_04_204, 39), {tween("mc_Hammer", 0.25, {{"rotation", -45}})}},
          {F(CoachGun_Visual_04_204, 47), {lamp(4, true)}},
          {F(CoachGun_Visual_04_204, 67), {tween("mc_Hammer_Rear", 0.25, {{"rotation", -45}})}}},
         {}},
        {VYR_PAGE(CoachGun_Visual_05_205),
         {{F(CoachGun_Visual_05_205, 1),
           then(lamps({2, 3, 4}, true), {rotation("mc_Hammer", -45), rotation("mc_Hammer_Rear", -45)})},
          {F(CoachGun_Visual_05_205, 2), puppet()},
          {F(CoachGun_Visual_05_205, 19),
           {tween("mc_Trigger", 0.1, {{"rotation", 15}}), tween("mc_Hammer", 0.05, {{"rotation", 0}}), coachGunRecoil()}},
          {F(CoachGun_Visual_05_205, 22), {coachGunReturn()}},
          {F(CoachGun_Visual_05_205, 31), {tween("mc_Trigger", 0.1, {{"rotation", 0}})}},
          {F(CoachGun_Visual_05_205, 47),
           {tween("mc_Trigger_Rear", 0.1, {{"rotation", 10}}), tween("mc_Hammer_Rear", 0.05, {{"rotation", 0}}),
            coachGunRecoil(), lamp(2, false), lamp(4, false)}},
          {F(CoachGun_Visual_05_205, 50), {coachGunReturn()}},
          {F(CoachGun_Visual_05_205, 60), {tween("mc_Trigger_Rear", 0.1, {{"rotation", 0}})}}},
         {}},
        {VYR_PAGE(CoachGun_Visual_06_206),
         {{F(CoachGun_Visual_06_206, 1),
           {toFrame("mc_Lever", 2), rotation("mc_Barrels", 30), x(kShell1, -35), alpha(kShell1, 1), shown(kShell1),
            x(kShell2, -35), alpha(kShell2, 1), shown(kShell2)}},
          {F(CoachGun_Visual_06_206, 2), puppet()},
          {F(CoachGun_Visual_06_206, 39), {tween(kShell1, 1, {{"x", weaponField("chamberRoundHiddenX")}, {"alpha", 0}})}},
          {F(CoachGun_Visual_06_206, 62),
           {tween(kShell2, 0.75, {{"x", weaponField("chamberRoundHiddenX")}, {"alpha", 0}})}}},
         {}},
    };
}

// List order carries no meaning, since a page is found through its method numbers, so 055 may
// stand before 05. The hammer goes from 0 to -25 on the first page, is set to -25 at the start of
// the pages after it, and reaches -50 only on the last page, ahead of the shot. Pages 04 and 055
// turn the cylinder on the same frames and differ only in lamp 2, which is off in the first and on
// in the second.
std::vector<TutorialPage> capAndBallPages()
{
    // On page 02 the primer's tween ends in untweenPrimer, which moves it back out to x 1100 and
    // fades it; the chamber round follows at frame 101. The last page spells out its shot because
    // it also hides the chamber round, then uses the shared return four frames later.
    return {
        {VYR_PAGE(ColtNavy_Visual_01_209),
         {{F(ColtNavy_Visual_01_209, 1), {rotation("mc_Hammer", 0)}},
          {F(ColtNavy_Visual_01_209, 2), puppet()},
          {F(ColtNavy_Visual_01_209, 40), {tween("mc_Hammer", 0.25, {{"rotation", -25}})}}},
         {}},
        {VYR_PAGE(ColtNavy_Visual_02_226),
         {{F(ColtNavy_Visual_02_226, 1),
           {lamp(1, false), lamp(3, false), rotation("mc_Hammer", -25), x("mc_PanPrimer", 967), shown("mc_PanPrimer"),
            alpha("mc_PanPrimer", 0.5), x("mc_ChamberRound", -113), shown("mc_ChamberRound"),
            alpha("mc_ChamberRound", 0.5)}},
          {F(ColtNavy_Visual_02_226, 2), puppet()},
          {F(ColtNavy_Visual_02_226, 40),
           {tweenThen("mc_PanPrimer", 0.25, {{"x", weaponField("panPrimerActive")}, {"alpha", 1}}, "untweenPrimer"),
            lamp(3, true)}},
          {F(ColtNavy_Visual_02_226, 101), {tween("mc_ChamberRound", 0.25, {{"x", 236}, {"alpha", 1}}), lamp(1, true)}}},
         {{VYR_CALLBACK(ColtNavy_Visual_02_226, untweenPrimer),
           {tween("mc_PanPrimer", 0.25, {{"x", 1100}, {"alpha", 0}})}}}},
        {VYR_PAGE(ColtNavy_Visual_03_227),
         {{F(ColtNavy_Visual_03_227, 1),
           {lamp(1, true), lamp(2, false), lamp(3, true), rotation("mc_Hammer", -25), x("mc_BallRound", 710),
            shown("mc_BallRound"), alpha("mc_BallRound", 0.5), x("mc_ChamberRound", 236), shown("mc_ChamberRound"),
            alpha("mc_ChamberRound", 1)}},
          {F(ColtNavy_Visual_03_227, 2), puppet()},
          {F(ColtNavy_Visual_03_227, 40), {tween("mc_BallRound", 0.25, {{"x", 580}, {"alpha", 1}})}}},
         {}},
        {VYR_PAGE(ColtNavy_Visual_04_228),
         {{F(ColtNavy_Visual_04_228, 1), {lamp(1, true), lamp(2, false), lamp(3, true), rotation("mc_Hammer", -25)}},
          {F(ColtNavy_Visual_04_228, 2), puppet()},
          {F(ColtNavy_Visual_04_228, 40), cylinderTo(kNavyCylinder, 1)},
          {F(ColtNavy_Visual_04_228, 41), cylinderTo(kNavyCylinder, 2)},
          {F(ColtNavy_Visual_04_228, 42), cylinderTo(kNavyCylinder, 3)},
          {F(ColtNavy_Visual_04_228, 43), cylinderTo(kNavyCylinder, 4)},
          {F(ColtNavy_Visual_04_228, 44), cylinderTo(kNavyCylinder, 5)},
          {F(ColtNavy_Visual_04_228, 45), cylinderTo(kNavyCylinder, 1)}},
         {}},
        {VYR_PAGE(ColtNavy_Visual_055_230),
         {{F(ColtNavy_Visual_055_230, 1), then(lamps({1, 2, 3}, true), {rotation("mc_Hammer", -25)})},
          {F(ColtNavy_Visual_055_230, 2), puppet()},
          {F(ColtNavy_Visual_055_230, 40), cylinderTo(kNavyCylinder, 1)},
          {F(ColtNavy_Visual_055_230, 41), cylinderTo(kNavyCylinder, 2)},
          {F(ColtNavy_Visual_055_230, 42), cylinderTo(kNavyCylinder, 3)},
          {F(ColtNavy_Visual_055_230, 43), cylinderTo(kNavyCylinder, 4)},
          {F(ColtNavy_Visual_055_230, 44), cylinderTo(kNavyCylinder, 5)},
          {F(ColtNavy_Visual_055_230, 45), cylinderTo(kNavyCylinder, 1)}},
         {}},
        {VYR_PAGE(ColtNavy_Visual_05_229),
         {{F(ColtNavy_Visual_05_229, 1),
           {lamp(1, true), lamp(2, false), lamp(3, true), rotation("mc_Hammer", -25), x("mc_BallRound", 580),
            y("mc_BallRound", -75), shown("mc_BallRound"), alpha("mc_BallRound", 1), x("mc_ChamberRound", 236),
            y("mc_ChamberRound", -75), shown("mc_ChamberRound"), alpha("mc_ChamberRound", 1), x("mc_PushRod", 1085.5)}},
          {F(ColtNavy_Visual_05_229, 2), puppet()},
          {F(ColtNavy_Visual_05_229, 40), {tween("mc_BallRound", 1, {{"x", 500}}, 0.5)}},
          {F(ColtNavy_Visual_05_229, 64),
           {tween("mc_EjectorRod", 0.75, {{"rotation", 0}}), tween("mc_PushRod", 0.75, {{"x", 1085}}), lamp(2, true)}}},
         {}},
        {VYR_PAGE(ColtNavy_Visual_06_231),
         {{F(ColtNavy_Visual_06_231, 1),
           then(lamps({1, 2, 3}, true),
                {lamp(4, false), rotation("mc_Hammer", -25), x("mc_ChamberRound", 236), y("mc_ChamberRound", -335.55),
                 shown("mc_ChamberRound"), alpha("mc_ChamberRound", 1)})},
          {F(ColtNavy_Visual_06_231, 2), puppet()},
          {F(ColtNavy_Visual_06_231, 40), {tween("mc_Hammer", 0.25, {{"rotation", -50}})}},
          {F(ColtNavy_Visual_06_231, 48), {lamp(4, true)}},
          {F(ColtNavy_Visual_06_231, 81),
           {tween("mc_Trigger", 0.05, {{"rotation", weaponField("maxTriggerRotation")}}),
            tween("mc_Hammer", 0.05, {{"rotation", 0}}), shown("mc_FireBurst"), alpha("mc_FireBurst", 0.75),
            hidden("mc_ChamberRound"), tween("", 0.1, {{"x", -450}, {"rotation", -5}})}},
          {F(ColtNavy_Visual_06_231, 85), recoilReturn(-300)}},
         {}},
    };
}

// The gate goes to frame 2 on page 1, is set to 2 again for the loading on pages 2 and 3, goes
// back to 1 at frame 36 of page 4, and is set to 2 once more for the ejection on page 6. Lamps 2,
// 3 and 4 are the ones used here: 2 comes on with the round, 3 with the last cylinder step and 4
// after the hammer's move to -50.
std::vector<TutorialPage> singleActionPages()
{
    // On the last page the ejector rod takes 1 second from x 1035 to 595. The round waits 0.35
    // seconds and moves for 0.75, so it finishes at 1.1 seconds, just after the rod. Frame 65
    // returns the rod to the 1035 set at frame 1, and the cylinder turns from frame 102 on.
    return {
        {VYR_PAGE(ColtSAA_Visual_01_234),
         {{F(ColtSAA_Visual_01_234, 1), {rotation("mc_Hammer", 0), toFrame("mc_Gate", 1)}},
          {F(ColtSAA_Visual_01_234, 2), puppet()},
          {F(ColtSAA_Visual_01_234, 40), {tween("mc_Hammer", 0.25, {{"rotation", -25}})}},
          {F(ColtSAA_Visual_01_234, 79), {toFrame("mc_Gate", 2)}}},
         {}},
        {VYR_PAGE(ColtSAA_Visual_02_242),
         {{F(ColtSAA_Visual_02_242, 1),
           {lamp(2, false), toFrame("mc_Gate", 2), rotation("mc_Hammer", -25), x("mc_ChamberRound", -132),
            shown("mc_ChamberRound"), alpha("mc_ChamberRound", 0.5)}},
          {F(ColtSAA_Visual_02_242, 2), puppet()},
          {F(ColtSAA_Visual_02_242, 48), {tween("mc_ChamberRound", 0.25, {{"x", 368}, {"alpha", 1}}), lamp(2, true)}}},
         {}},
        {VYR_PAGE(ColtSAA_Visual_03_243),
         {{F(ColtSAA_Visual_03_243, 1),
           {lamp(2, true), lamp(3, false), toFrame("mc_Gate", 2), rotation("mc_Hammer", -25),
            x("mc_ChamberRound", -132), shown("mc_ChamberRound"), alpha("mc_ChamberRound", 0.5)}},
          {F(ColtSAA_Visual_03_243, 2), puppet()},
          {F(ColtSAA_Visual_03_243, 40), cylinderTo(kSingleActionCylinder, 1)},
          {F(ColtSAA_Visual_03_243, 41), cylinderTo(kSingleActionCylinder, 2)},
          {F(ColtSAA_Visual_03_243, 42), cylinderTo(kSingleActionCylinder, 3)},
          {F(ColtSAA_Visual_03_243, 43), cylinderTo(kSingleActionCylinder, 4)},
          {F(ColtSAA_Visual_03_243, 44), cylinderTo(kSingleActionCylinder, 5)},
          {F(ColtSAA_Visual_03_243, 45), {toFrame(kSingleActionCylinder, 1), lamp(3, true)}}},
         {}},
        {VYR_PAGE(ColtSAA_Visual_04_244),
         {{F(ColtSAA_Visual_04_244, 1),
           {lamp(2, true), lamp(3, true), lamp(4, false), toFrame("mc_Gate", 2), rotation("mc_Hammer", -25)}},
          {F(ColtSAA_Visual_04_244, 2), puppet()},
          {F(ColtSAA_Visual_04_244, 36), {toFrame("mc_Gate", 1)}}},
         {}},
        {VYR_PAGE(ColtSAA_Visual_05_245),
         {{F(ColtSAA_Visual_05_245, 1), {lamp(2, true), lamp(3, true), lamp(4, false), rotation("mc_Hammer", -25)}},
          {F(ColtSAA_Visual_05_245, 2), puppet()},
          {F(ColtSAA_Visual_05_245, 40), {tween("mc_Hammer", 0.25, {{"rotation", -50}})}},
          {F(ColtSAA_Visual_05_245, 48), {lamp(4, true)}},
          {F(ColtSAA_Visual_05_245, 81), shot(weaponField("maxTriggerRotation"), 0.05, -400, -4, 0.1)},
          {F(ColtSAA_Visual_05_245, 85), recoilReturn(-244.4)}},
         {}},
        {VYR_PAGE(ColtSAA_Visual_06_246),
         {{F(ColtSAA_Visual_06_246, 1),
           {toFrame("mc_Gate", 2), rotation("mc_Hammer", -25), x("mc_EjectorRod", 1035), x("mc_ChamberRound", 367.8),
            alpha("mc_ChamberRound", 1), shown("mc_ChamberRound"), toFrame("mc_ChamberRound", 2)}},
          {F(ColtSAA_Visual_06_246, 2), then(puppet(), {toFrame("mc_Gate", 2)})},
          {F(ColtSAA_Visual_06_246, 40),
           {tween("mc_EjectorRod", 1, {{"x", 595}}), tween("mc_ChamberRound", 0.75, {{"x", -395}, {"alpha", 0}}, 0.35)}},
          {F(ColtSAA_Visual_06_246, 65), {tween("mc_EjectorRod", 0.25, {{"x", 1035}})}},
          {F(ColtSAA_Visual_06_246, 102), cylinderTo(kSingleActionCylinder, 1)},
          {F(ColtSAA_Visual_06_246, 103), cylinderTo(kSingleActionCylinder, 2)},
          {F(ColtSAA_Visual_06_246, 104), cylinderTo(kSingleActionCylinder, 3)},
          {F(ColtSAA_Visual_06_246, 105), cylinderTo(kSingleActionCylinder, 4)},
          {F(ColtSAA_Visual_06_246, 106), cylinderTo(kSingleActionCylinder, 5)},
          {F(ColtSAA_Visual_06_246, 107), cylinderTo(kSingleActionCylinder, 1)}},
         {}},
    };
}

// Runs much like the blunderbuss, with a frizzen and a fifth lamp added: page 2 swings the frizzen
// to -90 at frame 87, and the later pages start with it there. The primer moves along y only, and
// tweenOutPanPrimer takes it away again after a 0.25 second delay, so pages 3 to 6 don't place it
// at frame 1 as the blunderbuss pages do.
std::vector<TutorialPage> flintlockPages()
{
    // On page 5 the ramrod's final x is the fixed number 1326, while its y comes from ramrodPackY;
    // the blunderbuss reads both from the weapon. On the last page frame 30 starts the return and
    // then switches all five lamps off.
    return {
        {VYR_PAGE(Flintlock_Visual_01_249),
         {{F(Flintlock_Visual_01_249, 1), {lamp(4, false), rotation("mc_Hammer", 0)}},
          {F(Flintlock_Visual_01_249, 2), puppet()},
          {F(Flintlock_Visual_01_249, 40), {tween("mc_Hammer", 0.5, {{"rotation", -95}}), lamp(4, true)}}},
         {}},
        {VYR_PAGE(Flintlock_Visual_02_258),
         {{F(Flintlock_Visual_02_258, 1),
           {lamp(1, false), lamp(4, true), lamp(5, false), rotation("mc_Hammer", -95), rotation("mc_Frizzen", 0),
            y("mc_PanPrimer", -307), shown("mc_PanPrimer"), alpha("mc_PanPrimer", 0.5)}},
          {F(Flintlock_Visual_02_258, 2), puppet()},
          {F(Flintlock_Visual_02_258, 40),
           {tweenThen("mc_PanPrimer", 0.25, {{"y", weaponField("panPrimerActive")}, {"alpha", 1}}, "tweenOutPanPrimer"),
            lamp(1, true)}},
          {F(Flintlock_Visual_02_258, 87), {tween("mc_Frizzen", 0.5, {{"rotation", -90}}), lamp(5, true)}}},
         {{VYR_CALLBACK(Flintlock_Visual_02_258, tweenOutPanPrimer),
           {tween("mc_PanPrimer", 0.25, {{"y", weaponField("panPrimerHidden")}, {"alpha", 0}}, 0.25)}}}},
        {VYR_PAGE(Flintlock_Visual_03_259),
         {{F(Flintlock_Visual_03_259, 1),
           then(lamps({1, 4, 5}, true),
                {rotation("mc_Hammer", -95), rotation("mc_Frizzen", -90), x("mc_Ramrod", kFlintlockRamrodStaging.x),
                 y("mc_Ramrod", kFlintlockRamrodStaging.y), rotation("mc_Ramrod", 0)})},
          {F(Flintlock_Visual_03_259, 2), puppet()},
          {F(Flintlock_Visual_03_259, 40), {ramrodOut()}}},
         {{VYR_CALLBACK(Flintlock_Visual_03_259, rotateRamRod), ramrodTurnsOver()}}},
        {VYR_PAGE(Flintlock_Visual_04_260),
         {{F(Flintlock_Visual_04_260, 1),
           {lamp(1, true), lamp(3, false), lamp(4, true), lamp(5, true), rotation("mc_Hammer", -95),
            rotation("mc_Frizzen", -90), x("mc_Ramrod", kFlintlockRamrodLaidDown.x),
            y("mc_Ramrod", kFlintlockRamrodLaidDown.y), rotation("mc_Ramrod", -180),
            x("mc_Horn", kFlintlockHornStaging.x), y("mc_Horn", kFlintlockHornStaging.y), rotation("mc_Horn", 0),
            shown("mc_Horn"), alpha("mc_Horn", 0.5)}},
          {F(Flintlock_Visual_04_260, 2), puppet()},
          {F(Flintlock_Visual_04_260, 40), {hornPours(), lamp(3, true)}}},
         {{VYR_CALLBACK(Flintlock_Visual_04_260, tweenOutHorn), hornGoesAway()}}},
        {VYR_PAGE(Flintlock_Visual_05_261),
         {{F(Flintlock_Visual_05_261, 1),
           {lamp(1, true), lamp(2, false), lamp(3, true), lamp(4, true), lamp(5, true), rotation("mc_Hammer", -95),
            rotation("mc_Frizzen", -90), x("mc_Ramrod", kFlintlockRamrodLaidDown.x),
            y("mc_Ramrod", kFlintlockRamrodLaidDown.y), rotation("mc_Ramrod", -180), alpha("mc_Ramrod", 1),
            toFrame("mc_Ball", 1), x("mc_Ball", kFlintlockBallStaging.x), y("mc_Ball", kFlintlockBallStaging.y),
            shown("mc_Ball"), alpha("mc_Ball", 0.5)}},
          {F(Flintlock_Visual_05_261, 2), puppet()},
          {F(Flintlock_Visual_05_261, 40), ballLoaded()},
          {F(Flintlock_Visual_05_261, 71),
           {ballRammed(), tween("mc_Ramrod", 0.5, {{"y", weaponField("ramrodPackY")}, {"x", 1326}, {"alpha", 0}}),
            lamp(2, true)}}},
         {}},
        {VYR_PAGE(Flintlock_Visual_06_262),
         {{F(Flintlock_Visual_06_262, 1),
           then(lamps({1, 2, 3, 4, 5}, true), {rotation("mc_Hammer", -95), rotation("mc_Frizzen", -90)})},
          {F(Flintlock_Visual_06_262, 2), puppet()},
          {F(Flintlock_Visual_06_262, 27), muzzleLoaderShot(-700, 0.4, true)},
          {F(Flintlock_Visual_06_262, 30), then(muzzleLoaderReturn(-414.4), lamps({1, 2, 3, 4, 5}, false))}},
         {}},
    };
}

// Page 2 has the weapon spawn a round at frame 39 and stops SoundChannel1 there and on every frame
// from 48 to 64. With frames 1 and 2 that makes 20 scripts, exactly the most that the page
// constructor accepts; one more would make it fail.
std::vector<TutorialPage> leverActionPages()
{
    // The lamps are timed by frame number, not by the end of a tween. On page 3 the lever starts
    // to open at frame 30 and lamp 4 comes on at 51; it starts to close at 55 and lamp 3 comes on
    // at 76, 21 frames later in both cases. A change to the 0.7 second lever tweens means moving
    // these frames as well.
    return {
        {VYR_PAGE(M1873_Visual_01_265),
         {{F(M1873_Visual_01_265, 1), {lamp(1, false), toFrame("mc_Safety", 3)}},
          {F(M1873_Visual_01_265, 2), puppet()},
          {F(M1873_Visual_01_265, 35), {toFrame("mc_Safety", 1), lamp(1, true)}}},
         {}},
        {VYR_PAGE(M1873_Visual_02_277),
         {{F(M1873_Visual_02_277, 1), {lamp(1, true), lamp(2, false), toFrame("mc_Safety", 1)}},
          {F(M1873_Visual_02_277, 2), puppet()},
          {F(M1873_Visual_02_277, 39), {call("", "spawnNewLoadRound"), call("SoundChannel1", "stop")}},
          {F(M1873_Visual_02_277, 48), silenced()},
          {F(M1873_Visual_02_277, 49), silenced()},
          {F(M1873_Visual_02_277, 50), silenced()},
          {F(M1873_Visual_02_277, 51), silenced()},
          {F(M1873_Visual_02_277, 52), then(silenced(), {lamp(2, true)})},
          {F(M1873_Visual_02_277, 53), silenced()},
          {F(M1873_Visual_02_277, 54), silenced()},
          {F(M1873_Visual_02_277, 55), silenced()},
          {F(M1873_Visual_02_277, 56), silenced()},
          {F(M1873_Visual_02_277, 57), silenced()},
          {F(M1873_Visual_02_277, 58), silenced()},
          {F(M1873_Visual_02_277, 59), silenced()},
          {F(M1873_Visual_02_277, 60), silenced()},
          {F(M1873_Visual_02_277, 61), silenced()},
          {F(M1873_Visual_02_277, 62), silenced()},
          {F(M1873_Visual_02_277, 63), silenced()},
          {F(M1873_Visual_02_277, 64), silenced()}},
         {}},
        {VYR_PAGE(M1873_Visual_03_278),
         {{F(M1873_Visual_03_278, 1),
           {lamp(1, true), lamp(2, true), lamp(3, false), lamp(4, false), toFrame("mc_Safety", 1),
            x("mc_DustCover", weaponField("dustCoverClosed")), rotation("mc_Hammer", 0)}},
          {F(M1873_Visual_03_278, 2), puppet()},
          {F(M1873_Visual_03_278, 30), leverOpens()},
          {F(M1873_Visual_03_278, 51), {lamp(4, true)}},
          {F(M1873_Visual_03_278, 55), leverCloses()},
          {F(M1873_Visual_03_278, 76), {lamp(3, true)}}},
         {}},
        {VYR_PAGE(M1873_Visual_04_279),
         {{F(M1873_Visual_04_279, 1),
           then(lamps({1, 2, 3, 4}, true),
                {toFrame("mc_Safety", 1), x("mc_DustCover", weaponField("dustCoverOpen")), rotation("mc_Hammer", -56)})},
          {F(M1873_Visual_04_279, 2), puppet()},
          {F(M1873_Visual_04_279, 19), shot(5, 0.05, -400, -4, 0.1)},
          {F(M1873_Visual_04_279, 23), recoilReturn(-292.7)},
          {F(M1873_Visual_04_279, 24), lamps({3, 4}, false)},
          {F(M1873_Visual_04_279, 40), leverOpens()},
          {F(M1873_Visual_04_279, 62), {lamp(4, true)}},
          {F(M1873_Visual_04_279, 66), leverCloses()},
          {F(M1873_Visual_04_279, 87), {lamp(3, true)}}},
         {}},
    };
}

// Nearly all steps here act on popUpMenuTutorial, but frame 2 still calls killAllEventMonitors on
// the weapon clip, so these pages need a trelbow child too.
std::vector<TutorialPage> menuPages()
{
    // The empty list at frame 1 still counts as a frame script: its method is registered and
    // bound, and simply plays no steps. On the second page the buttons change at frames 28 and 53,
    // and frame 94 swaps the tabs by writing both labels, both option panels and the arrow, since
    // no single step does that.
    return {
        {VYR_PAGE(Visual_10_185),
         {{F(Visual_10_185, 1), {}}, {F(Visual_10_185, 2), puppet()}, {F(Visual_10_185, 27), menuOnFirstTab()}},
         {}},
        {VYR_PAGE(Visual_11_186),
         {{F(Visual_11_186, 1),
           {menuVisible("settings_tab_Options_02", false), menuVisible("settings_tab_Options_01", true),
            menuLabel("settings_tab_01", "Active"), menuLabel("settings_tab_02", "Deactive"),
            menuFrame("settings_tab_Options_01.settings_btn_Hints", 1),
            menuFrame("settings_tab_Options_01.settings_btn_Dim", 1), arrowTowardsTab(1)}},
          {F(Visual_11_186, 2), puppet()},
          {F(Visual_11_186, 28), {menuFrame("settings_tab_Options_01.settings_btn_Hints", 2)}},
          {F(Visual_11_186, 53), {menuFrame("settings_tab_Options_01.settings_btn_Dim", 2)}},
          {F(Visual_11_186, 94),
           {menuLabel("settings_tab_02", "Active"), menuLabel("settings_tab_01", "Deactive"),
            menuVisible("settings_tab_Options_01", false), menuVisible("settings_tab_Options_02", true),
            arrowTowardsTab(2)}}},
         {}},
    };
}

#undef VYR_PAGE
#undef F
#undef VYR_CALLBACK

std::vector<TutorialPage> allPages()
{
    std::vector<TutorialPage> pages;
    // The braces hold function pointers, so the families must share one signature, and each is
    // built only when its turn comes. A new family has to be added here, or its pages get neither
    // constructor nor scripts bound.
    for (auto family : {blunderbussPages, coachGunPages, capAndBallPages, singleActionPages, flintlockPages,
                        leverActionPages, menuPages}) {
        std::vector<TutorialPage> more = family();
        // Moves the pages out of the temporary list, which spares a copy of their nested step
        // vectors and strings.
        pages.insert(pages.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    return pages;
}

} // namespace

// Built on the first call, whichever static initialiser makes it, so the method bindings can be
// set up at start-up without depending on initialisation order. The list must not change
// afterwards: the method roles keep pointers to its pages and steps, and the VM interns names
// whose text lives in its strings.
const std::vector<TutorialPage>& tutorialPages()
{
    static const std::vector<TutorialPage> pages = allPages();
    return pages;
}

} // namespace vyr::game::tutorial
