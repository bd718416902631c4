#!/usr/bin/env python3
"""Writes the game's main movie description, its preview movie's and the
sounds they embed:

  make_game_movie.py OUT_DIR FONT_DIR DECL...

OUT_DIR/game.swfd: frame 1 every definition, the code block's stub made from
the declaration files (in the order given, the block's) and the symbol table
binding the document class and every class of the block beyond the tweening
library to its character; frames 2 to 11 the screens. OUT_DIR/preview.swfd:
the same art without code, a frame per screen, tutorial and weapon stage.
OUT_DIR/sounds/*.wav: the synthesized sounds."""

import os
import re
import sys

import library
import parts
import screens
import sounds
import weapons
from swfd import Clip, Font, Movie, Place, Shape

D = "TrelbowCuriovaApple_doc."
STAGE = "movie version 38 size 1024px 768px rate 60"
FILE_ATTRIBUTES = "file_attributes 0x08"  # script-3 code, no network flag
WEAPON_LABELS = ["weapon%02d" % n for n in range(1, 7)]
# Classes of the block that are code only: no character carries them.
CODE_CLASSES = {D + "WeaponOptionMenu", D + "HomeScreenMenu"}


def declared_classes(decls):
    """The block's classes in its order, from the declaration files."""
    found = []
    for path in decls:
        text = open(path).read()
        for package, body in re.findall(r"package\s*([\w.]*)\s*\{(.*?)\n    \}", text, re.S):
            for name in re.findall(r"class\s+(\w+)", body):
                found.append((package + "." if package else "") + name)
    return found


class Game:
    def __init__(self, font_dir):
        self.regular = Font(os.path.join(font_dir, "DejaVuSans.ttf"), "DejaVu Sans")
        self.bold = Font(os.path.join(font_dir, "DejaVuSans-Bold.ttf"), "DejaVu Sans", bold=True)
        self.fonts = screens.Fonts(self.regular, self.bold)
        self.weapons = [make() for make in weapons.ALL]
        self.weapon_clips = [w.clip for w in self.weapons]
        rope = screens.rope()
        self.home_panel, self.home_panel_layout = screens.home_settings(self.fonts)
        self.weapon_panel, self.weapon_panel_layouts = screens.weapon_settings(self.fonts)
        self.screens = {
            "loading": self.loading(),
            "home": screens.home_frame(self.fonts, self.home_panel),
            "weaponSelect": screens.selection_frame(self.fonts, self.weapons, rope),
            "tutorials": screens.tutorial_frame(self.fonts, rope),
        }
        self.holders = library.tutorials(self.weapons, self.fonts)
        self.stage_items = self.weapon_stage()
        self.assets = library.assets(self.fonts)
        # The other edition's messages: the same words, a class of their own.
        self.android_messages = screens.home_messages(self.fonts)
        self.android_messages.cls = D + "homeMsgAndroid_20"

    def loading(self):
        left = screens.still("loadingLeft", Shape().rect(0, 0, 512, 768, 0x1b1c20).rect(500, 0, 12, 768, screens.RED))
        right = screens.still("loadingRight", Shape().rect(0, 0, 512, 768, 0x1b1c20).rect(0, 0, 12, 768, screens.RED))
        return [("loadingLeft", left, 0, 0, {}), ("loadingRight", right, 512, 0, {})]

    def weapon_stage(self):
        gear = screens.centred("gear_Settings", screens.gear(), 64, 64)
        zoom_in = screens.centred("zoomIn", screens.zoom(1), 60, 60)
        zoom_out = screens.centred("zoomOut", screens.zoom(-1), 60, 60)
        lamps = screens.warning_panel(self.fonts, "warningSymbols",
                                      [D + "warningSign01_118", D + "warningSign02_113", D + "warningSign03_114",
                                       D + "warningSign04_101", D + "warningSign10_100"])
        return [
            ("warningSymbols", lamps, 392, 540, {}),
            ("zoomIn", zoom_in, 965.5, 120, {}),
            ("zoomOut", zoom_out, 965.5, 200, {}),
            ("gear_Settings", gear, 965.5, 40, {}),
            ("settings_Menu_All", self.weapon_panel, 512, 384, {"alpha": 0.0}),
            ("lockOutOverlay", screens.stage_overlay(), 0, 0, {"visible": False}),
        ]

    def library_only(self):
        """Symbols no frame places, which the symbol table binds."""
        return self.assets + [self.android_messages] + [h for pair in self.holders.values() for h in pair] + \
            self.weapon_clips


def place_items(timeline, frame, items, first_depth):
    depth = first_depth
    for name, char, x, y, options in items:
        timeline.place(frame, Place(char, depth, name, x, y, **options))
        depth += 1
    return list(range(first_depth, depth))


def main_timeline(game):
    timeline = Clip("main")
    timeline.add_frames(1)
    frames = [(2, None, game.screens["loading"]), (3, "home", game.screens["home"]),
              (4, "weaponSelect", game.screens["weaponSelect"]), (5, "tutorials", game.screens["tutorials"])]
    frames += [(5 + n, WEAPON_LABELS[n - 1], game.stage_items) for n in range(1, 7)]
    shown = []
    for number, label, items in frames:
        for depth in shown:
            timeline.remove(number, depth)
        if label:
            timeline.label(number, label)
        shown = place_items(timeline, number, items, 1)
    return timeline


def preview_timeline(game):
    """A frame per screen, each laid over the last on a backdrop of its own;
    nothing is removed, so the preview keeps clear of the removal path of
    the software renderer, which frees a fill still in use."""
    timeline = Clip("preview")
    backdrop = Shape().rect(0, 0, 1024, 768, 0x202226)
    frames = [game.screens["loading"], game.screens["home"], game.screens["weaponSelect"]]
    for weapon in library.PAGES:
        holder, captions = game.holders[weapon]
        # Where and how large the tutorial screen shows its holders.
        page = {"sx": library.PAGE_SCALE, "sy": library.PAGE_SCALE}
        frames.append(game.screens["tutorials"][:5] + [(weapon + "Page", holder, *library.PAGE_ORIGIN, page),
                                                       (weapon + "Words", captions, 512, 84.5, {})])
    for weapon in game.weapons:
        layout = weapon.layout
        frames.append([("stage", weapon.clip, layout.x, layout.y, {"sx": layout.scale, "sy": layout.scale})] +
                      game.stage_items[:4])
    frames += [items for items, _ in panel_frames(game)]
    for number, items in enumerate(frames, start=1):
        first = 1 + 100 * (number - 1)
        timeline.place(number, Place(backdrop, first))
        # What a screen starts hidden stays out of its picture.
        place_items(timeline, number, [item for item in items if item[4].get("visible", True)], first + 1)
    # A last frame like the one before, so that showing every screen once
    # never loops back over them.
    timeline.add_frames(len(frames) + 1)
    return timeline


PANEL_AT = (512, 384)
# Where the weapon menus put the warning lamps until the user moves them.
WARNING_LAMPS_X = 515.05


def second_page_shown(panel):
    """The weapon panel as its second tab shows it: the first page taken out,
    the second made visible."""
    clip = Clip("settings_Menu_All")
    for item in panel.frames[0]:
        if item.name == "settings_tab_Options_01":
            continue
        clip.place(1, Place(item.char, item.depth, item.name, item.x, item.y, item.sx, item.sy, item.rotation,
                            item.alpha, None if item.name == "settings_tab_Options_02" else item.visible))
    return clip


def panel_frames(game):
    """The preview's frames of the open panels, each with the layout it
    shows: the weapon panel's two pages over the warning lamps where the
    menu puts them by default, and the home panel."""
    name, lamps, _, y, options = game.stage_items[0]
    lamps = (name, lamps, WARNING_LAMPS_X, y, options)
    first, second = game.weapon_panel_layouts
    return [([lamps, ("settings_Menu_All", game.weapon_panel, *PANEL_AT, {})], first),
            ([lamps, ("settings_Menu_All", second_page_shown(game.weapon_panel), *PANEL_AT, {})], second),
            ([("settings_Menu_All_Home", game.home_panel, *PANEL_AT, {})], game.home_panel_layout)]


def panel_table(game, first_frame):
    """Where the preview's panel frames show their switches, with the end of
    each switch's row, and their buttons, in stage pixels: a line each."""
    lines = ["# frame kind left top right bottom [row end]: the open panels of preview.swf"]
    for number, (_, layout) in enumerate(panel_frames(game), start=first_frame):
        for kind in ("switch", "button"):
            for rect in layout.stage_rects(kind, PANEL_AT):
                lines.append("%d %s %s" % (number, kind, " ".join("%g" % v for v in rect)))
    return lines


def write_sounds(movie, out_dir, names):
    os.makedirs(os.path.join(out_dir, "sounds"), exist_ok=True)
    ids = {}
    for name in names:
        path = os.path.join("sounds", name + ".wav")
        sounds.write_wav(os.path.join(out_dir, path), sounds.levelled(sounds.effect(name)))
        sound_id = movie.new_id()
        movie.lines.append('sound %d mp3 kbps %d file "%s"' % (sound_id, 96 if name == "homeMusicTheme" else 64, path))
        ids[name] = sound_id
    return ids


def timeline_lines(movie, timeline):
    for placements in timeline.frames:
        for item in placements:
            movie.add_any(item.char)
    return timeline.timeline_lines(movie.ids, "")


def game_description(game, classes, decls, out_dir):
    movie = Movie([game.regular, game.bold])
    for clip in game.library_only():
        movie.add_any(clip)
    timeline = main_timeline(game)
    frames = timeline_lines(movie, timeline)
    sound_ids = write_sounds(movie, out_dir, sound_classes(classes))
    carriers = {}
    for cid, cls in movie.symbols:
        carriers.setdefault(cls, []).append(cid)
    # The symbol table binds a class to one character: the others would play as plain clips.
    shared = sorted(cls for cls, cids in carriers.items() if len(cids) > 1)
    if shared:
        raise SystemExit("more than one character for the classes " + ", ".join(shared))
    bindings = dict((cls, cids[0]) for cls, cids in carriers.items())
    bindings.update(sound_ids)
    missing = [c for c in classes if c not in bindings and c != D + "MainTimeline"]
    if missing:
        raise SystemExit("no character for the classes " + ", ".join(missing))
    table = ['0 "%sMainTimeline"' % D] + ['%d "%s"' % (bindings[c], c) for c in classes if c != D + "MainTimeline"]
    # The stage's own colour is the weapons' backdrop: the weapon's clip lies
    # below everything its screen places and its smoke below its parts, so
    # nothing the movie places can lie behind them. Every other screen
    # covers the stage with its own background.
    lines = ["// The game's main movie, written by game/movie/make_game_movie.py.", STAGE, FILE_ATTRIBUTES,
             "background #%06x" % parts.BACKDROP]
    lines += movie.lines
    lines.append('abc lazy name "TrelbowCuriovaApple" decl ' + " ".join('"%s"' % d for d in decls))
    lines.append("symbol " + " ".join(table))
    return lines + frames


def sound_classes(classes):
    """The block declares its sounds together, from the first weapon's to the frizzen's."""
    return classes[classes.index("Blunderbuss_DeCock"):classes.index("Flintlock_FrizenOpen") + 1]


def preview_description(game):
    movie = Movie([game.regular, game.bold])
    timeline = preview_timeline(game)
    frames = timeline_lines(movie, timeline)
    lines = ["// The game's preview: its screens, tutorials and weapon stages without code.",
             "movie version 38 size 1024px 768px rate 60", FILE_ATTRIBUTES, "background #000000"]
    return lines + movie.lines + frames


def main(argv):
    out_dir, font_dir, decls = argv[1], argv[2], [os.path.abspath(d) for d in argv[3:]]
    classes = [c for c in declared_classes(decls)
               if not c.startswith("com.") and "ArrayTweenInfo" not in c and c not in CODE_CLASSES]
    os.makedirs(out_dir, exist_ok=True)
    parts.register_materials(out_dir)
    game = Game(font_dir)
    game_lines = game_description(game, classes, decls, out_dir)
    with open(os.path.join(out_dir, "game.swfd"), "w") as out:
        out.write("\n".join(game_lines) + "\n")
    preview = preview_description(game)
    with open(os.path.join(out_dir, "preview.swfd"), "w") as out:
        out.write("\n".join(preview) + "\n")
    # After the screens, the tutorials and the weapon stages.
    first_panel = 1 + len(game.screens) - 1 + len(library.PAGES) + len(game.weapons)
    with open(os.path.join(out_dir, "preview-panels.txt"), "w") as out:
        out.write("\n".join(panel_table(game, first_panel)) + "\n")


if __name__ == "__main__":
    main(sys.argv)
