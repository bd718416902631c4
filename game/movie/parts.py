"""Parts shared by the weapons and screens: effects (fire, smoke, sparks),
cartridges, touch areas and the small clips of the asset classes."""

import math
import os
import random
import struct
import zlib

from swfd import Bitmap, BitmapFill, Clip, LinearFill, Place, Shape

STEEL, DARK, WOOD, BRASS, LIGHT = 0x50565e, 0x2a2d32, 0x7a4a26, 0xb8892e, 0x9aa3ad
WOOD_DARK, LEAD, PAPER, RED = 0x5a3419, 0x8c8f94, 0xe8e2cf, 0xc0282d
# The felt the weapons lie on, the stage's colour: a green that none of
# their parts, fire or smoke is, so that a frame tells the weapon from it.
BACKDROP = 0x1c4030


# Metal shades from a lit top edge down to its shadowed underside; wood is
# a grain generated here, laid along the part.
STEEL_SHADES = ((0, 0x8e98a4), (70, 0x5e6570), (160, 0x474d57), (255, 0x23272e))
BRASS_SHADES = ((0, 0xf4d77c), (90, 0xc8992f), (200, 0x8e6220), (255, 0x5e3e10))
DARK_STEEL_SHADES = ((0, 0x4a5058), (120, 0x2a2d32), (255, 0x15171a))
GRAIN_SIZE = (256, 48)  # the grain's tile in pixels, which repeats along and across a part


def metal(shades):
    return lambda left, top, right, bottom: LinearFill(((left + right) / 2, top), ((left + right) / 2, bottom), shades)


def grain(bitmap):
    return lambda left, top, right, bottom: BitmapFill(bitmap, (left, top), 1)


def wood_grain_pixels(base, seed):
    """Rows of RGBA: streaks of darker and lighter wood along x, bent by a
    slow wave and broken by knots, periodic across the tile so that it
    repeats without a seam."""
    width, height = GRAIN_SIZE
    rng = random.Random(seed)
    waves = [(rng.randint(1, 3), rng.uniform(0, 2 * math.pi), rng.uniform(2, 6)) for _ in range(3)]
    streaks = [(rng.uniform(0, height), rng.uniform(0.6, 2.2), rng.uniform(-0.3, 0.3)) for _ in range(14)]
    r0, g0, b0 = base >> 16 & 0xff, base >> 8 & 0xff, base & 0xff
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            bend = sum(amp * math.sin(2 * math.pi * n * x / width + phase) for n, phase, amp in waves)
            shade = 0.0
            for centre, thickness, depth in streaks:
                distance = (y + bend - centre) % height
                distance = min(distance, height - distance)
                shade += depth * math.exp(-(distance / thickness) ** 2)
            shade += 0.08 * math.sin(2 * math.pi * 7 * x / width + y * 0.7)
            k = max(0.55, min(1.35, 1 + shade))
            row += bytes((min(255, int(r0 * k)), min(255, int(g0 * k)), min(255, int(b0 * k)), 255))
        rows.append(bytes(row))
    return rows


def write_png(path, rows):
    """An 8-bit RGBA PNG of the rows, written the same byte for byte each time."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    height, width = len(rows), len(rows[0]) // 4
    raw = b"".join(b"\x00" + row for row in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


WOOD_BITMAPS = {}


def register_materials(out_dir):
    """The wood grains written beside the descriptions, and the shading of
    the weapons' metal and wood."""
    os.makedirs(os.path.join(out_dir, "art"), exist_ok=True)
    for rgb, name, seed in ((WOOD, "wood", 11), (WOOD_DARK, "wood-dark", 23)):
        path = os.path.join("art", name + ".png")
        write_png(os.path.join(out_dir, path), wood_grain_pixels(rgb, seed))
        WOOD_BITMAPS[rgb] = Bitmap(path)
        Shape.MATERIALS[rgb] = grain(WOOD_BITMAPS[rgb])
    Shape.MATERIALS[STEEL] = metal(STEEL_SHADES)
    Shape.MATERIALS[BRASS] = metal(BRASS_SHADES)


def enlarged(char, factor, made):
    """A drawing `factor` times its size: shapes scaled, clips copied with the
    places of their children scaled, frames, labels and classes kept. `made`
    holds the copies already made, each beside its original, so a drawing met
    twice is copied once and no original's id is taken by another."""
    if id(char) in made:
        return made[id(char)][1]
    if isinstance(char, Shape):
        copy = char.scaled(factor)
    else:
        copy = Clip(char.name, char.cls)
        copy.frames = [[Place(enlarged(p.char, factor, made), p.depth, p.name, p.x * factor, p.y * factor, p.sx, p.sy,
                              p.rotation, p.alpha, p.visible) for p in frame] for frame in char.frames]
        copy.removals = [list(depths) for depths in char.removals]
        copy.labels = dict(char.labels)
    made[id(char)] = (char, copy)
    return copy


def placed_point(place, x, y):
    a = math.radians(place.rotation)
    return (place.x + place.sx * math.cos(a) * x - place.sy * math.sin(a) * y,
            place.y + place.sx * math.sin(a) * x + place.sy * math.cos(a) * y)


def extent(char):
    """(left, top, right, bottom) of all a drawing can show in any of its
    frames, or None for an empty one."""
    if isinstance(char, Shape):
        points = list(char.points())
    else:
        points = []
        for frame in char.frames:
            for place in frame:
                inner = extent(place.char)
                if inner:
                    points += [placed_point(place, x, y) for x in (inner[0], inner[2]) for y in (inner[1], inner[3])]
    if not points:
        return None
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def still(name, shape, cls=None):
    clip = Clip(name, cls)
    clip.place(1, Place(shape, 1))
    return clip


def frames_of(name, shapes, cls=None, labels=None):
    """One shape a frame, each frame replacing the last."""
    clip = Clip(name, cls)
    for number, shape in enumerate(shapes, start=1):
        if number > 1:
            clip.remove(number, 1)
        clip.place(number, Place(shape, 1))
    for frame, text in (labels or {}).items():
        clip.label(frame, text)
    return clip


def hitbox(width, height):
    """A touch area: a filled shape no one sees."""
    return still("hitbox", Shape().rect(-width / 2, -height / 2, width, height, 0xff0000, 0))


def flame_shape(length, height, phase):
    rng = random.Random(phase)
    s = Shape()
    for layer, (rgb, scale) in enumerate(((0xff7a00, 1.0), (0xffc400, 0.7), (0xfff3b0, 0.4))):
        points = [(0, -height * scale / 2)]
        for k in range(1, 6):
            reach = length * scale * (0.6 + 0.4 * rng.random())
            angle = (k / 6 - 0.5) * math.pi * 0.8
            points.append((reach * math.cos(angle), height * scale * 0.9 * math.sin(angle)))
        points.append((0, height * scale / 2))
        s.polygon(points, rgb, 0.9)
    return s


def fire_burst(length=110, height=70):
    """Muzzle fire: a loop of four flames, registration at the muzzle."""
    return frames_of("mc_FireBurst", [flame_shape(length, height, k) for k in range(4)])


def smoke_shape(radius, k, count, drift):
    s = Shape()
    rng = random.Random(k * 31 + count)
    for puff in range(5):
        t = k / max(1, count - 1)
        r = radius * (0.5 + 0.5 * t) * (0.7 + 0.3 * rng.random())
        s.circle(drift * t + rng.uniform(-6, 6) + puff * 6, -radius * 2.5 * t - puff * 5, r, 0xd8d8d8, 0.55 * (1 - 0.6 * t))
    return s


def barrel_smoke(radius=14, count=12):
    """A curl of smoke rising from the muzzle, looping on its last frame."""
    return frames_of("mc_BarrelSmoke", [smoke_shape(radius, k, count, 18) for k in range(count)], labels={count: "last"})


def pan_burst():
    shapes = []
    for k in range(3):
        s = Shape()
        s.circle(0, -8 * k, 10 + 8 * k, 0xffb000, 0.8 - 0.2 * k).circle(0, -8 * k, 5 + 4 * k, 0xfff0a0, 0.9)
        shapes.append(s)
    return frames_of("mc_PanBurst", shapes)


def sparks(count, cls=None, stop=None):
    """Embers flying from a flint or cap, fading over `count` frames."""
    shapes = []
    rng = random.Random(77)
    paths = [(rng.uniform(-1, 1), rng.uniform(-1.4, -0.2)) for _ in range(9)]
    for k in range(count):
        s = Shape()
        for dx, dy in paths:
            t = k / count
            s.circle(dx * 60 * t, dy * 60 * t + 40 * t * t, 2.5 * (1 - t) + 0.5, 0xffd040, 1 - 0.8 * t)
        shapes.append(s)
    return frames_of("sparks", shapes, cls)


def muzzle_puff(count=28):
    """One puff of muzzle smoke blown to the right, resting on its last frame.
    The guns size it to 2183 x 1048 (the others in proportion) with its
    registration at the muzzle, so its extent is that at scale 1, from the
    muzzle rightwards and centred on the bore. Its clouds keep to the first
    sixth of that width and to a seventh of its height either side of the
    bore, so that with the drift the guns give it the puff stays on the
    stage: its first cloud sits at the muzzle, on its left edge, and the
    others billow out from it."""
    width, height = 2183, 1048
    reach, rise = width * 0.16, height * 0.14
    puff = Clip("muzzleSmoke_PuffRight", "muzzleSmoke_PuffRight")
    puff.place(1, Place(Shape().rect(0, -height / 2, width, height, 0xcfcfcf, 0), 1))
    for k in range(count):
        t = k / (count - 1)
        radius = height * (0.05 + 0.06 * t)
        spread = (reach - 2 * radius) * (0.25 + 0.75 * t)
        s = Shape()
        # A shade a cloud: clouds of one fill would cancel where they overlap.
        for p in range(5):
            s.circle(radius + spread * p / 4, (p - 2) * (rise - radius) / 2 * (0.4 + 0.6 * t) * (1 if p % 2 else -1),
                     radius, 0xc4c4c4 + p * 0x040404, 0.7 * (1 - t) + 0.05)
        if k:
            puff.remove(k + 1, 2)
        puff.place(k + 1, Place(s, 2))
    return puff


def cartridge_shape(length, radius, case_rgb, spent, bullet_rgb=LEAD, rim=True):
    """A cartridge lying along x, registration at its middle."""
    s = Shape()
    case = length * (0.7 if not spent else 0.7)
    x0 = -length / 2
    s.rect(x0, -radius, case, 2 * radius, case_rgb)
    s.rect(x0, -radius * 0.35, case, radius * 0.3, 0xffffff, 0.25)
    if rim:
        s.rect(x0 - 2, -radius - 2, 3, 2 * radius + 4, case_rgb)
    if not spent:
        s.polygon([(x0 + case, -radius * 0.9), (x0 + length - radius, -radius * 0.7), (x0 + length, 0),
                   (x0 + length - radius, radius * 0.7), (x0 + case, radius * 0.9)], bullet_rgb)
    else:
        s.ellipse(x0 + case, 0, 2, radius * 0.8, DARK)
    return s


def cartridge(cls, length, radius, case_rgb=BRASS, bullet_rgb=LEAD):
    """Frame 1 a live round, frame 2 the fired case, labelled as the weapons read them."""
    return frames_of(cls, [cartridge_shape(length, radius, case_rgb, False, bullet_rgb),
                           cartridge_shape(length, radius, case_rgb, True, bullet_rgb)], cls,
                     {1: "pistol1911_Full", 2: "pistol1911_Spent"})


def shotshell(name, cls=None, length=70, radius=11):
    def shell(spent):
        s = Shape()
        s.rect(-length / 2, -radius, length * 0.3, 2 * radius, BRASS)
        s.rect(-length / 2 + length * 0.3, -radius, length * 0.7, 2 * radius, RED if not spent else 0x8a2024)
        s.rect(-length / 2 - 2, -radius - 2, 3, 2 * radius + 4, BRASS)
        if spent:
            s.ellipse(length / 2, 0, 3, radius * 0.8, DARK)
        return s
    return frames_of(name, [shell(False), shell(True)], cls, {1: "pistol1911_Full", 2: "pistol1911_Spent"})


def ball(radius=9):
    """A lead ball: frame 1 loose, frame 2 seated (a patch under it)."""
    loose = Shape().circle(0, 0, radius, LEAD).circle(-radius * 0.3, -radius * 0.3, radius * 0.3, 0xc8cbd0)
    seated = Shape().circle(0, 0, radius * 1.3, PAPER).circle(0, 0, radius, LEAD)
    return frames_of("mc_Ball", [loose, seated])


def smoke_dot():
    return still("bullet_Smoke_Dot", Shape().circle(0, 0, 6, 0xd0d0d0, 0.6), "bullet_Smoke_Dot")
