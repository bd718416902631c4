"""The screens of the main timeline and the library's screen, asset and
tutorial clips, with the instance names and labels the game's code reads."""

import functools
import math

import texts
from parts import DARK, LIGHT, RED, frames_of, still
from swfd import Clip, Place, Shape, Text

WIDTH, HEIGHT = 1024, 768
INK, PANEL, YELLOW, NIGHT = 0xf2ead8, 0x1d1f24, 0xe8b923, 0x101114


class Fonts:
    def __init__(self, regular, bold):
        self.regular, self.bold = regular, bold


def label_clip(fonts, text, size, width, height, rgb=INK, bold=False, align="center"):
    return Text(fonts.bold if bold else fonts.regular, text, size, rgb, width, height, align)


def panel(width, height, rgb, alpha=1.0, border=None):
    s = Shape()
    if border is not None:
        s.rect(-3, -3, width + 6, height + 6, border)
    return s.rect(0, 0, width, height, rgb, alpha)


def button(fonts, name, caption, width=160, height=56, rgb=RED, cls=None):
    """A two-frame button: up, then pressed."""
    clip = Clip(name, cls)
    clip.place(1, Place(panel(width, height, rgb, border=DARK), 1))
    clip.place(1, Place(label_clip(fonts, caption, 22, width, height, bold=True), 2, None, 0, height / 2 - 16))
    clip.remove(2, 1)
    clip.place(2, Place(panel(width, height, 0x7a1a1e, border=DARK), 1))
    return clip


_CLASS_SYMBOLS = {}


def class_symbol(cls, make):
    """The one character that carries the class, however often it is placed:
    the symbol table binds a class to one character only."""
    if cls not in _CLASS_SYMBOLS:
        _CLASS_SYMBOLS[cls] = make(cls)
    return _CLASS_SYMBOLS[cls]


def switch(name, cls=None, size=40):
    """A check box: frame 1 off, frame 2 on."""
    off = Shape().rect(0, 0, size, size, DARK).rect(4, 4, size - 8, size - 8, LIGHT)
    on = Shape().rect(0, 0, size, size, DARK).rect(4, 4, size - 8, size - 8, LIGHT)
    on.bar(8, size / 2, size / 2 - 2, size - 9, 6, 0x2f8a2f).bar(size / 2 - 2, size - 9, size - 7, 8, 6, 0x2f8a2f)
    return frames_of(name, [off, on], cls)


def lamp(name, cls, rgb, glyph):
    """A warning lamp: frame 1 dark, frame 2 lit."""
    shapes = []
    for lit in (False, True):
        s = Shape().circle(0, 0, 26, DARK).circle(0, 0, 21, rgb if lit else 0x3a3c40)
        glyph(s, lit)
        shapes.append(s)
    return frames_of(name, shapes, cls)


def glyph_bar(s, lit):
    s.rect(-12, -4, 24, 8, 0xffffff if lit else 0x606368)


def glyph_dot(s, lit):
    s.circle(0, 0, 7, 0xffffff if lit else 0x606368)


def glyph_cross(s, lit):
    s.bar(-9, -9, 9, 9, 5, 0xffffff if lit else 0x606368).bar(-9, 9, 9, -9, 5, 0xffffff if lit else 0x606368)


LAMP_COLOURS = [(0x2f9a3a, glyph_dot), (0xe0a020, glyph_bar), (0xd03030, glyph_dot), (0xd03030, glyph_cross),
                (0x3070d0, glyph_bar)]


def warning_panel(fonts, name, classes):
    """Five lamps in a row; lamp 02 shows the count of rounds."""
    clip = Clip(name)
    for k in range(5):
        rgb, glyph = LAMP_COLOURS[k]
        cls = classes[k] if k < len(classes) else None
        lamp_clip = lamp("warningSymbol%02d" % (k + 1), cls, rgb, glyph)
        if k == 1 and cls == "TrelbowCuriovaApple_doc.warningSign02_113":
            count = Text(fonts.bold, "0", 16, 0xffffff, 40, 24, "center", input_chars="0123456789")
            count.input = False
            lamp_clip.place(1, Place(count, 2, "bulletCount_txt", -20, 26))
        clip.place(1, Place(lamp_clip, k + 1, "warningSymbol%02d" % (k + 1), 60 * k, 0))
    return clip


# The symbol table binds a class to one character: a symbol with a class is
# made once and that one character is placed wherever it shows.
@functools.cache
def red_arrows():
    """Two arrow heads the screens slide in one after the other."""
    clip = Clip("arrows", "TrelbowCuriovaApple_doc.home_Red_Arrows_All_45")
    head = Shape().polygon([(-14, -22), (14, 0), (-14, 22), (-6, 0)], RED)
    clip.place(1, Place(still("redArrow", head), 1, "redArrow01", -14, 0))
    clip.place(1, Place(still("redArrow", head), 2, "redArrow02", 14, 0))
    return clip


# The home slides' scenes: the sky from its top to the horizon, the sun or
# moon, the far ridge and the near ground.
SCENES = [
    ((0x151c33, 0x4a3c5c, 0xb8643c), 0xf2a452, 0x4a3a52, (0x231d27, 0x0e0c10)),  # dusk
    ((0x070c18, 0x16263c, 0x2e4658), 0xdce4e8, 0x1e2a36, (0x111820, 0x06080b)),  # moonrise
    ((0x1e2a48, 0x6a5a66, 0xc89660), 0xfbe3a0, 0x51483a, (0x24211b, 0x0d0c0a)),  # dawn
]


SKY_BANDS, SKY_BAND = 26, 20  # the sky down to the hills, in plain bands


def shades(colours, count):
    """`count` colours stepping evenly from the first of `colours` through
    the others to the last."""
    out = []
    for n in range(count):
        at = n / (count - 1) * (len(colours) - 1)
        low = min(int(at), len(colours) - 2)
        t = at - low
        a, b = colours[low], colours[low + 1]
        out.append(sum(round((a >> sh & 0xff) * (1 - t) + (b >> sh & 0xff) * t) << sh for sh in (16, 8, 0)))
    return out


def ridge(base, swing, period, phase, step=70, width=1400):
    """The outline of a line of hills, down to the picture's bottom."""
    top = [(x, base + swing * math.sin(x / period + phase) + swing * 0.4 * math.sin(x / (period * 0.37) + 2 * phase))
           for x in range(0, width + 1, step)]
    return top + [(width, HEIGHT), (0, HEIGHT)]


def slide_picture(name, cls, seed):
    """Three pictures of the frontier at dusk, by the moon and at dawn, each
    wider than the stage: 'first' to 'last'. Plain fills only, the sky in
    bands and the glow in rings: the slides pan and so repaint the stage at
    every frame, where a gradient or bitmap fill as large costs the software
    renderer ten times as much."""
    shapes = []
    width = 1400
    for k, ((top, middle, horizon), sun, far, (near, ground)) in enumerate(SCENES):
        s = Shape()
        for band, rgb in enumerate(shades((top, middle, horizon), SKY_BANDS)):
            s.rect(0, band * SKY_BAND, width, SKY_BAND if band < SKY_BANDS - 1 else HEIGHT - band * SKY_BAND, rgb)
        sx, sy = 260 + 430 * ((k + seed) % 3), 300 + 40 * k
        for radius in (200, 165, 132, 104, 80):
            s.circle(sx, sy, radius, sun, 0.06)
        s.circle(sx, sy, 44, sun)
        s.polygon(ridge(455, 26, 150, seed + k), far)
        s.polygon(ridge(540, 18, 95, 2 * seed + k + 1), near)
        # A cabin and a fence on the near ground.
        cabin = 180 + 360 * ((k + 2 * seed) % 3)
        s.polygon([(cabin, 560), (cabin, 515), (cabin + 40, 488), (cabin + 80, 515), (cabin + 80, 560)], ground)
        s.rect(cabin + 30, 530, 12, 12, 0xd8a040 if k != 2 else ground)
        for post in range(0, width, 140):
            s.rect(post + 35 * k, 590, 8, 70, ground)
        s.rect(0, 610, width, 5, ground)
        shapes.append(s)
    return frames_of(name, shapes, cls, {1: "first", 3: "last"})


def slideshow():
    clip = Clip("homeScreenSlideShowAll", "TrelbowCuriovaApple_doc.homeScreen_Slideshow_All_2")
    clip.place(1, Place(slide_picture("slides", "TrelbowCuriovaApple_doc.homeScreen_Images_01_3", 0), 1,
                        "homeScreenSlideShow01"))
    clip.place(1, Place(slide_picture("slides", "TrelbowCuriovaApple_doc.homeScreen_Images_02_4", 1), 2,
                        "homeScreenSlideShow02"))
    # A mask cuts by its outline, not its colour: unseen until the screen
    # makes it the slide's mask.
    clip.place(1, Place(still("mask", Shape().rect(0, 0, WIDTH, HEIGHT, 0xffffff, 0)), 3, "slideShow01Mask"))
    clip.place(1, Place(still("mask", Shape().rect(0, 0, WIDTH, HEIGHT, 0xffffff, 0)), 4, "slideShow02Mask"))
    return clip


def home_messages(fonts):
    """A message a frame: tips between the promotions, never a promotion first."""
    order = ["tip", "upgrade", "tip", "facebook", "rate", "tip", "twitter", "vuv", "tsarvik1", "tsarvik2", "tip",
             "marrowBanner", "marrow", "tip"]
    clip = Clip("homeMsg01", "TrelbowCuriovaApple_doc.homeMsgiOS_58")
    tip = 0
    for number, kind in enumerate(order, start=1):
        if kind == "tip":
            words = texts.TIPS[tip % len(texts.TIPS)]
            tip += 1
        else:
            words = texts.PROMOTIONS[kind]
            clip.label(number, kind)
        if number > 1:
            clip.remove(number, 1)
        clip.place(number, Place(label_clip(fonts, words, 22, 700, 34), 1))
    clip.label(1, "firstMessage")
    clip.label(len(order), "lastMessage")
    return clip


def logo(fonts):
    clip = Clip("logo")
    s = Shape()
    s.polygon([(0, 40), (40, 0), (360, 0), (400, 40), (360, 80), (40, 80)], DARK)
    s.polygon([(8, 40), (44, 6), (356, 6), (392, 40), (356, 74), (44, 74)], RED)
    clip.place(1, Place(s, 1))
    clip.place(1, Place(label_clip(fonts, texts.TITLE, 44, 400, 60, bold=True), 2, None, 0, 12))
    return clip


def social(fonts, name, cls, caption, rgb):
    clip = Clip(name, cls)
    clip.place(1, Place(Shape().circle(28, 28, 28, rgb).circle(28, 28, 22, 0xffffff, 0.2), 1))
    clip.place(1, Place(label_clip(fonts, caption, 26, 56, 40, bold=True), 2, None, 0, 10))
    clip.remove(2, 1)
    clip.place(2, Place(Shape().circle(28, 28, 28, DARK), 1))
    return clip


def gear():
    s = Shape()
    for k in range(8):
        a = k * math.pi / 4
        s.bar(32 + 18 * math.cos(a), 32 + 18 * math.sin(a), 32 + 30 * math.cos(a), 32 + 30 * math.sin(a), 11, LIGHT)
    s.circle(32, 32, 22, LIGHT).circle(32, 32, 9, DARK)
    return s


def centred(name, shape_or_clip, width, height, cls=None):
    """A clip whose art is centred on its registration point."""
    clip = Clip(name, cls)
    clip.place(1, Place(shape_or_clip, 1, None, -width / 2, -height / 2))
    return clip


@functools.cache
def sound_tab():
    """Music on (frame 1) and off (frame 2)."""
    def note(off):
        s = Shape().rect(0, 0, 60, 60, PANEL).circle(22, 42, 9, INK).rect(28, 12, 4, 30, INK).rect(28, 12, 16, 5, INK)
        if off:
            s.bar(8, 8, 52, 52, 5, RED)
        return s
    return frames_of("sound", [note(False), note(True)], "TrelbowCuriovaApple_doc.homeScreen_Settings_Sound_All_42")


def popup(fonts, name, words, with_answers):
    clip = Clip(name)
    clip.place(1, Place(panel(520, 260, PANEL, border=YELLOW), 1))
    clip.place(1, Place(label_clip(fonts, words, 26, 480, 100), 2, None, 20, 40))
    if with_answers:
        clip.place(1, Place(button(fonts, "rateYes", "YES"), 3, "rateYes", 60, 170))
        clip.place(1, Place(button(fonts, "rateLater", "LATER"), 4, "rateLater", 300, 170))
    return clip


# A panel's rows: a switch and its caption beside it, in the panel's ink.
CAPTION_SIZE, CAPTION_GAP = 17, 10


class PanelLayout:
    """What a panel shows where, in the panel's own coordinates from its top
    left: the switches with the end of the row each caption may fill, and
    the command buttons; the preview's table of them is read by the test of
    the panels' frames."""

    def __init__(self, width, height, top):
        self.width, self.height, self.top = width, height, top
        self.switches = []  # (left, top, right, bottom, row end)
        self.buttons = []  # (left, top, right, bottom)

    def stage_rects(self, kind, origin):
        """The rectangles of the kind on a stage where the panel's
        registration point stands at `origin`."""
        dx, dy = origin[0] - self.width / 2, origin[1] - self.top
        rows = self.switches if kind == "switch" else self.buttons
        return [tuple(v + (dx if k % 2 == 0 else dy) for k, v in enumerate(row)) for row in rows]


def caption(fonts, words, width, size=CAPTION_SIZE):
    return label_clip(fonts, words, size, width, size + 12, align="left")


def switch_row(layout, page, fonts, entries, x, y, pitch, box, caption_width, first_depth, size=CAPTION_SIZE):
    """Switches left to right from x, each followed by its caption. An entry
    names its caption when the menu reaches it: as a text field it retitles,
    or, with `held`, as a clip holding the words, which it fades with its
    switch."""
    depth = first_depth
    for k, entry in enumerate(entries):
        name, words = entry[0], entry[1]
        caption_name = entry[2] if len(entry) > 2 else None
        held = len(entry) > 3 and entry[3]
        left = x + k * pitch
        page.place(1, Place(box, depth, name, left, y))
        words_clip = caption(fonts, words, caption_width, size)
        if held:
            words_clip = still(caption_name, words_clip)
        page.place(1, Place(words_clip, depth + 1, caption_name, left + 40 + CAPTION_GAP, y + 20 - (size + 12) / 2))
        row_end = left + pitch if k + 1 < len(entries) else layout.width - 8
        layout.switches.append((left, y, left + 40, y + 40, row_end))
        depth += 2
    return depth


def panel_title(fonts, words, width):
    return label_clip(fonts, words, 15, width, 22, YELLOW, True, "left")


ROTATIONS = ["Right", "Left", "Upside down", "Upright"]


def home_settings(fonts):
    """The home panel: eleven switches with their captions, Save and Cancel."""
    layout = PanelLayout(640, 430, 215)
    clip = Clip("settings_Menu_All_Home")
    clip.place(1, Place(panel(layout.width, layout.height, PANEL, 0.95, YELLOW), 1))
    page = Clip("settings_tab_Options_01")
    box = class_symbol("TrelbowCuriovaApple_doc.settingsCheckBoxAll_9", lambda cls: switch("settingsCheckBoxAll", cls))
    page.place(1, Place(panel_title(fonts, "SCREEN ROTATION", 300), 1, None, 20, 16))
    depth = switch_row(layout, page, fonts, [("settings_btn_rotation_%02d" % (k + 1), words)
                                             for k, words in enumerate(ROTATIONS)], 20, 42, 152, box, 100, 2, 16)
    page.place(1, Place(panel_title(fonts, "FOR EVERY WEAPON", 300), depth, None, 20, 100))
    rows = [[("settings_btn_ResetWarnings", "Show the hints again"), ("settings_btn_ResetAll", "Erase all saved data")],
            [("settings_btn_ZephylOn", "Camera lamp on for all"),
             # Its words are the ones the menu writes back on closing.
             ("settings_btn_ZephylOff", "DISABLE ALL ZEPHYL FX", "settings_txt_Zephyl")],
            [("settings_btn_FlickerZephylOn", "Lamp flickers")],
            [("settings_btn_SmokeOn", "Smoke on for all"), ("settings_btn_SmokeOff", "Smoke off for all")]]
    for k, row in enumerate(rows):
        depth = switch_row(layout, page, fonts, row, 20, 128 + 52 * k, 310, box, 250, depth + 1, 16)
    clip.place(1, Place(page, 2, "settings_tab_Options_01"))
    for k, (name, words) in enumerate((("settings_btn_Save", "SAVE"), ("settings_btn_Cancel", "CANCEL"))):
        clip.place(1, Place(button(fonts, name.split("_")[-1].lower(), words), 3 + k, name, 140 + 200 * k, 352))
        layout.buttons.append((140 + 200 * k, 352, 300 + 200 * k, 408))
    return shifted_clip(clip, layout.width / 2, layout.top), layout


def shifted_clip(clip, dx, dy):
    """The same children, shifted so the registration point lies at dx, dy of the art."""
    for placements in clip.frames:
        for item in placements:
            item.x -= dx
            item.y -= dy
    return clip


def centred_clip(clip, width, height):
    """The same children, shifted so the registration point is the middle."""
    return shifted_clip(clip, width / 2, height / 2)


def quit_panel(fonts):
    clip = Clip("settings_Quit_All_Home")
    clip.place(1, Place(panel(440, 220, PANEL, 0.95, YELLOW), 1))
    clip.place(1, Place(label_clip(fonts, "Leave the game?", 28, 440, 40), 2, None, 0, 40))
    clip.place(1, Place(button(fonts, "quit", "QUIT"), 3, "settings_btn_Quit", 40, 130))
    clip.place(1, Place(button(fonts, "cancel", "CANCEL"), 4, "settings_btn_Cancel", 240, 130))
    return centred_clip(clip, 440, 220)


# The weapon panel hangs from above the stage's middle, where the menu keeps
# its registration point, and ends above the warning lamps' row, which the
# open menu raises over everything else.
WEAPON_PANEL = (660, 390, 324)


def weapon_settings(fonts):
    """The weapon panel: two tabs, two option pages, the arrow and the
    buttons; with the layout of its first page and of its second."""
    width, height, top = WEAPON_PANEL
    first_layout, second_layout = PanelLayout(width, height, top), PanelLayout(width, height, top)
    clip = Clip("settings_Menu_All")
    clip.place(1, Place(still("settings_art_BlackBox", panel(width, height, PANEL, 0.95, YELLOW)), 1, "settings_art_BlackBox"))
    for k in (1, 2):
        tab = Clip("tab")
        tab.place(1, Place(panel(160, 44, YELLOW), 1))
        tab.place(1, Place(label_clip(fonts, "PAGE %d" % k, 20, 160, 30, DARK, True), 2, None, 0, 8))
        tab.remove(2, 1)
        tab.place(2, Place(panel(160, 44, 0x5a5c60), 1))
        tab.label(1, "Active")
        tab.label(2, "Deactive")
        clip.place(1, Place(tab, 1 + k, "settings_tab_%02d" % k, 24 + 180 * (k - 1), 16))
    box = class_symbol("TrelbowCuriovaApple_doc.settingsCheckBoxAllBox_13",
                       lambda cls: switch("settingsCheckBoxAllBox", cls))
    first = Clip("settings_tab_Options_01")
    depth = switch_row(first_layout, first, fonts, [("settings_btn_Hints", "Show hints"), ("settings_btn_Dim", "Dim the gear"),
                                                    ("settings_btn_Lefty", "Left hand")], 24, 80, 212, box, 150, 1)
    first.place(1, Place(panel_title(fonts, "SCREEN ROTATION", 300), depth, None, 24, 136))
    depth = switch_row(first_layout, first, fonts, [("settings_btn_rotation_%02d" % (k + 1), words)
                                                    for k, words in enumerate(ROTATIONS)], 20, 162, 158, box, 116,
                       depth + 1, 16)
    # Both scale buttons are the one symbol; its panes let the sign drawn under each show through.
    wide = class_symbol("TrelbowCuriovaApple_doc.settingsCheckBoxScaleWide_108",
                        lambda cls: frames_of("settingsCheckBoxScaleWide", [Shape().rect(0, 0, 60, 40, LIGHT, 0.3),
                                                                            Shape().rect(0, 0, 60, 40, YELLOW, 0.7)], cls))
    # One outline for the cross: two bars of one fill would cancel where they cross.
    plus = Shape().rect(0, 0, 60, 40, LIGHT).polygon([(26, 8), (34, 8), (34, 16), (42, 16), (42, 24), (34, 24), (34, 32),
                                                      (26, 32), (26, 24), (18, 24), (18, 16), (26, 16)], DARK)
    minus = Shape().rect(0, 0, 60, 40, LIGHT).rect(18, 16, 24, 8, DARK)
    first.place(1, Place(plus, depth, None, 24, 232))
    first.place(1, Place(minus, depth + 1, None, 96, 232))
    first.place(1, Place(wide, depth + 2, "settings_btn_ScaleUp", 24, 232))
    first.place(1, Place(wide, depth + 3, "settings_btn_ScaleDown", 96, 232))
    first.place(1, Place(caption(fonts, "Weapon size", 200), depth + 4, None, 96 + 60 + CAPTION_GAP, 238))
    # The two buttons read as one switch, the caption beside the second.
    first_layout.switches.append((24, 232, 156, 272, width - 8))
    clip.place(1, Place(first, 4, "settings_tab_Options_01"))
    second = Clip("settings_tab_Options_02")
    rows = [[("settings_btn_Zephyl", "Camera lamp on shots", "settings_txt_Zephyl", True), ("settings_btn_Smoke", "Smoke")],
            [("settings_btn_UnlimitedAmmo", "Unlimited ammunition"), ("settings_btn_AutoReload", "Automatic reload")],
            [("settings_btn_Accel", "Accelerometer")]]
    depth = 1
    for k, row in enumerate(rows):
        depth = switch_row(second_layout, second, fonts, row, 24, 80 + 64 * k, 320, box, 260, depth)
    clip.place(1, Place(second, 5, "settings_tab_Options_02", visible=False))
    clip.place(1, Place(red_arrows(), 6, "selectionArrow", 420, 38))
    for layout in (first_layout, second_layout):
        for k, name in enumerate(("settings_btn_Save", "settings_btn_Cancel", "settings_btn_Back")):
            layout.buttons.append((24 + 212 * k, 318, 184 + 212 * k, 374))
    for k, (name, words) in enumerate((("settings_btn_Save", "SAVE"), ("settings_btn_Cancel", "CANCEL"),
                                       ("settings_btn_Back", "BACK"))):
        clip.place(1, Place(button(fonts, name, words), 7 + k, name, 24 + 212 * k, 318))
    return shifted_clip(clip, width / 2, top), (first_layout, second_layout)


def stage_overlay():
    """The lock-out overlay: the whole stage, filled, shown only while a menu blocks touches."""
    return still("lockOutOverlay", Shape().rect(0, 0, WIDTH, HEIGHT, 0x000000, 0.5))


def rope():
    """The rope under the weapon's name."""
    return still("rope", Shape().rect(0, 0, 700, 8, 0x9a7a4a).rect(0, 3, 700, 2, 0x6a5030))


def zoom(sign):
    s = Shape().circle(30, 30, 28, PANEL).ring(30, 30, 22, 4, LIGHT)
    if sign > 0:
        # One outline for the cross: two bars of one fill would cancel where they cross.
        return s.polygon([(28, 18), (33, 18), (33, 28), (42, 28), (42, 33), (33, 33), (33, 42), (28, 42), (28, 33),
                          (18, 33), (18, 28), (28, 28)], LIGHT)
    return s.rect(18, 28, 24, 5, LIGHT)


# The music tab of the selection and tutorial screens, wholly on the stage
# at its right edge; the screens fly it in from off the stage.
SOUND_TAB_X = 950


def home_frame(fonts, settings_panel):
    """Frame 3, the instances of the home screen, bottom to top."""
    dark_bar = Shape().rect(0, 0, WIDTH, 60, NIGHT)
    red_bar = Shape().rect(0, 0, WIDTH, 6, RED)
    items = [
        ("homeBkgd", still("homeBkgd", Shape().rect(0, 0, WIDTH, HEIGHT, 0x26221e)), 0, 0, {"alpha": 0.0}),
        ("homeScreenSlideShowAll", slideshow(), 0, 0, {}),
        ("homeShadow01", still("shadow", Shape().rect(0, 0, WIDTH, 120, 0x000000, 0.35)), 0, 520, {}),
        ("homeShadow02", still("shadow", Shape().rect(0, 0, 420, 110, 0x000000, 0.4)), 300, 300, {}),
        ("homeShadow03", still("shadow", Shape().rect(0, 0, 360, 80, 0x000000, 0.4)), 330, 430, {}),
        ("homeBorderTop", still("border", dark_bar), 0, 0, {}),
        ("homeBorderBottom", still("border", dark_bar), 0, HEIGHT - 60, {}),
        ("homeBarBlack01", still("bar", Shape().rect(0, 0, WIDTH, 52, NIGHT, 0.85)), 0, 600, {}),
        ("homeBarRed01", still("bar", red_bar), 0, 596, {}),
        ("homeBarRed02", still("bar", red_bar), 0, 652, {}),
        ("homeMsg01", home_messages(fonts), 162, 610, {}),
        ("homeLogoGlow", still("glow", Shape().ellipse(0, 0, 260, 70, YELLOW, 0.25)), 512, 190, {}),
        ("homeLogoTrelbow", centred("logo", logo(fonts), 400, 80), 512, 190, {}),
        ("homeLogoMarrow", still("maker", Shape().polygon([(0, 12), (12, 0), (24, 12), (12, 24)], YELLOW)), 40, 700, {}),
        # Under the select button, which slides in across them: above it,
        # in its own red, they would hide the caption as it passes.
        ("homeRedArrowsAll", red_arrows(), 690, 415, {}),
        ("homeSelectTrelbowShadow", still("shadow", Shape().rect(0, 0, 300, 70, 0x000000, 0.5)), 366, 386, {}),
        ("homeSelectTrelbow", button(fonts, "select", "CHOOSE A WEAPON", 300, 70), 362, 380, {}),
        ("homeFacebook", social(fonts, "facebook", "TrelbowCuriovaApple_doc.homeScreen_Banner_Facebook_48", "f", 0x3b5a9a), 770, 690, {}),
        ("homeFacebookType", still("caption", label_clip(fonts, "Page", 16, 80, 24)), 830, 706, {}),
        ("homeTwitter", social(fonts, "twitter", "TrelbowCuriovaApple_doc.homeScreen_Banner_Twitter_49", "t", 0x3aa0e0), 610, 690, {}),
        ("homeTwitterType", still("caption", label_clip(fonts, "News", 16, 80, 24)), 670, 706, {}),
        ("homeRate", social(fonts, "rate", "TrelbowCuriovaApple_doc.homeScreen_Banner_Rate_33", "*", YELLOW), 450, 690, {}),
        ("homeRateType", still("caption", label_clip(fonts, "Rate", 16, 80, 24)), 510, 706, {}),
        ("home_Quit", still("quit", Shape().circle(30, 30, 26, PANEL).bar(18, 18, 42, 42, 6, RED).bar(18, 42, 42, 18, 6, RED)),
         20, 0, {}),
        ("gear_Settings", centred("gear_Settings", gear(), 64, 64), 965.5, 40, {}),
        ("sound_Settings", sound_tab(), 880, 6, {}),
        ("homeBlackOut", still("blackout", Shape().rect(0, 0, WIDTH, HEIGHT, 0x000000, 0.6)), 0, 0, {"visible": False}),
        ("settings_Menu_All_Home", settings_panel, 512, 384, {"visible": False}),
        ("settings_Quit_All_Home", quit_panel(fonts), 512, 384, {"visible": False}),
    ]
    for name, words in texts.POPUPS.items():
        items.append((name, centred_clip(popup(fonts, name, words, True), 520, 260), 512, 384, {"visible": False}))
    items.append(("lockOutOverlay", stage_overlay(), 0, 0, {"visible": False}))
    return items


PICTURE_SCALE = 0.68  # of the weapon's stage, about the picture's middle


def weapon_pictures(weapons):
    """The selection picture: a frame per weapon, its picture `weaponImg`,
    the weapon as its stage shows it, smaller."""
    clip = Clip("selectionWeaponImgAll", "TrelbowCuriovaApple_doc.selectionWeaponsAll_78")
    corner = (-350, -110)
    for number, weapon in enumerate(weapons, start=1):
        if number > 1:
            clip.remove(number, 1)
        picture = Clip("weaponImg")
        layout, scale = weapon.layout, PICTURE_SCALE * weapon.layout.scale
        picture.place(1, Place(weapon.clip, 1, None, PICTURE_SCALE * (layout.x - WIDTH / 2) - corner[0],
                               PICTURE_SCALE * (layout.y - HEIGHT / 2) - corner[1], scale, scale))
        clip.place(number, Place(picture, 1, "weaponImg", *corner))
    clip.label(1, "firstFrame")
    clip.label(len(weapons), "lastFrame")
    return clip


def weapon_descriptions(fonts):
    clip = Clip("selectionDescriptionAll", "TrelbowCuriovaApple_doc.weaponMsgAll_87")
    for number, words in enumerate(texts.DESCRIPTIONS, start=1):
        if number > 1:
            clip.remove(number, 1)
        clip.place(number, Place(label_clip(fonts, words, 20, 760, 60), 1))
    clip.label(1, "firstFrame")
    clip.label(len(texts.DESCRIPTIONS), "lastFrame")
    return clip


def selection_frame(fonts, weapons, rope):
    """Frame 4. The overlay dims the screen for the renaming: it lies above
    every control the renaming leaves dead, below the name, its stripe and
    the Save and Cancel buttons (which the screen keeps off to the right
    until then)."""
    dark_bar = Shape().rect(0, 0, WIDTH, 60, NIGHT)
    red_bar = Shape().rect(0, 0, WIDTH, 6, RED)
    title = Text(fonts.regular, texts.WEAPONS[0], 40, YELLOW, 700, 56, "center",
                 input_chars=texts.UPPERCASE + texts.UPPERCASE.lower(), max_length=25)
    return [
        ("homeBkgdWeapSelect", still("bkgd", Shape().rect(0, 0, WIDTH, HEIGHT, 0x2a2622)), 0, 0, {}),
        ("selectionWeaponImgAll", weapon_pictures(weapons), 512, 330, {}),
        ("wsBorderTop", still("border", dark_bar), 0, 0, {}),
        ("wsBorderBottom", still("border", dark_bar), 0, HEIGHT - 60, {}),
        ("wsBarRed01", still("bar", red_bar), 0, 520, {}),
        ("wsBarRed02", still("bar", red_bar), 0, 640, {}),
        ("wsBarRope", rope, 162, 150, {}),
        ("wsTextShadow", still("shadow", Shape().rect(0, 0, 700, 56, 0x000000, 0.4)), 166, 74, {}),
        ("selectionDescriptionAll", weapon_descriptions(fonts), 132, 560, {}),
        ("selecitonLeftArrow", red_arrows(), 60, 330, {"sx": -1}),
        ("selecitonRightArrow", red_arrows(), 964, 330, {}),
        ("selectionBack", button(fonts, "back", "BACK", 140, 48), 20, 706, {}),
        # Up at the right, where the hint about it points.
        ("viewTutorial", button(fonts, "tutorial", "HOW TO", 140, 44), 800, 8, {}),
        ("ws_sound_Settings", sound_tab(), SOUND_TAB_X, 0, {}),
        ("freeSelect_Bkgd", still("free", Shape().rect(0, 0, 300, 200, PANEL, 0.9)), 362, 200, {"visible": False}),
        ("freeSelect_Banner", still("free", Shape().rect(0, 0, 300, 40, RED)), 362, 200, {"visible": False}),
        ("freeSelect_Medals", still("free", Shape().circle(20, 20, 18, YELLOW).circle(60, 20, 18, YELLOW)), 400, 260, {"visible": False}),
        ("freeSelect_Message", still("free", label_clip(fonts, "Free today", 22, 300, 30)), 362, 320, {"visible": False}),
        ("freeSelect_TodaysFreebie", still("free", label_clip(fonts, "Today's free weapon", 22, 300, 30)), 362, 206,
         {"visible": False}),
        ("weapSelectBlackOut", still("blackout", Shape().rect(0, 0, WIDTH, HEIGHT, 0x000000, 0.6)), 0, 0, {"visible": False}),
        ("gun_Title", title, 162, 70, {}),
        ("selectionYellowLine", still("line", Shape().rect(0, 0, 700, 4, YELLOW)), 162, 130, {}),
        ("selectionSave", button(fonts, "save", "SAVE", 120, 44), 880, 70, {}),
        ("selectionCancel", button(fonts, "cancel", "CANCEL", 120, 44), 880, 124, {}),
    ]


def tutorial_frame(fonts, rope):
    dark_bar = Shape().rect(0, 0, WIDTH, 60, NIGHT)
    return [
        ("tutorialBkgd", still("bkgd", Shape().rect(0, 0, WIDTH, HEIGHT, 0x24282c)), 0, 0, {}),
        ("tutorialBorderTop", still("border", dark_bar), 0, 0, {}),
        ("tutorialBorderBottom", still("border", dark_bar), 0, HEIGHT - 60, {}),
        # The page's words stand at the top, at 84.5: their bar behind them, the rope under it.
        ("tutorialRope", still("rope", Shape().rect(0, 0, 700, 8, 0x9a7a4a)), 162, 112, {}),
        ("tutorialTextShadow", still("shadow", Shape().rect(0, 0, 800, 48, 0x000000, 0.4)), 112, 60.5, {}),
        ("tutorialLeftArrow", red_arrows(), 60, 330, {"sx": -1}),
        ("tutorialRightArrow", red_arrows(), 964, 330, {}),
        ("tutorialBack", button(fonts, "back", "BACK", 140, 48), 20, 706, {}),
        ("tutorial_sound_Settings", sound_tab(), SOUND_TAB_X, 0, {}),
        # The screen measures the rope of the selection screen too.
        ("wsBarRope", rope, 162, 150, {"visible": False}),
    ]
