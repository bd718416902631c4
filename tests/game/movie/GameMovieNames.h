/*
 * Holds constant tables that spell out what the movie must contain, with no functions of its own.
 * The tables refer to each other by class name: blunderbuss_All ties together a weapon's children,
 * its wide layout, its resting x and the tutorial pages that show it, and a tutorial holder lists
 * pages that the page and tween tables describe. Frame numbers count from 1. Row order differs
 * between some tables, so a row has to be found by its name and not by its position. The tables
 * are inline, so the files that include them share one object for each.
 */
#pragma once

// What the game's code reads of its main movie, written by hand from what the
// game's behaviour needs: the classes of the symbol table, the frames and
// labels of the main timeline, the names each frame places, and the library
// clips with their frames, labels and named children. The game's code tests
// use it too; nothing here is read from the generators.

#include <string_view>
#include <vector>

namespace game::movie {

// A string_view over a literal can be constexpr; the vectors below allocate, so they are const and
// filled at run time. The part before the dot is the document's package. kAssetClips spells it out
// where a class has it, while kScreenClasses and kTutorialPages leave it off, so a full name has
// to be put together from those: tutorial_Visual_10_185 becomes
// TrelbowCuriovaApple_doc.tutorial_Visual_10_185.
inline constexpr std::string_view kDocumentClass = "TrelbowCuriovaApple_doc.MainTimeline";

// Classes 36 to 116, in the block's order.
inline const std::vector<std::string_view> kSoundClasses = {
    "Blunderbuss_DeCock", "Blunderbuss_DryFire", "Blunderbuss_Fire", "Blunderbuss_FullCock", "Blunderbuss_HalfCock",
    "CoachGun_Barrel_Close", "CoachGun_Barrel_Lever_Close", "CoachGun_Barrel_Lever_Open", "CoachGun_Barrel_Open",
    "CoachGun_Cock", "CoachGun_DeCock", "CoachGun_Dry_Fire", "CoachGun_Fire", "CoachGun_Shell_Load",
    "CoachGun_Shell_UnLoad", "CoachGun_Trigger_Press", "CoachGun_Trigger_Release", "ColtNavy_Ball", "ColtNavy_Cap",
    "ColtNavy_Cap_Fire", "ColtNavy_Cylinder_Advance", "ColtNavy_DeCock", "ColtNavy_DryFire", "ColtNavy_Fire",
    "ColtNavy_Full_Cock", "ColtNavy_Half_Cock", "ColtNavy_Ramrod_Down", "ColtNavy_Ramrod_Up", "ColtNavy_Trigger",
    "Flintlock_BallLoad", "Flintlock_DeCock", "Flintlock_DryFire", "Flintlock_Fire", "Flintlock_FrizenClose",
    "Flintlock_FullCock", "Flintlock_HalfCock", "Flintlock_Horn", "Flintlock_PrimePan", "Flintlock_Rod_Out",
    "Flintlock_Rod_Ram", "Flintlock_Rod_Store", "Flintlock_Trigger", "FreeWeaponSFX", "NineMM_GroupShells_Bounce",
    "NineMM_Shell_Bounce_01", "NineMM_Shell_Bounce_02", "NineMM_Shell_Bounce_03", "NineMM_SingleShell_Bounce",
    "SAA_Bullet_Eject", "SAA_Bullet_Insert", "SAA_Cylinder_Advance", "SAA_DeCock", "SAA_Dry_Fire", "SAA_Ejector_Back",
    "SAA_Ejector_Forward", "SAA_Ejector_Grab", "SAA_Fire", "SAA_Full_Cock", "SAA_Gate_Closed", "SAA_Gate_Open",
    "SAA_Half_Cock", "SAA_Trigger_Back", "SAA_Trigger_Forward", "TwelveGA_Shell_Bounce_01", "TwelveGA_Shell_Bounce_02",
    "TwelveGA_Shell_Bounce_03", "Win1873_Cock", "Win1873_DeCock", "Win1873_Dry_Fire", "Win1873_DustCover",
    "Win1873_Fire", "Win1873_Lever_Open", "Win1873_Load_Prep", "Win1873_Loading", "Win1873_Safety", "Win1873_Trigger",
    "homeMusicTheme", "m249_OverHeat", "m4_RoundEject", "Win1873_Lever_Close", "Flintlock_FrizenOpen"};

// A clip of the library: its class, at least this many frames, the labels it
// must carry (frame, label) and the named children of its first frame
// ("a.b" for a grandchild).
struct LibraryClip {
    // The full class name, with the package where there is one: Ambers_All stands bare,
    // TrelbowCuriovaApple_doc.M1873_Safety_275 does not. The view owns nothing. It stays valid
    // because the rows use string literals, which live as long as the program; a view of a
    // temporary string would dangle.
    std::string_view cls;
    // A lower bound, so a clip that gains frames still fits its row. It covers the row's labels:
    // M1873_Safety_275 asks for 6 frames and has its labels at 1 and 4. A label added further
    // along needs a larger number here.
    int minFrames = 1;
    // An empty list asks for nothing; it does not say that the clip has no labels.
    std::vector<std::pair<int, std::string_view>> labels;
    // Each dot goes one level deeper, and paths may go past a grandchild:
    // mc_Crane.mc_Bullets.mc_Bullet_01 passes through two clips to reach a third. Since the names
    // hold for the first frame, a child that is placed only on a later frame does not belong here.
    std::vector<std::string_view> children;
};

// The Tut_Msg and tutorial_Visuals clips have one frame for each page of their holder in
// kTutorialHolders. The two for CoachGun ask for 10 frames, for 8 weapon pages and 2 menu pages;
// the two for M1873 ask for 6, for 4 and 2. A page added to a holder therefore also changes
// minFrames and the frame of lastFrame in both of its rows here. The rows stand in character code
// order, capitals before small letters.
inline const std::vector<LibraryClip> kAssetClips = {
    {"Ambers_All", 25, {}, {}},
    {"Bullet762x25", 1, {}, {}},
    {"CoachGun_Ejected_Rounds", 1, {}, {"mc_Bullet_01"}},
    {"Colt45_Bullet_All", 2, {}, {}},
    {"Shell12G_870", 2, {{1, "pistol1911_Full"}, {2, "pistol1911_Spent"}}, {}},
    {"TrelbowCuriovaApple_doc.Blunderbuss_Patch_166", 1, {}, {"mc_Ball1", "mc_Ball2", "mc_Ball3", "mc_Ball4", "mc_Ball5"}},
    {"TrelbowCuriovaApple_doc.CoachGun_ReleaseLever_197", 1, {}, {}},
    {"TrelbowCuriovaApple_doc.M1873_Safety_275", 6, {{1, "locking"}, {4, "unlocking"}}, {}},
    {"Winchester44All", 2, {{1, "pistol1911_Full"}, {2, "pistol1911_Spent"}}, {}},
    {"blunderbuss_Tut_Msg_All", 8, {{1, "firstFrame"}, {8, "lastFrame"}}, {}},
    {"bullet45ACP", 1, {}, {}},
    {"bullet50_Cal_Link", 1, {}, {}},
    {"bullet792x57", 1, {}, {}},
    {"bullet9mm", 1, {}, {}},
    {"bullet_30_06", 1, {}, {}},
    {"bullet_792x33", 1, {}, {}},
    {"bullet_Smoke", 1, {}, {}},
    {"bullet_Smoke_Dot", 1, {}, {}},
    {"coachGun_Tut_Msg_All", 10, {{1, "firstFrame"}, {10, "lastFrame"}}, {}},
    {"coltNavy_Tut_Msg_All", 9, {{1, "firstFrame"}, {9, "lastFrame"}}, {}},
    {"coltSAA_Tut_Msg_All", 8, {{1, "firstFrame"}, {8, "lastFrame"}}, {}},
    {"flamethrower_Flame", 1, {}, {}},
    {"flintlock_Tut_Msg_All", 8, {{1, "firstFrame"}, {8, "lastFrame"}}, {}},
    {"hint01Art", 1, {}, {}},
    {"hint02Art", 1, {}, {}},
    {"hint03Art", 1, {}, {}},
    {"hint04Art", 1, {}, {}},
    {"m1873_Tut_Msg_All", 6, {{1, "firstFrame"}, {6, "lastFrame"}}, {}},
    {"m1Carbine_Bullet_All", 1, {}, {}},
    {"m29_CylinderBullets", 1, {}, {"mc_Bullet_01", "mc_Bullet_02", "mc_Bullet_03", "mc_Bullet_04", "mc_Bullet_05", "mc_Bullet_06"}},
    {"m4_SmokeEffect", 1, {}, {"mc_ChamberSmokeChild"}},
    {"muzzleSmoke_PuffRight", 28, {}, {}},
    {"settingsCloseAdX", 1, {}, {}},
    {"svd762x54Bullet", 1, {}, {}},
    {"tutorial_Visuals_Blunderbuss", 8, {{1, "firstFrame"}, {8, "lastFrame"}}, {"induvidualMovies"}},
    {"tutorial_Visuals_CoachGun", 10, {{1, "firstFrame"}, {10, "lastFrame"}}, {"induvidualMovies"}},
    {"tutorial_Visuals_ColtNavy", 9, {{1, "firstFrame"}, {9, "lastFrame"}}, {"induvidualMovies"}},
    {"tutorial_Visuals_ColtSAA", 8, {{1, "firstFrame"}, {8, "lastFrame"}}, {"induvidualMovies"}},
    {"tutorial_Visuals_Flintlock", 8, {{1, "firstFrame"}, {8, "lastFrame"}}, {"induvidualMovies"}},
    {"tutorial_Visuals_M1873", 6, {{1, "firstFrame"}, {6, "lastFrame"}}, {"induvidualMovies"}},
};

// These six class names are the keys that TutorialPage::weapon, kWideLayouts and kTutorialRestX
// use. Every row has a hammer, a trigger, a hitbox for each of them, mc_FireBurst and
// mc_BarrelSmoke; the rest differs by weapon. A parent is listed beside its dotted children, so a
// missing mc_Crane can be told from a missing mc_Crane.mc_Cylinder. The numbered groups of
// ColtNavy_All are named by their ends only, mc_Bullet_01 and mc_Bullet_06.
inline const std::vector<LibraryClip> kWeaponClips = {
    {"blunderbuss_All", 1, {},
     {"mc_Body", "mc_Hammer", "mc_hitbox_Hammer", "mc_Trigger", "mc_hitbox_Trigger", "mc_PanPrimer", "mc_Ramrod",
      "mc_hitbox_Ramrod", "mc_Horn", "mc_Ball", "mc_FireBurst", "mc_PanBurst", "mc_BarrelSmoke"}},
    {"ColtNavy_All", 1, {},
     {"hitbox_Cylinder", "hitbox_PushRod", "mc_Ambers", "mc_BallRound", "mc_BarrelSmoke", "mc_Body", "mc_ChamberRound",
      "mc_Crane", "mc_Crane.mc_Cylinder", "mc_Crane.mc_Bullets", "mc_Crane.mc_Bullets.mc_Bullet_01",
      "mc_Crane.mc_Bullets.mc_Bullet_06", "mc_Crane.mc_Balls", "mc_Crane.mc_Balls.mc_Bullet_01",
      "mc_Crane.mc_Balls.mc_Bullet_06", "mc_Cylinder_Front_All", "mc_Cylinder_Front_All.mc_Bullet_01",
      "mc_Cylinder_Front_All.mc_Bullet_06", "mc_EjectorRod", "mc_FireBurst", "mc_Hammer", "mc_PanPrimer", "mc_PushRod",
      "mc_Trigger", "mc_hitbox_Hammer", "mc_hitbox_Trigger"}},
    {"SAA_All", 1, {},
     {"hitbox_ChamberRound", "hitbox_Cylinder", "hitbox_Ejector", "mc_BarrelSmoke", "mc_ChamberRound", "mc_Cylinder",
      "mc_EjectorRod", "mc_FireBurst", "mc_Gate", "mc_Hammer", "mc_Trigger", "mc_hitbox_Hammer", "mc_hitbox_Reload",
      "mc_hitbox_Trigger"}},
    {"Win1873_All", 1, {},
     {"mc_Barrel", "mc_BarrelSmoke", "mc_Bolt", "mc_CarrierBlock", "mc_ChamberRound", "mc_DustCover", "mc_FeedDoor",
      "mc_FireBurst", "mc_Hammer", "mc_Lever", "mc_Receiver", "mc_Safety", "mc_Trigger", "mc_hitbox_DustCover",
      "mc_hitbox_Hammer", "mc_hitbox_Lever", "mc_hitbox_Safe", "mc_hitbox_Trigger", "mc_MaxSize"}},
    {"flintlock_All", 1, {},
     {"mc_Body", "mc_Hammer", "mc_hitbox_Hammer", "mc_Frizzen", "mc_hitbox_Frizzen", "mc_Trigger", "mc_hitbox_Trigger",
      "mc_PanPrimer", "mc_Ramrod", "mc_Horn", "mc_Ball", "mc_FireBurst", "mc_PanBurst", "mc_BarrelSmoke"}},
    {"coachGun_All", 1, {},
     {"mc_Frame", "mc_Barrels", "mc_Barrels.mc_Barrel", "mc_Barrels.mc_Bullet_01", "mc_Barrels.mc_Bullet_02", "mc_Lever",
      "mc_hitbox_Lever", "mc_Hammer", "mc_Hammer_Rear", "mc_hitbox_Hammer", "mc_Trigger", "mc_Trigger_Rear",
      "mc_hitbox_Trigger", "mc_hitbox_Trigger_Rear", "mc_FireBurst", "mc_BarrelSmoke"}},
};

// The screen clips, classes 128 to 192, all in the document's package.
inline const std::vector<std::string_view> kScreenClasses = {
    "barrel_Smoke_V2_163", "flintlock_Patch_252", "homeMsgAndroid_20", "homeMsgiOS_58", "homeScreen_Banner_Facebook_48",
    "homeScreen_Banner_Rate_33", "homeScreen_Banner_Twitter_49", "homeScreen_Images_01_3", "homeScreen_Images_02_4",
    "homeScreen_Settings_Sound_All_42", "homeScreen_Slideshow_All_2", "home_Red_Arrows_All_45", "selectionWeaponsAll_78",
    "settingsCheckBoxAllBox_13", "settingsCheckBoxAll_9", "settingsCheckBoxScaleWide_108",
    "tutorial_Blunderbuss_Visual_01_159", "tutorial_Blunderbuss_Visual_02_179", "tutorial_Blunderbuss_Visual_03_180",
    "tutorial_Blunderbuss_Visual_04_181", "tutorial_Blunderbuss_Visual_05_182", "tutorial_Blunderbuss_Visual_06_183",
    "tutorial_CoachGun_Visual_01_189", "tutorial_CoachGun_Visual_02_199", "tutorial_CoachGun_Visual_03a_200",
    "tutorial_CoachGun_Visual_03b_201", "tutorial_CoachGun_Visual_03c_202", "tutorial_CoachGun_Visual_04_204",
    "tutorial_CoachGun_Visual_05_205", "tutorial_CoachGun_Visual_06_206", "tutorial_ColtNavy_Visual_01_209",
    "tutorial_ColtNavy_Visual_02_226", "tutorial_ColtNavy_Visual_03_227", "tutorial_ColtNavy_Visual_04_228",
    "tutorial_ColtNavy_Visual_055_230", "tutorial_ColtNavy_Visual_05_229", "tutorial_ColtNavy_Visual_06_231",
    "tutorial_ColtSAA_Visual_01_234", "tutorial_ColtSAA_Visual_02_242", "tutorial_ColtSAA_Visual_03_243",
    "tutorial_ColtSAA_Visual_04_244", "tutorial_ColtSAA_Visual_05_245", "tutorial_ColtSAA_Visual_06_246",
    "tutorial_Flintlock_Visual_01_249", "tutorial_Flintlock_Visual_02_258", "tutorial_Flintlock_Visual_03_259",
    "tutorial_Flintlock_Visual_04_260", "tutorial_Flintlock_Visual_05_261", "tutorial_Flintlock_Visual_06_262",
    "tutorial_M1873_Visual_01_265", "tutorial_M1873_Visual_02_277", "tutorial_M1873_Visual_03_278",
    "tutorial_M1873_Visual_04_279", "tutorial_Visual_10_185", "tutorial_Visual_11_186", "warningSign01_118",
    "warningSign02_113", "warningSign03_114", "warningSign04_101", "warningSign10_100", "warningSign11_99",
    "warningSign12_102", "warningSign13_121", "warningSign14_120", "weaponMsgAll_87"};

// The main timeline: a frame's label and the instance names it places.
struct TimelineFrame {
    // Stored and not taken from the row's position, because the table starts at frame 2: the row
    // for home has index 1 and frame 3.
    int frame;
    // Label and number are both stated, so they pin each other: if a frame were inserted before
    // home, the label would move to frame 4 and no longer agree with its row.
    std::string_view label;
    // Instance names, not class names, and only those placed directly on the main timeline, so
    // none has a dot. What lies inside them is in kPlacedClips.
    std::vector<std::string_view> names;
};

// Shared by the six weapon frames. It has to stay above kMainTimeline, whose rows copy this vector
// while they are being initialized: inline variables are set up in the order of their definitions,
// and a copy made earlier would read a vector that is not yet constructed. As the rows hold
// copies, a name added here reaches all six frames.
inline const std::vector<std::string_view> kWeaponStageNames = {"settings_Menu_All", "gear_Settings", "zoomIn", "zoomOut",
                                                                "warningSymbols", "lockOutOverlay"};

// Weapon labels follow the frame number: weapon01 is on frame 6 and weapon06 on frame 11, five
// more than the weapon's number. A name is unique only together with its frame, as gear_Settings
// and lockOutOverlay are on frame 3 and on the weapon frames too. The spellings are keys:
// selecitonLeftArrow is written with the same letters in kPlacedClips, and the two have to change
// together.
inline const std::vector<TimelineFrame> kMainTimeline = {
    {2, "", {"loadingLeft", "loadingRight"}},
    {3, "home",
     {"homeBkgd", "homeBlackOut", "homeBorderTop", "homeBorderBottom", "homeBarBlack01", "homeBarRed01", "homeBarRed02",
      "homeMsg01", "homeLogoGlow", "homeLogoTrelbow", "homeLogoMarrow", "homeFacebook", "homeFacebookType", "homeTwitter",
      "homeTwitterType", "homeRate", "homeRateType", "homeRedArrowsAll", "homeScreenSlideShowAll", "homeSelectTrelbow",
      "homeSelectTrelbowShadow", "homeShadow01", "homeShadow02", "homeShadow03", "home_Quit", "gear_Settings",
      "sound_Settings", "settings_Menu_All_Home", "settings_Quit_All_Home", "rateAll", "crossPromoteMarrowAll",
      "crossPromoteSarvik1All", "crossPromoteSarvik2All", "upgradeCuriovaPopUp", "lockOutOverlay"}},
    {4, "weaponSelect",
     {"homeBkgdWeapSelect", "weapSelectBlackOut", "wsBarRed01", "wsBarRed02", "wsBarRope", "wsBorderTop", "wsBorderBottom",
      "wsTextShadow", "ws_sound_Settings", "selecitonLeftArrow", "selecitonRightArrow", "selectionBack", "selectionCancel",
      "selectionDescriptionAll", "selectionSave", "selectionWeaponImgAll", "selectionYellowLine", "viewTutorial",
      "gun_Title", "freeSelect_Banner", "freeSelect_Bkgd", "freeSelect_Medals", "freeSelect_Message",
      "freeSelect_TodaysFreebie"}},
    // wsBarRope too: the tutorial screen measures it.
    {5, "tutorials",
     {"tutorialBack", "tutorialBkgd", "tutorialBorderTop", "tutorialBorderBottom", "tutorialLeftArrow",
      "tutorialRightArrow", "tutorialRope", "tutorialTextShadow", "tutorial_sound_Settings", "wsBarRope"}},
    {6, "weapon01", kWeaponStageNames},
    {7, "weapon02", kWeaponStageNames},
    {8, "weapon03", kWeaponStageNames},
    {9, "weapon04", kWeaponStageNames},
    {10, "weapon05", kWeaponStageNames},
    {11, "weapon06", kWeaponStageNames},
};

// Placed instances whose frames, labels and named children the screens use
// ("a.b" is a path from the main timeline's frame).
struct PlacedClip {
    // The main timeline frame on which the path starts. The path's first part is one of that
    // frame's names in kMainTimeline; for frame 6 that means a name from kWeaponStageNames.
    int frame;
    // Followed from left to right: settings_Menu_All.settings_tab_Options_01.settings_btn_Hints
    // starts at the menu on frame 6, enters its options tab and ends at the button. The other
    // fields describe that last clip, not the ones passed on the way.
    std::string_view path;
    // Has no default, unlike the one in LibraryClip. A row that left it out would get 0, which
    // asks for nothing, so the rows all state it.
    int minFrames;
    // Frames of the placed clip's own timeline, not of the main one: settings_tab_01 is placed on
    // main frame 6, while Active and Deactive are frames 1 and 2 of the tab.
    std::vector<std::pair<int, std::string_view>> labels;
    // Relative to path. In the row for settings_Menu_All, the child selectionArrow.redArrow01
    // means settings_Menu_All.selectionArrow.redArrow01 from the main timeline.
    std::vector<std::string_view> children;
};

// A children entry asks only that a name exists. A child that also needs frames or labels gets a
// row of its own with the longer path: settings_btn_Hints is named in the row for
// settings_Menu_All and has a second row that asks for 2 frames. The weapon stage is described
// through frame 6 alone; frames 7 to 11 place the same names but have no rows here.
// selectionWeaponImgAll and selectionDescriptionAll ask for 6 frames, as many as kWeaponClips has
// weapons.
inline const std::vector<PlacedClip> kPlacedClips = {
    {3, "homeScreenSlideShowAll", 1, {},
     {"homeScreenSlideShow01", "homeScreenSlideShow02", "slideShow01Mask", "slideShow02Mask"}},
    {3, "homeScreenSlideShowAll.homeScreenSlideShow01", 3, {{1, "first"}, {3, "last"}}, {}},
    {3, "homeScreenSlideShowAll.homeScreenSlideShow02", 3, {{1, "first"}, {3, "last"}}, {}},
    {3, "homeRedArrowsAll", 1, {}, {"redArrow01", "redArrow02"}},
    {3, "homeMsg01", 10, {{1, "firstMessage"}}, {}},
    {3, "homeFacebook", 2, {}, {}},
    {3, "homeTwitter", 2, {}, {}},
    {3, "homeRate", 2, {}, {}},
    {3, "sound_Settings", 2, {}, {}},
    {3, "settings_Menu_All_Home", 1, {},
     {"settings_tab_Options_01", "settings_tab_Options_01.settings_btn_rotation_01",
      "settings_tab_Options_01.settings_btn_rotation_04", "settings_tab_Options_01.settings_btn_ResetWarnings",
      "settings_tab_Options_01.settings_btn_ResetAll", "settings_tab_Options_01.settings_btn_ZephylOn",
      "settings_tab_Options_01.settings_btn_ZephylOff", "settings_tab_Options_01.settings_btn_FlickerZephylOn",
      "settings_tab_Options_01.settings_btn_SmokeOn", "settings_tab_Options_01.settings_btn_SmokeOff",
      "settings_tab_Options_01.settings_txt_Zephyl", "settings_btn_Save", "settings_btn_Cancel"}},
    {3, "settings_Quit_All_Home", 1, {}, {"settings_btn_Cancel", "settings_btn_Quit"}},
    {3, "rateAll", 1, {}, {"rateYes", "rateLater"}},
    {3, "crossPromoteMarrowAll", 1, {}, {"rateYes", "rateLater"}},
    {3, "crossPromoteSarvik1All", 1, {}, {"rateYes", "rateLater"}},
    {3, "crossPromoteSarvik2All", 1, {}, {"rateYes", "rateLater"}},
    {3, "upgradeCuriovaPopUp", 1, {}, {"rateYes", "rateLater"}},
    {4, "selectionWeaponImgAll", 6, {{1, "firstFrame"}, {6, "lastFrame"}}, {"weaponImg"}},
    {4, "selectionDescriptionAll", 6, {{1, "firstFrame"}, {6, "lastFrame"}}, {}},
    {4, "selecitonLeftArrow", 1, {}, {"redArrow01", "redArrow02"}},
    {4, "selecitonRightArrow", 1, {}, {"redArrow01", "redArrow02"}},
    {4, "ws_sound_Settings", 2, {}, {}},
    {5, "tutorialLeftArrow", 1, {}, {"redArrow01", "redArrow02"}},
    {5, "tutorialRightArrow", 1, {}, {"redArrow01", "redArrow02"}},
    {5, "tutorial_sound_Settings", 2, {}, {}},
    {6, "settings_Menu_All", 1, {},
     {"settings_tab_01", "settings_tab_02", "settings_tab_Options_01", "settings_tab_Options_01.settings_btn_Hints",
      "settings_tab_Options_01.settings_btn_Dim", "settings_tab_Options_01.settings_btn_Lefty",
      "settings_tab_Options_01.settings_btn_rotation_01", "settings_tab_Options_01.settings_btn_rotation_02",
      "settings_tab_Options_01.settings_btn_rotation_03", "settings_tab_Options_01.settings_btn_rotation_04",
      "settings_tab_Options_01.settings_btn_ScaleUp", "settings_tab_Options_01.settings_btn_ScaleDown",
      "settings_tab_Options_02", "settings_tab_Options_02.settings_btn_Zephyl",
      "settings_tab_Options_02.settings_txt_Zephyl", "settings_tab_Options_02.settings_btn_Smoke",
      "settings_tab_Options_02.settings_btn_UnlimitedAmmo", "settings_tab_Options_02.settings_btn_AutoReload",
      "settings_tab_Options_02.settings_btn_Accel", "selectionArrow", "selectionArrow.redArrow01", "settings_art_BlackBox",
      "settings_btn_Save", "settings_btn_Cancel", "settings_btn_Back"}},
    {6, "settings_Menu_All.settings_tab_01", 2, {{1, "Active"}, {2, "Deactive"}}, {}},
    {6, "settings_Menu_All.settings_tab_02", 2, {{1, "Active"}, {2, "Deactive"}}, {}},
    {6, "settings_Menu_All.settings_tab_Options_01.settings_btn_Hints", 2, {}, {}},
    {6, "settings_Menu_All.settings_tab_Options_02.settings_btn_Accel", 2, {}, {}},
    {6, "warningSymbols", 1, {},
     {"warningSymbol01", "warningSymbol02", "warningSymbol03", "warningSymbol04", "warningSymbol05",
      "warningSymbol02.bulletCount_txt"}},
    {6, "warningSymbols.warningSymbol01", 2, {}, {}},
    {6, "warningSymbols.warningSymbol05", 2, {}, {}},
};

}

namespace game::movie {

// The tutorial pages: class (in the document's package), the weapon clip
// class its `trelbow` is, and the last frame with a script.
struct TutorialPage {
    // The key that joins a page to its row in kTutorialTweensEnd and to its places in
    // TutorialHolder::pages. Each class has one row here.
    std::string_view cls;
    // A class from kWeaponClips, which has no package to add, unlike cls. Through it a page leads
    // to its resting x in kTutorialRestX.
    std::string_view weapon;
    // Scripts stop here, but a tween they started may run on, so the page may still be moving. The
    // frame in kTutorialTweensEnd is never lower: tutorial_ColtNavy_Visual_02_226 has 101 here and
    // 109 there, as 0.25 s is 7.5 frames and 108.5 rounds up. With nothing left to run the two are
    // equal, as with 87 for tutorial_M1873_Visual_04_279.
    int lastScriptedFrame;
    // Set for the two pages that all six holders share. The false default lets the weapon pages
    // leave it out.
    bool menu = false;
};

// The 055 page of ColtNavy comes before 05 here, as in kScreenClasses, but after it in
// kTutorialTweensEnd and kTutorialHolders. Pairing rows by index would set the 45 of page 055
// against the 87 that belongs to page 05. The last script also need not start the last tween:
// tutorial_M1873_Visual_02_277 has scripts up to 64, yet its end at 69 comes from frame 39 plus
// one second, 30 frames.
inline const std::vector<TutorialPage> kTutorialPages = {
    {"tutorial_Blunderbuss_Visual_01_159", "blunderbuss_All", 40}, {"tutorial_Blunderbuss_Visual_02_179", "blunderbuss_All", 40},
    {"tutorial_Blunderbuss_Visual_03_180", "blunderbuss_All", 40}, {"tutorial_Blunderbuss_Visual_04_181", "blunderbuss_All", 40},
    {"tutorial_Blunderbuss_Visual_05_182", "blunderbuss_All", 71}, {"tutorial_Blunderbuss_Visual_06_183", "blunderbuss_All", 30},
    {"tutorial_CoachGun_Visual_01_189", "coachGun_All", 34}, {"tutorial_CoachGun_Visual_02_199", "coachGun_All", 57},
    {"tutorial_CoachGun_Visual_03a_200", "coachGun_All", 34}, {"tutorial_CoachGun_Visual_03b_201", "coachGun_All", 46},
    {"tutorial_CoachGun_Visual_03c_202", "coachGun_All", 24}, {"tutorial_CoachGun_Visual_04_204", "coachGun_All", 67},
    {"tutorial_CoachGun_Visual_05_205", "coachGun_All", 60}, {"tutorial_CoachGun_Visual_06_206", "coachGun_All", 62},
    {"tutorial_ColtNavy_Visual_01_209", "ColtNavy_All", 40}, {"tutorial_ColtNavy_Visual_02_226", "ColtNavy_All", 101},
    {"tutorial_ColtNavy_Visual_03_227", "ColtNavy_All", 40}, {"tutorial_ColtNavy_Visual_04_228", "ColtNavy_All", 45},
    {"tutorial_ColtNavy_Visual_055_230", "ColtNavy_All", 45}, {"tutorial_ColtNavy_Visual_05_229", "ColtNavy_All", 64},
    {"tutorial_ColtNavy_Visual_06_231", "ColtNavy_All", 85}, {"tutorial_ColtSAA_Visual_01_234", "SAA_All", 79},
    {"tutorial_ColtSAA_Visual_02_242", "SAA_All", 48}, {"tutorial_ColtSAA_Visual_03_243", "SAA_All", 45},
    {"tutorial_ColtSAA_Visual_04_244", "SAA_All", 36}, {"tutorial_ColtSAA_Visual_05_245", "SAA_All", 85},
    {"tutorial_ColtSAA_Visual_06_246", "SAA_All", 107}, {"tutorial_Flintlock_Visual_01_249", "flintlock_All", 40},
    {"tutorial_Flintlock_Visual_02_258", "flintlock_All", 87}, {"tutorial_Flintlock_Visual_03_259", "flintlock_All", 40},
    {"tutorial_Flintlock_Visual_04_260", "flintlock_All", 40}, {"tutorial_Flintlock_Visual_05_261", "flintlock_All", 71},
    {"tutorial_Flintlock_Visual_06_262", "flintlock_All", 30}, {"tutorial_M1873_Visual_01_265", "Win1873_All", 35},
    {"tutorial_M1873_Visual_02_277", "Win1873_All", 64}, {"tutorial_M1873_Visual_03_278", "Win1873_All", 76},
    {"tutorial_M1873_Visual_04_279", "Win1873_All", 87}, {"tutorial_Visual_10_185", "blunderbuss_All", 27, true},
    {"tutorial_Visual_11_186", "blunderbuss_All", 94, true},
};

// The frame of each page by which its last tween has ended when the tutorial
// screen plays it at 30 frames a second: the frame of the script that starts
// it plus its delay and duration (a chained tween's after it), rounded up.
inline const std::vector<std::pair<std::string_view, int>> kTutorialTweensEnd = {
    {"tutorial_Blunderbuss_Visual_01_159", 48}, {"tutorial_Blunderbuss_Visual_02_179", 48},
    {"tutorial_Blunderbuss_Visual_03_180", 76},   // 40 + (0.5 + 0.7) s
    {"tutorial_Blunderbuss_Visual_04_181", 70},   // 40 + 0.25 s, then 0.5 s after 0.25 s
    {"tutorial_Blunderbuss_Visual_05_182", 86},   // 71 + 0.5 s
    {"tutorial_Blunderbuss_Visual_06_183", 42},   // 30 + 0.4 s
    {"tutorial_CoachGun_Visual_01_189", 46}, {"tutorial_CoachGun_Visual_02_199", 66},
    {"tutorial_CoachGun_Visual_03a_200", 42}, {"tutorial_CoachGun_Visual_03b_201", 47},
    {"tutorial_CoachGun_Visual_03c_202", 25}, {"tutorial_CoachGun_Visual_04_204", 75},
    {"tutorial_CoachGun_Visual_05_205", 63}, {"tutorial_CoachGun_Visual_06_206", 85},
    {"tutorial_ColtNavy_Visual_01_209", 48},
    {"tutorial_ColtNavy_Visual_02_226", 109},    // 101 + 0.25 s
    {"tutorial_ColtNavy_Visual_03_227", 48}, {"tutorial_ColtNavy_Visual_04_228", 45},
    {"tutorial_ColtNavy_Visual_05_229", 87},     // 64 + 0.75 s
    {"tutorial_ColtNavy_Visual_055_230", 45}, {"tutorial_ColtNavy_Visual_06_231", 97},
    {"tutorial_ColtSAA_Visual_01_234", 79}, {"tutorial_ColtSAA_Visual_02_242", 56},
    {"tutorial_ColtSAA_Visual_03_243", 45}, {"tutorial_ColtSAA_Visual_04_244", 36},
    {"tutorial_ColtSAA_Visual_05_245", 97}, {"tutorial_ColtSAA_Visual_06_246", 107},
    {"tutorial_Flintlock_Visual_01_249", 55},
    {"tutorial_Flintlock_Visual_02_258", 102},   // 87 + 0.5 s
    {"tutorial_Flintlock_Visual_03_259", 76}, {"tutorial_Flintlock_Visual_04_260", 70},
    {"tutorial_Flintlock_Visual_05_261", 86}, {"tutorial_Flintlock_Visual_06_262", 42},
    {"tutorial_M1873_Visual_01_265", 35},
    {"tutorial_M1873_Visual_02_277", 69},        // the weapon's own loading: 39 + (0.55 + 0.45) s
    {"tutorial_M1873_Visual_03_278", 76}, {"tutorial_M1873_Visual_04_279", 87},
    {"tutorial_Visual_10_185", 27}, {"tutorial_Visual_11_186", 94},
};

// Each weapon's default wide layout, from its menu's defaults: the clip's x
// and y on its stage, its width and height there.
struct WideLayout {
    // One of the six classes of kWeaponClips. The rows here follow that table's order, but
    // kTutorialRestX has a different one.
    std::string_view cls;
    // Four values of one type, so a row with two of them swapped still compiles. The fractions are
    // multiples of 0.05, the twentieth of a pixel in which SWF stores coordinates. Many of them,
    // such as 1897.95, have no exact double, so a computed size is better compared with a small
    // tolerance than for equality.
    double x, y, width, height;
};

// These positions belong to the weapon's stage and do not carry over to the tutorial pages, which
// have their own coordinates: blunderbuss_All has x 238 here and -368.4 in kTutorialRestX. Width
// and height are both needed, as the weapons differ in shape: SAA_All is taller than it is wide,
// 1785.6 against 1662.35, while flintlock_All is about two and a half times as wide as high.
inline const std::vector<WideLayout> kWideLayouts = {
    {"blunderbuss_All", 238, 235, 1897.95, 1208.05}, {"ColtNavy_All", 182, 284, 1358.6, 1264.25},
    {"SAA_All", 284, 276, 1662.35, 1785.6},         {"Win1873_All", 360, 223, 2620.45, 1143.6},
    {"flintlock_All", 161, 237, 1705.7, 677.4},     {"coachGun_All", 328, 271, 1606, 856.8},
};

// The weapon's x on its tutorial pages between shots (the shots' resting x).
inline const std::vector<std::pair<std::string_view, double>> kTutorialRestX = {
    {"blunderbuss_All", -368.4}, {"coachGun_All", -322.65}, {"ColtNavy_All", -300},
    {"SAA_All", -244.4},         {"flintlock_All", -414.4}, {"Win1873_All", -292.7},
};

// Each holder's pages in page order (page 05 before 055), the menu pages last.
struct TutorialHolder {
    // A class in kAssetClips, where its row also asks for the child induvidualMovies.
    std::string_view visuals;
    // Also a class in kAssetClips, with the same frame count as visuals: 9 for both ColtNavy
    // clips. The two have to stay equal for each page to have its frame in both.
    std::string_view words;
    // Here the order is part of the data, and the number of entries equals the frame count of
    // visuals and words. Each entry is a cls of kTutorialPages, without the package.
    std::vector<std::string_view> pages;
};

// A holder does not store its weapon; it follows from the first page's row in kTutorialPages. The
// last page will not do, since tutorial_Visual_11_186 gives blunderbuss_All whichever holder it is
// in. Because the two menu pages recur in each holder, the lists have 49 entries for 39 different
// pages, and a page class alone does not tell which holder is meant.
inline const std::vector<TutorialHolder> kTutorialHolders = {
    {"tutorial_Visuals_Blunderbuss", "blunderbuss_Tut_Msg_All",
     {"tutorial_Blunderbuss_Visual_01_159", "tutorial_Blunderbuss_Visual_02_179", "tutorial_Blunderbuss_Visual_03_180",
      "tutorial_Blunderbuss_Visual_04_181", "tutorial_Blunderbuss_Visual_05_182", "tutorial_Blunderbuss_Visual_06_183",
      "tutorial_Visual_10_185", "tutorial_Visual_11_186"}},
    {"tutorial_Visuals_CoachGun", "coachGun_Tut_Msg_All",
     {"tutorial_CoachGun_Visual_01_189", "tutorial_CoachGun_Visual_02_199", "tutorial_CoachGun_Visual_03a_200",
      "tutorial_CoachGun_Visual_03b_201", "tutorial_CoachGun_Visual_03c_202", "tutorial_CoachGun_Visual_04_204",
      "tutorial_CoachGun_Visual_05_205", "tutorial_CoachGun_Visual_06_206", "tutorial_Visual_10_185",
      "tutorial_Visual_11_186"}},
    {"tutorial_Visuals_ColtNavy", "coltNavy_Tut_Msg_All",
     {"tutorial_ColtNavy_Visual_01_209", "tutorial_ColtNavy_Visual_02_226", "tutorial_ColtNavy_Visual_03_227",
      "tutorial_ColtNavy_Visual_04_228", "tutorial_ColtNavy_Visual_05_229", "tutorial_ColtNavy_Visual_055_230",
      "tutorial_ColtNavy_Visual_06_231", "tutorial_Visual_10_185", "tutorial_Visual_11_186"}},
    {"tutorial_Visuals_ColtSAA", "coltSAA_Tut_Msg_All",
     {"tutorial_ColtSAA_Visual_01_234", "tutorial_ColtSAA_Visual_02_242", "tutorial_ColtSAA_Visual_03_243",
      "tutorial_ColtSAA_Visual_04_244", "tutorial_ColtSAA_Visual_05_245", "tutorial_ColtSAA_Visual_06_246",
      "tutorial_Visual_10_185", "tutorial_Visual_11_186"}},
    {"tutorial_Visuals_Flintlock", "flintlock_Tut_Msg_All",
     {"tutorial_Flintlock_Visual_01_249", "tutorial_Flintlock_Visual_02_258", "tutorial_Flintlock_Visual_03_259",
      "tutorial_Flintlock_Visual_04_260", "tutorial_Flintlock_Visual_05_261", "tutorial_Flintlock_Visual_06_262",
      "tutorial_Visual_10_185", "tutorial_Visual_11_186"}},
    {"tutorial_Visuals_M1873", "m1873_Tut_Msg_All",
     {"tutorial_M1873_Visual_01_265", "tutorial_M1873_Visual_02_277", "tutorial_M1873_Visual_03_278",
      "tutorial_M1873_Visual_04_279", "tutorial_Visual_10_185", "tutorial_Visual_11_186"}},
};

// The home messages' labels besides "firstMessage" and "lastMessage".
inline const std::vector<std::string_view> kPromotionLabels = {"upgrade", "facebook", "rate", "twitter", "vuv",
                                                               "tsarvik1", "tsarvik2", "marrowBanner", "marrow"};

}
