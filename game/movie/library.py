"""The library's asset and tutorial clips: cartridges and smoke the weapons
throw, hint pictures, the tutorial pages and their holders."""

import texts
from parts import (BRASS, DARK, LEAD, PAPER, RED, STEEL, barrel_smoke, cartridge, extent, flame_shape, frames_of,
                   muzzle_puff, shotshell, smoke_dot, still)
from screens import PANEL, WIDTH, YELLOW, label_clip, panel, warning_panel, weapon_settings
from swfd import Clip, Place, Shape

D = "TrelbowCuriovaApple_doc."

# Per weapon of the tutorials: its page classes in page order (05 before 055)
# and the frame by which the page's last tween has ended at the tutorial
# screen's 30 frames a second (the frame of the script that starts it plus
# its delay and duration, a chained tween's too).
PAGES = {
    "Blunderbuss": [("01_159", 48), ("02_179", 48), ("03_180", 76), ("04_181", 70), ("05_182", 86), ("06_183", 42)],
    "CoachGun": [("01_189", 46), ("02_199", 66), ("03a_200", 42), ("03b_201", 47), ("03c_202", 25), ("04_204", 75),
                 ("05_205", 63), ("06_206", 85)],
    "ColtNavy": [("01_209", 48), ("02_226", 109), ("03_227", 48), ("04_228", 45), ("05_229", 87), ("055_230", 45),
                 ("06_231", 97)],
    "ColtSAA": [("01_234", 79), ("02_242", 56), ("03_243", 45), ("04_244", 36), ("05_245", 97), ("06_246", 107)],
    "Flintlock": [("01_249", 55), ("02_258", 102), ("03_259", 76), ("04_260", 70), ("05_261", 86), ("06_262", 42)],
    "M1873": [("01_265", 35), ("02_277", 69), ("03_278", 76), ("04_279", 87)],
}
MENU_PAGES = [("10_185", 27), ("11_186", 94)]
# A second at 30 frames a second showing where the step ends before it repeats.
HOLD_FRAMES = 30
# The tutorial screen shows a holder at half size about its registration
# point, at the stage's 512, 356.
PAGE_ORIGIN, PAGE_SCALE = (512, 356), 0.5
HOLDER_NAMES = {"Blunderbuss": ("tutorial_Visuals_Blunderbuss", "blunderbuss_Tut_Msg_All"),
                "CoachGun": ("tutorial_Visuals_CoachGun", "coachGun_Tut_Msg_All"),
                "ColtNavy": ("tutorial_Visuals_ColtNavy", "coltNavy_Tut_Msg_All"),
                "ColtSAA": ("tutorial_Visuals_ColtSAA", "coltSAA_Tut_Msg_All"),
                "Flintlock": ("tutorial_Visuals_Flintlock", "flintlock_Tut_Msg_All"),
                "M1873": ("tutorial_Visuals_M1873", "m1873_Tut_Msg_All")}
WEAPON_OF_TUTORIAL = {"Blunderbuss": 0, "ColtNavy": 1, "ColtSAA": 2, "M1873": 3, "Flintlock": 4, "CoachGun": 5}


def on_page(x, y):
    """The page's point that the tutorial screen shows at the stage's x, y."""
    return (x - PAGE_ORIGIN[0]) / PAGE_SCALE, (y - PAGE_ORIGIN[1]) / PAGE_SCALE


def weapon_scale_on_page(weapon):
    """The weapon at its resting x, as large as its stage shows it but kept
    within the stage from stock to muzzle."""
    left, right = 20, WIDTH - 34
    at = PAGE_ORIGIN[0] + PAGE_SCALE * weapon.rest_x
    butt, muzzle = weapon.span
    return min(weapon.layout.scale, (right - at) / muzzle, (at - left) / -butt) / PAGE_SCALE


def page_clip(cls, frames, weapon, lamps, fonts, menu=False):
    """A tutorial page: the weapon as a puppet with its lamps, or the menu copy."""
    clip = Clip(cls, D + cls)
    scale = weapon_scale_on_page(weapon)
    clip.place(1, Place(weapon.clip, 1, "trelbow", weapon.rest_x, on_page(0, weapon.layout.y)[1], scale, scale))
    if menu:
        clip.place(1, Place(weapon_settings(fonts)[0], 2, "popUpMenuTutorial", *on_page(512, 330), 1.6, 1.6))
    else:
        clip.place(1, Place(lamps, 2, "trelbow_warning_01", *on_page(392, 540), 1 / PAGE_SCALE, 1 / PAGE_SCALE))
    clip.add_frames(frames)
    return clip


def tutorials(weapons, fonts):
    """The six holders and the six text holders, a frame per page, the menu pages last."""
    lamps = warning_panel(fonts, "trelbow_warning_01",
                                   [D + "warningSign11_99", D + "warningSign12_102", D + "warningSign13_121",
                                    D + "warningSign14_120"])
    holders = {}
    made = {}  # the two menu pages are shared by every holder
    for weapon, pages in PAGES.items():
        visual, words = HOLDER_NAMES[weapon]
        holder = Clip(visual, visual)
        captions = Clip(words, words)
        rows = [("tutorial_%s_Visual_%s" % (weapon, suffix), end, False) for suffix, end in pages]
        rows += [("tutorial_Visual_%s" % suffix, end, True) for suffix, end in MENU_PAGES]
        lines = texts.TUTORIALS[weapon] + texts.TUTORIALS["Menu"]
        for number, (cls, end, menu) in enumerate(rows, start=1):
            page_weapon = weapons[0 if menu else WEAPON_OF_TUTORIAL[weapon]]
            page = made.get(cls) or page_clip(cls, end + HOLD_FRAMES, page_weapon, lamps, fonts, menu)
            made[cls] = page
            if number > 1:
                holder.remove(number, 1)
                captions.remove(number, 1)
            holder.place(number, Place(page, 1, "induvidualMovies"))
            # The screen places the words about their holder's registration point.
            captions.place(number, Place(label_clip(fonts, lines[number - 1], 24, 800, 40), 1, None, -400, -20))
        for clip in (holder, captions):
            clip.label(1, "firstFrame")
            clip.label(len(rows), "lastFrame")
        holders[weapon] = (holder, captions)
    return holders


# Each hint's box (left, top, width, height), the tip of its pointer, from
# the registration point where the game places it, and the size of its
# words: hint 1 under the gear at 965.5, 40; hint 2 under the tutorial
# button at 800 to 940, right of the weapon's picture; hint 3 small under
# the weapon's name; hint 4 across the stage below the picture, its two
# heads at the arrows. Every one lies wholly on the 1024 x 768 stage.
HINT_SHAPES = [((-250, 20, 360, 48), (58, -8), 19), ((-150, 20, 174, 62), (-106, -70), 16),
               ((-95, 16, 190, 40), (0, -16), 17), ((-130, -22, 260, 44), None, 19)]
HINT_SPAN = 410  # hint 4's arrow, each way from the middle, to just short of the arrows


def hint_art(fonts, name, words, box, tip, size):
    """A hint: its words in a box with a pointer to what it is about, or,
    without a tip, a double-headed arrow through the box."""
    left, top, width, height = box
    hint = Clip(name, name)
    art = Shape()
    if tip:
        base = min(max(tip[0], left + 24), left + width - 24)
        art.polygon([(base - 16, top + 2), (base + 16, top + 2), tip], YELLOW)
    else:
        art.rect(-HINT_SPAN + 24, -4, 2 * HINT_SPAN - 48, 8, YELLOW)
        for side in (-1, 1):
            art.polygon([(side * HINT_SPAN, 0), (side * (HINT_SPAN - 30), -18), (side * (HINT_SPAN - 30), 18)], YELLOW)
    hint.place(1, Place(art, 1))
    hint.place(1, Place(panel(width, height, PANEL, 0.92, YELLOW), 2, None, left, top))
    # A finger anywhere over the hint, between its box and its pointer too, takes it.
    x0, y0, x1, y1 = extent(hint)
    hint.place(1, Place(Shape().rect(x0, y0, x1 - x0, y1 - y0, 0xffffff, 0), 4))
    lines = words.count("\n") + 1
    words_top = top + (height - lines * size * 1.25) / 2 - 2
    hint.place(1, Place(label_clip(fonts, words, size, width - 12, height - 4), 3, None, left + 6, words_top))
    return hint


def chamber_smoke():
    """The puff a shot blows out of the chamber. The guns size it to
    1367.15 x 865.55 (the rifle to 851.5 x 539, in proportion), so its extent
    is that at scale 1; its puff, 300 in from the left edge, drifts the few
    hundred units the guns move it in its own units."""
    width, height = 1367.15, 865.55
    chamber = Clip("m4_SmokeEffect", "m4_SmokeEffect")
    chamber.place(1, Place(Shape().rect(0, -height / 2, width, height, 0xd8d8d8, 0), 1))
    chamber.place(1, Place(barrel_smoke(110, 10), 2, "mc_ChamberSmokeChild", 300, 0))
    return chamber


def assets(fonts):
    """The asset clips that no weapon places, each under its class."""
    out = []
    for cls, length, radius in (("Bullet762x25", 34, 5), ("bullet45ACP", 32, 7), ("bullet792x57", 80, 7),
                                ("bullet9mm", 28, 6), ("bullet_30_06", 84, 7), ("bullet_792x33", 48, 7),
                                ("m1Carbine_Bullet_All", 42, 5), ("svd762x54Bullet", 78, 7)):
        out.append(cartridge(cls, length, radius))
    thrown = Clip("CoachGun_Ejected_Rounds", "CoachGun_Ejected_Rounds")
    thrown.place(1, Place(shotshell("Shell12G_870", "Shell12G_870"), 1, "mc_Bullet_01"))
    out.append(thrown)
    patch = Clip("Blunderbuss_Patch_166", D + "Blunderbuss_Patch_166")
    patch.place(1, Place(Shape().circle(0, 0, 30, PAPER), 1))
    for k in range(5):
        patch.place(1, Place(still("ball", Shape().circle(0, 0, 7, LEAD)), 2 + k, "mc_Ball%d" % (k + 1), -20 + 10 * k, 0))
    out.append(patch)
    out.append(still("CoachGun_ReleaseLever_197", Shape().polygon([(-4, 0), (4, 0), (30, -20), (24, -26)], STEEL),
                     D + "CoachGun_ReleaseLever_197"))
    link = [Shape().rect(-20, -6, 40, 12, 0x6a6d70).rect(-12 + 2 * k, -3, 24, 6, DARK) for k in range(3)]
    out.append(frames_of("bullet50_Cal_Link", link, "bullet50_Cal_Link"))
    drift = [Shape().circle(4 * k, -3 * k, 5 + 2 * k, 0xd0d0d0, 0.6 - 0.1 * k) for k in range(5)]
    out.append(frames_of("bullet_Smoke", drift, "bullet_Smoke"))
    out.append(smoke_dot())
    out.append(still("flamethrower_Flame", flame_shape(160, 60, 9), "flamethrower_Flame"))
    for k, (words, (box, tip, size)) in enumerate(zip(texts.HINTS, HINT_SHAPES), start=1):
        out.append(hint_art(fonts, "hint%02dArt" % k, words, box, tip, size))
    bullets = Clip("m29_CylinderBullets", "m29_CylinderBullets")
    for k in range(6):
        bullets.place(1, Place(still("base", Shape().circle(0, 0, 9, BRASS).circle(0, 0, 3, DARK)), k + 1,
                               "mc_Bullet_%02d" % (k + 1), 22 * k, 0))
    out.append(bullets)
    out.append(chamber_smoke())
    out.append(muzzle_puff())
    out.append(still("settingsCloseAdX", Shape().circle(0, 0, 20, PANEL).bar(-8, -8, 8, 8, 4, RED).bar(-8, 8, 8, -8, 4, RED),
                     "settingsCloseAdX"))
    smoke = barrel_smoke(14, 16)
    smoke.cls = D + "barrel_Smoke_V2_163"
    out.append(smoke)
    patch_ball = Clip("flintlock_Patch_252", D + "flintlock_Patch_252")
    patch_ball.place(1, Place(Shape().circle(0, 0, 14, PAPER), 1))
    patch_ball.place(1, Place(still("ball", Shape().circle(0, 0, 8, LEAD)), 2, "mc_Ball"))
    out.append(patch_ball)
    return out
