"""The six weapons, drawn from the geometry below: every moving part its own
named clip, its registration point at its pivot, rotations at 0, touch areas
above their parts. Each weapon lies along x with its muzzle to the right. It
is drawn in small units and enlarged into the clip's coordinates, in which
its code and its tutorial pages name the places of its effects and parts;
a clear frame gives the clip the proportions of its default wide layout."""

import math

from parts import (BRASS, DARK, LEAD, LIGHT, STEEL, WOOD, WOOD_DARK, ball, barrel_smoke, cartridge, enlarged, extent,
                   fire_burst, frames_of, hitbox, pan_burst, shotshell, sparks, still)
from swfd import Clip, Place, Shape


class Fit:
    """Where the drawing, made in its own units, lies in the weapon clip's
    coordinates, which the weapon's code and its tutorial pages address by
    number: the clip's units are `scale` drawing units, and the drawing's
    point `art` lands on the clip's point `clip`."""

    def __init__(self, scale, art, clip):
        self.scale, self.art, self.clip = scale, art, clip

    def point(self, x, y):
        return (self.clip[0] + self.scale * (x - self.art[0]), self.clip[1] + self.scale * (y - self.art[1]))

    def x(self, x):
        return self.point(x, 0)[0]

    def units(self, length):
        """A length in the clip's units, in the drawing's."""
        return length / self.scale


class Layout:
    """The weapon's default wide layout on its stage (its menu's defaults):
    the clip's x and y there and its width and height, and the scale at which
    the drawing is meant to be seen in it. The muzzle's place in the clip is
    the code's, so the scale alone decides where a shot lands: each is small
    enough that the fire, the puff and the barrel smoke stay on the stage and
    left of the gear and zoom buttons, through the recoil too, and clear of
    the buttons at the tight layout as well."""

    def __init__(self, x, y, width, height, scale):
        self.x, self.y, self.width, self.height, self.scale = x, y, width, height, scale


class Weapon:
    def __init__(self, cls, fit, layout, rest_x):
        self.clip = Clip(cls, cls)
        self.fit, self.layout = fit, layout
        self.rest_x = rest_x  # the weapon's x on its tutorial pages, between shots
        self.depth = 1  # depth 1 is the frame that sets the clip's bounds
        self.made = {}
        self.span = None

    def add(self, name, char, x, y, at=None, **options):
        """A part drawn in the drawing's units, placed at the drawing's x, y or
        at the clip's point `at`."""
        self.depth += 1
        px, py = at if at else self.fit.point(x, y)
        return self.clip.place(1, Place(enlarged(char, self.fit.scale, self.made), self.depth, name, px, py, **options))

    def touch(self, name, x, y, width, height, at=None):
        return self.add(name, hitbox(width, height), x, y, at)

    def finish(self, butt_x, muzzle_x, bounds_name=None):
        """Frames the drawing in a clear rectangle of the wide layout's
        proportions, so that the menus' width and height put the weapon where
        the layout means it to be; records the stock-to-muzzle span."""
        self.span = (self.fit.x(butt_x), self.fit.x(muzzle_x))
        left, top, right, bottom = extent(self.clip)
        width, height = self.layout.width / self.layout.scale, self.layout.height / self.layout.scale
        if width < right - left or height < bottom - top:
            raise SystemExit("%s: the drawing outgrows its layout" % self.clip.name)
        x0, y0 = left - 1, (top + bottom - height) / 2
        frame = Shape().polygon(split_edges([(x0, y0), (x0 + width, y0), (x0 + width, y0 + height), (x0, y0 + height)]),
                                0xffffff, 0)
        self.clip.place(1, Place(still(bounds_name, frame) if bounds_name else frame, 1, bounds_name))
        return self


def split_edges(corners, longest=3000):
    """The outline through the corners with no edge longer than `longest`
    pixels, the most a shape record's straight edge holds being 3276.75."""
    points = []
    for (x0, y0), (x1, y1) in zip(corners, corners[1:] + corners[:1]):
        pieces = max(1, math.ceil(math.hypot(x1 - x0, y1 - y0) / longest))
        points += [(x0 + (x1 - x0) * k / pieces, y0 + (y1 - y0) * k / pieces) for k in range(pieces)]
    return points


def hammer_shape(length, spur, rgb=STEEL):
    """A hammer standing up from its pivot at 0,0, the spur to the left."""
    return Shape().polygon([(-6, 8), (-8, -length), (-8 - spur, -length - 6), (-6 - spur, -length - 14), (6, -length - 6),
                            (8, 8)], rgb).circle(0, 0, 5, DARK)


def trigger_shape(length=34):
    return Shape().polygon([(-4, 0), (4, 0), (6, length * 0.5), (0, length), (-8, length * 0.9), (-2, length * 0.5)], STEEL)


def guard(s, x, y, w, h):
    """A trigger guard drawn as a thin filled loop."""
    s.polygon([(x, y), (x + w, y), (x + w * 0.9, y + h), (x + w * 0.2, y + h), (x, y + 4)], DARK)
    s.polygon([(x + 6, y + 2), (x + w - 8, y + 2), (x + w * 0.86, y + h - 6), (x + w * 0.24, y + h - 6)], 0xffffff, 0)
    return s


def rod(length, tip=BRASS):
    """A ramrod lying along x from its registration point at its rear end."""
    return Shape().rect(0, -3, length, 6, WOOD_DARK).rect(length - 10, -4, 10, 8, tip)


def horn_shape(length):
    """A powder horn hanging from its registration point at its wide end, the
    brass spout `length` below it."""
    s = Shape()
    s.polygon([(-24, 0), (24, 0), (20, length * 0.4), (10, length * 0.75), (3, length - 12), (-3, length - 12),
               (-10, length * 0.7), (-20, length * 0.35)], 0xe6dcc0)
    s.rect(-26, -8, 52, 10, 0x8a6a3a).rect(-3, length - 14, 6, 14, BRASS)
    return s


def squeezed(points, hold_from, factor):
    """The points of a stock drawn shorter: left of `hold_from`, x moves
    towards it by `factor`."""
    return [(x if x >= hold_from else hold_from - (hold_from - x) * factor, y) for x, y in points]


def blunderbuss():
    # The cap sits on its nipple at 386, -234 (the tutorials' primed place);
    # the rod turned over the muzzle lies at y -142 and is drawn to 2370, so
    # the muzzle is near 1560 and the rod, 810 long, rams to the breech from
    # 1211.
    fit = Fit(2.668, (360, 80), (386, -234))
    w = Weapon("blunderbuss_All", fit, Layout(238, 235, 1897.95, 1208.05, 0.27), -368.4)
    body = Shape()
    body.polygon([(0, 150), (60, 110), (300, 100), (330, 120), (330, 150), (260, 160), (120, 230), (20, 250), (0, 235)], WOOD)
    body.polygon([(300, 100), (680, 100), (680, 130), (300, 135)], WOOD_DARK)
    body.polygon([(320, 92), (700, 96), (770, 70), (800, 62), (800, 168), (770, 158), (700, 130), (320, 126)], BRASS)
    body.polygon([(330, 98), (700, 101), (770, 78), (790, 74), (790, 84), (700, 110), (330, 106)], 0xe0c070)
    body.polygon([(300, 118), (380, 118), (380, 148), (300, 148)], STEEL)
    body.rect(355, 82, 10, 12, DARK)  # the nipple under the cap
    guard(body, 250, 150, 80, 40)
    # Rod and ball lie beneath the body, so that the barrel hides them once
    # rammed, the ball, sized to pass inside the barrel's outline, over the
    # rod that lies across it where it is offered.
    rod_length = fit.units(810)
    w.add("mc_Ramrod", still("mc_Ramrod", rod(rod_length)), 0, 0, at=(740, fit.point(0, 140)[1]))
    w.add("mc_Ball", ball(13), 0, 0, at=(1760, -142))
    w.add("mc_Body", still("mc_Body", body), 0, 0)
    w.touch("mc_hitbox_Ramrod", 0, 0, rod_length + 20, 30, at=(740 + 405, fit.point(0, 140)[1]))
    w.add("mc_PanPrimer", still("mc_PanPrimer", Shape().rect(-6, -8, 12, 10, 0xb04020).rect(-7, -10, 14, 3, 0xd06030)), 360, 80)
    w.add("mc_Hammer", still("mc_Hammer", hammer_shape(40, 16)), 345, 128)
    w.touch("mc_hitbox_Hammer", 335, 95, 60, 70)
    w.add("mc_Trigger", still("mc_Trigger", trigger_shape()), 290, 150)
    w.touch("mc_hitbox_Trigger", 290, 172, 50, 50)
    # Tipped by 50 degrees at 1954, -488 its spout reaches the muzzle.
    w.add("mc_Horn", still("mc_Horn", horn_shape(fit.units(490))), 0, 0, at=(1680, -560))
    w.add("mc_PanBurst", pan_burst(), 360, 76, alpha=0)
    w.add("mc_FireBurst", fire_burst(120, 88), 800, 114, alpha=0)
    w.add("mc_BarrelSmoke", barrel_smoke(14), 800, 108, alpha=0)
    return w.finish(0, 800)


def flintlock():
    # Sparks fly at the pan, 274, -112; the rod turned over the muzzle lies at
    # y -110, is drawn to 3400 and rams from its rest + 200: with a rod of
    # 1100 the muzzle is at 2300, where the smoke burst starts, and the rod
    # rests from 1200 to the muzzle.
    fit = Fit(3.141, (355, 114), (274, -110))
    w = Weapon("flintlock_All", fit, Layout(161, 237, 1705.7, 677.4, 0.28), -414.4)
    body = Shape()
    body.polygon(squeezed([(0, 170), (70, 120), (280, 110), (310, 125), (310, 160), (240, 168), (110, 240), (15, 262),
                           (0, 250)], 230, 0.53), WOOD)
    body.polygon([(280, 112), (960, 112), (960, 136), (280, 140)], WOOD_DARK)
    body.polygon([(300, 104), (1000, 108), (1000, 124), (300, 128)], STEEL)
    body.polygon([(300, 106), (1000, 110), (1000, 114), (300, 112)], LIGHT)
    body.polygon([(270, 124), (380, 124), (380, 156), (270, 156)], STEEL)
    body.rect(340, 112, 30, 8, DARK)  # the pan
    guard(body, 230, 160, 80, 40)
    # Rod and ball lie beneath the body, so that the barrel hides them once
    # rammed, the ball, sized to pass inside the barrel's outline, over the
    # rod that lies across it where it is offered.
    w.add("mc_Ramrod", still("mc_Ramrod", rod(fit.units(1100))), 0, 0, at=(1200, fit.point(0, 146)[1]))
    w.add("mc_Ball", ball(5), 0, 0, at=(2370, -110))
    w.add("mc_Body", still("mc_Body", body), 0, 0)
    # The flask waits over the pan (the tutorials' staging place) and pours
    # at -214.
    w.add("mc_PanPrimer", still("mc_PanPrimer", Shape().polygon([(-10, -30), (10, -30), (14, 0), (0, 8), (-14, 0)], 0x6b5a3a)
                                  .rect(-3, -40, 6, 10, BRASS)), 0, 0, at=(274, -307))
    frizzen = Shape().polygon([(-4, 0), (4, 0), (8, -38), (2, -44), (-4, -40)], STEEL).rect(-6, -2, 22, 5, STEEL)
    w.add("mc_Frizzen", still("mc_Frizzen", frizzen), 365, 114)
    w.touch("mc_hitbox_Frizzen", 368, 92, 44, 56)
    cock = hammer_shape(40, 10)
    cock.polygon([(-10, -44), (6, -44), (6, -36), (-10, -36)], 0x3a3a3a)  # the flint in its jaws
    w.add("mc_Hammer", still("mc_Hammer", cock), 318, 140)
    w.touch("mc_hitbox_Hammer", 305, 100, 56, 70)
    w.add("mc_Trigger", still("mc_Trigger", trigger_shape()), 270, 160)
    w.touch("mc_hitbox_Trigger", 270, 182, 50, 50)
    # Tipped by 50 degrees at 2514, -340 its spout reaches the muzzle.
    w.add("mc_Horn", still("mc_Horn", horn_shape(fit.units(310))), 0, 0, at=(2450, -420))
    w.add("mc_PanBurst", pan_burst(), 355, 108, alpha=0)
    w.add("mc_FireBurst", fire_burst(96, 48), 1000, 116, alpha=0)
    w.add("mc_BarrelSmoke", barrel_smoke(10), 1000, 110, alpha=0)
    return w.finish(squeezed([(0, 0)], 230, 0.53)[0][0], 1000)


# The side view's chambers lie this far above and below the cylinder's axis
# at their highest and lowest, as a share of its height.
CHAMBER_REACH = 0.42


def cylinder_frames(count, width, height, chambers=6):
    """The side view of a cylinder turning by one chamber over `count` frames."""
    shapes = []
    for k in range(count):
        s = Shape().rect(-width / 2, -height / 2, width, height, STEEL)
        for flute in range(chambers):
            a = (flute + k / max(1, count - 1)) * 2 * math.pi / chambers
            y = math.sin(a) * height * CHAMBER_REACH
            if math.cos(a) > 0:
                s.rect(-width / 2 + 6, y - 4, width - 12, 8, DARK)
        shapes.append(s)
    return shapes


def front_cylinder():
    """The front of the cylinder with its six chamber markers 60° apart."""
    clip = Clip("mc_Cylinder_Front_All")
    clip.place(1, Place(Shape().circle(0, 0, 48, STEEL).circle(0, 0, 8, DARK), 1))
    for k in range(6):
        a = math.radians(-90 + 60 * k)
        clip.place(1, Place(still("chamber", Shape().circle(0, 0, 11, DARK).circle(0, 0, 7, LEAD)), 2 + k,
                            "mc_Bullet_%02d" % (k + 1), 30 * math.cos(a), 30 * math.sin(a)))
    return clip


def revolver_frame(s, barrel_to, top_strap):
    # The grip falls from under the hammer to the heel, leaving clear the
    # air behind the frame where the gate offers its cap or round.
    s.polygon([(140, 112), (200, 118), (212, 180), (185, 235), (160, 285), (118, 292), (106, 270), (128, 215), (140, 160)],
              WOOD)
    s.polygon([(150, 100), (330, 100), (330, 180), (200, 180), (170, 150)], STEEL)
    if top_strap:
        s.rect(200, 84, 140, 16, STEEL)
    s.polygon([(330, 92), (barrel_to, 94), (barrel_to, 124), (330, 126)], STEEL)
    s.polygon([(330, 95), (barrel_to, 97), (barrel_to, 102), (330, 101)], LIGHT)
    s.rect(barrel_to - 12, 84, 6, 10, STEEL)
    guard(s, 190, 170, 70, 40)
    return s


def powder_flask(spout):
    """A flask lying on its side, its spout `spout` to the left of its
    registration point, which is where the gate offers it and where it pours."""
    s = Shape()
    s.polygon([(-48, -18), (-30, -34), (-6, -32), (4, -14), (-4, 4), (-28, 8), (-46, 0)], 0x6b5a3a)
    s.polygon([(-44, -20), (-30, -30), (-10, -29), (-20, -22)], 0x8a7650)
    s.polygon([(-46, -12), (spout + 4, -3), (spout, 0), (spout + 4, 3), (-46, -2)], BRASS)
    return s


def colt_navy():
    # The chamber at the loading gate lies at y -75 under the rammer, whose
    # rest is 1085.5, and the chamber under the hammer at -335.55, where the
    # tutorials seat the cap that fires: the cylinder spans both. The cap
    # seats at 236 at the cylinder's rear and is offered 350 behind it, in
    # the air behind the frame; the ball seats at 560 at its mouth (offered
    # at + 150, the tutorials' 710); the powder waits at 967 and pours at 824,
    # its spout then at the mouth. The bore lies at -271 and the smoke burst
    # starts at the muzzle, 1680.
    fit = Fit(2.95, (275, 140), (398, -173))
    w = Weapon("ColtNavy_All", fit, Layout(182, 284, 1358.6, 1264.25, 0.17), -300)
    body = revolver_frame(Shape(), 710, False)
    w.add("mc_Body", still("mc_Body", body), 0, 0)
    loading_y, firing_y = fit.units(-75 + 173) + 140, fit.units(-335.55 + 173) + 140
    axis, reach = (loading_y + firing_y) / 2, (loading_y - firing_y) / 2
    length, height = 110, reach / CHAMBER_REACH
    crane = Clip("mc_Crane")
    crane.place(1, Place(frames_of("mc_Cylinder", cylinder_frames(5, length, height), labels={1: "first", 5: "last"}), 1,
                         "mc_Cylinder"))
    # A cap on the nipple behind each chamber and a ball in its mouth, each
    # shown once its chamber has it.
    for holder, depth, shape, x in (("mc_Bullets", 2, Shape().rect(-5, -5, 10, 10, 0xb04020), -length / 2 - 3),
                                    ("mc_Balls", 3, Shape().circle(0, 0, 6, LEAD), length / 2 - 4)):
        group = Clip(holder)
        for k in range(6):
            group.place(1, Place(still("chamber", shape), k + 1, "mc_Bullet_%02d" % (k + 1), x, -reach + 2 * reach * k / 5,
                                 visible=False))
        crane.place(1, Place(group, depth, holder))
    w.add("mc_Crane", crane, 275, axis)
    w.touch("hitbox_Cylinder", 275, axis, 120, height + 10)
    w.add("mc_Cylinder_Front_All", front_cylinder(), 0, 0, at=(1250, 150))
    lever = Shape().polygon([(0, -5), (150, 0), (150, 10), (0, 6)], STEEL).rect(140, 0, 14, 30, STEEL).circle(0, 0, 7, DARK)
    w.add("mc_EjectorRod", still("mc_EjectorRod", lever), 0, 0, at=(1230, -200))
    w.touch("hitbox_PushRod", 0, 0, 190, 50, at=(1440, -170))
    w.add("mc_PushRod", still("mc_PushRod", Shape().rect(-136, -5, 136, 10, LIGHT).rect(-8, -8, 8, 16, STEEL)), 0, 0,
          at=(1085.5, -75))
    w.add("mc_PanPrimer", still("mc_PanPrimer", powder_flask(fit.units(560 - 824))), 0, 0, at=(967, -75))
    w.add("mc_BallRound", still("mc_BallRound", Shape().circle(0, 0, 9, LEAD)), 0, 0, at=(560, -75))
    w.add("mc_ChamberRound", still("mc_ChamberRound", Shape().rect(-6, -6, 12, 12, 0xb04020).rect(-7, -7, 14, 3, 0xd06030)),
          0, 0, at=(236, -75), visible=False)
    w.add("mc_Hammer", still("mc_Hammer", hammer_shape(44, 18)), 205, 130)
    w.touch("mc_hitbox_Hammer", 190, 90, 60, 80)
    w.add("mc_Trigger", still("mc_Trigger", trigger_shape()), 225, 170)
    w.touch("mc_hitbox_Trigger", 225, 195, 50, 50)
    w.add("mc_Ambers", sparks(25, "Ambers_All"), 221, 86)
    w.add("mc_FireBurst", fire_burst(88, 56), 710, 108, alpha=0)
    w.add("mc_BarrelSmoke", barrel_smoke(10), 710, 100, alpha=0)
    return w.finish(30, 710)


def single_action():
    # The ejector rod rests at 1035 (its far end 440 nearer, the tutorials'
    # 595) and the round it pushes sits 667 behind it, in the chamber at the
    # gate; the bore lies at -271 and the smoke burst starts at the muzzle,
    # 1480.
    fit = Fit(2.95, (275, 140), (411, -173))
    w = Weapon("SAA_All", fit, Layout(284, 276, 1662.35, 1785.6, 0.186), -244.4)
    muzzle = 637.4
    body = revolver_frame(Shape(), muzzle, True)
    body.polygon([(340, 126), (muzzle - 30, 126), (muzzle - 30, 138), (340, 138)], STEEL)  # ejector housing
    w.add("mc_Body", still("mc_Body", body), 0, 0)
    w.add("mc_Cylinder", frames_of("mc_Cylinder", cylinder_frames(5, 110, 80), labels={1: "first", 5: "last"}), 275, 140)
    w.touch("hitbox_Cylinder", 275, 140, 120, 90)
    gate_closed = Shape().rect(-10, -30, 20, 60, STEEL)
    gate_open = Shape().polygon([(-10, -30), (10, -30), (40, 10), (20, 30)], STEEL)
    w.add("mc_Gate", frames_of("mc_Gate", [gate_closed, gate_open]), 220, 140)
    w.touch("mc_hitbox_Reload", 220, 140, 40, 70)
    # The rod's knob is its registration point; the round waits at the gate,
    # 667 to the left of it, where the loading code puts it.
    # Its y is a whole number: a drag's bounds hold whole pixels, and the
    # rod's bounds of no height pin it there.
    ejector = (1035, round(fit.point(0, 132)[1]))
    w.add("mc_EjectorRod", still("mc_EjectorRod", Shape().rect(-156, -4, 156, 8, LIGHT).circle(0, 0, 8, STEEL)), 0, 0,
          at=ejector)
    # The rod's touch area covers its whole travel, 440 to the left of its
    # rest, since the finger that drags it must stay on the area.
    w.touch("hitbox_Ejector", 0, 0, 180, 40, at=(ejector[0] - 195, ejector[1]))
    w.add("mc_ChamberRound", cartridge("Colt45_Bullet_All", 46, 8), 0, 0, at=(ejector[0] - 667, ejector[1]), visible=False)
    # The offered round waits 550 left of its seat, under its touch area.
    w.touch("hitbox_ChamberRound", 0, 0, 60, 30, at=(ejector[0] - 667 - 550, ejector[1]))
    w.add("mc_Hammer", still("mc_Hammer", hammer_shape(44, 18)), 205, 130)
    w.touch("mc_hitbox_Hammer", 190, 90, 60, 80)
    w.add("mc_Trigger", still("mc_Trigger", trigger_shape()), 225, 170)
    w.touch("mc_hitbox_Trigger", 225, 195, 50, 50)
    w.add("mc_FireBurst", fire_burst(88, 56), muzzle, 108, alpha=0)
    w.add("mc_BarrelSmoke", barrel_smoke(10), muzzle, 100, alpha=0)
    return w.finish(30, muzzle)


def lever_action():
    # A round offered at the loading gate rises to 210, -89 and goes on into
    # the tube to 383, -89; the bore lies at -140 and the smoke burst starts
    # between 1500 and 1800, past the muzzle.
    fit = Fit(2.56, (410, 135), (210, -89))
    w = Weapon("Win1873_All", fit, Layout(360, 223, 2620.45, 1143.6, 0.25), -292.7)
    stock = Shape()
    stock.polygon([(0, 170), (60, 130), (250, 120), (280, 140), (280, 170), (220, 176), (100, 240), (10, 258), (0, 248)], WOOD)
    stock.polygon([(420, 130), (700, 128), (700, 150), (430, 152)], WOOD)
    w.add(None, still("stock", stock), 0, 0)
    w.add("mc_Barrel", still("mc_Barrel", Shape().polygon([(400, 104), (950, 108), (950, 124), (400, 126)], STEEL)
                              .polygon([(410, 128), (930, 128), (930, 142), (410, 142)], DARK)
                              .rect(940, 96, 6, 10, STEEL)), 0, 0)
    w.add("mc_Receiver", still("mc_Receiver", Shape().polygon([(270, 100), (410, 100), (410, 160), (280, 176)], BRASS)
                                .rect(300, 110, 90, 30, 0xd8b050)), 0, 0)
    w.add("mc_CarrierBlock", still("mc_CarrierBlock", Shape().rect(-30, -8, 60, 16, STEEL)), 360, 150)
    bolt_x = 400
    w.add("mc_Bolt", still("mc_Bolt", Shape().rect(-60, -8, 60, 16, LIGHT)), bolt_x, 118)
    # 230 ahead of the bolt, not the 260 the loading poll tests with its
    # margin of 10, so that a round in the chamber never reads as one offered;
    # its height, 2 x 462 twips, comes back whole from the rifle's scaling by
    # 1.5.
    w.add("mc_ChamberRound", cartridge("Winchester44All", 52, 7.02), 0, 0,
          at=(fit.x(bolt_x) + 230, fit.point(0, 118)[1]))
    w.add("mc_DustCover", still("mc_DustCover", Shape().rect(-50, -6, 100, 8, STEEL)), 350, 98)
    w.touch("mc_hitbox_DustCover", 350, 94, 100, 24)
    w.add("mc_FeedDoor", still("mc_FeedDoor", Shape().rect(-20, -6, 40, 12, STEEL)), 0, 0, at=(210, -89), visible=False)
    lever = Shape().polygon([(0, 0), (-10, 20), (-60, 60), (-120, 60), (-110, 40), (-60, 40), (-20, 10)], STEEL)
    lever.ring(-85, 50, 22, 6, STEEL)
    # The lever lies over its touch area, which takes the rest of a touch
    # begun on the lever and the loading swipes begun beside it.
    w.touch("mc_hitbox_Lever", 280, 180, 200, 100)
    w.add("mc_Lever", still("mc_Lever", lever), 300, 170)
    w.add("mc_Hammer", still("mc_Hammer", hammer_shape(40, 16)), 285, 118)
    w.touch("mc_hitbox_Hammer", 275, 84, 56, 70)
    w.add("mc_Trigger", still("mc_Trigger", trigger_shape(30)), 300, 168)
    w.touch("mc_hitbox_Trigger", 300, 188, 40, 40)
    w.add("mc_Safety", safety_clip(), 250, 140)
    w.touch("mc_hitbox_Safe", 250, 140, 30, 30)
    w.add("mc_FireBurst", fire_burst(96, 48), 950, 115, alpha=0)
    w.add("mc_BarrelSmoke", barrel_smoke(10), 950, 108, alpha=0)
    return w.finish(0, 950, "mc_MaxSize")


def safety_clip():
    """Locking on frames 1 to 3, unlocking on 4 to 6; stops on 3 and 6."""
    shapes = []
    for k in range(6):
        angle = (k if k < 3 else 5 - k) * 20
        s = Shape().circle(0, 0, 10, STEEL)
        a = math.radians(angle - 90)
        s.bar(0, 0, 14 * math.cos(a), 14 * math.sin(a), 4, DARK)
        shapes.append(s)
    return frames_of("mc_Safety", shapes, "TrelbowCuriovaApple_doc.M1873_Safety_275", {1: "locking", 4: "unlocking"})


def coach_gun():
    # A thrown shell starts where the seated one lies, 464, -118.4, 226 long;
    # the shells seat at x -35 in the barrels (the tutorials' seated place),
    # so the hinge is 35 ahead of a shell's middle, and the smoke burst
    # starts at the muzzle, 1679.
    fit = Fit(3.04, (380, 162), (499, 30.6))
    w = Weapon("coachGun_All", fit, Layout(328, 271, 1606, 856.8, 0.29), -322.65)
    frame = Shape()
    frame.polygon([(0, 160), (60, 120), (250, 110), (300, 120), (300, 160), (230, 170), (110, 240), (10, 258), (0, 248)], WOOD)
    frame.polygon([(290, 100), (334, 100), (334, 150), (380, 150), (380, 170), (290, 170)], STEEL)
    frame.circle(380, 162, 8, DARK)  # the hinge
    guard(frame, 230, 165, 90, 42)
    w.add("mc_Frame", still("mc_Frame", frame), 0, 0)
    # The shells sit in the chambers under the barrels' art and show when
    # the barrels break open and they slide out.
    seated = fit.units(-35)
    breech, muzzle = seated - 35, 388
    barrels = Clip("mc_Barrels")
    barrels.place(1, Place(shotshell("shell"), 1, "mc_Bullet_01", seated, -49))
    barrels.place(1, Place(shotshell("shell"), 2, "mc_Bullet_02", seated, -21))
    barrels.place(1, Place(still("mc_Barrel", Shape().rect(breech, -62, muzzle - breech, 26, STEEL)
                                 .rect(breech, -34, muzzle - breech, 26, STEEL)
                                 .rect(breech, -58, muzzle - breech, 4, LIGHT).rect(40, -8, 300, 14, WOOD)), 3, "mc_Barrel"))
    w.add("mc_Barrels", barrels, 380, 162)
    w.add("mc_Lever", frames_of("mc_Lever", [Shape().polygon([(-4, 0), (4, 0), (30, -20), (24, -26)], STEEL),
                                              Shape().polygon([(-4, 0), (4, 0), (10, -34), (2, -36)], STEEL)],
                                 labels={1: "closed", 2: "open"}), 330, 100)
    w.touch("mc_hitbox_Lever", 340, 86, 50, 40)
    w.add("mc_Hammer_Rear", still("mc_Hammer_Rear", hammer_shape(36, 14, DARK)), 318, 112)
    w.add("mc_Hammer", still("mc_Hammer", hammer_shape(36, 14)), 306, 116)
    w.touch("mc_hitbox_Hammer", 305, 84, 70, 70)
    w.add("mc_Trigger_Rear", still("mc_Trigger_Rear", trigger_shape(30)), 290, 168)
    w.touch("mc_hitbox_Trigger_Rear", 285, 190, 30, 40)
    w.add("mc_Trigger", still("mc_Trigger", trigger_shape(30)), 265, 168)
    w.touch("mc_hitbox_Trigger", 260, 190, 30, 40)
    w.add("mc_FireBurst", fire_burst(112, 72), 380 + muzzle, 114, alpha=0)
    w.add("mc_BarrelSmoke", barrel_smoke(13), 380 + muzzle, 104, alpha=0)
    return w.finish(0, 380 + muzzle)


ALL = (blunderbuss, colt_navy, single_action, lever_action, flintlock, coach_gun)
