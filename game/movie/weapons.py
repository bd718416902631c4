"""The six weapons, drawn from the geometry below: every moving part its own
named clip, its registration point at its pivot, rotations at 0, touch areas
above their parts. Each weapon lies along x with its muzzle to the right, in
its own coordinates at the size of its wide layout."""

import math

from parts import (BRASS, DARK, LEAD, LIGHT, STEEL, WOOD, WOOD_DARK, ball, barrel_smoke, cartridge, fire_burst,
                   frames_of, hitbox, pan_burst, shotshell, sparks, still)
from swfd import Clip, Place, Shape


class Weapon:
    def __init__(self, cls):
        self.clip = Clip(cls, cls)
        self.depth = 0

    def add(self, name, char, x, y, **options):
        self.depth += 1
        return self.clip.place(1, Place(char, self.depth, name, x, y, **options))

    def touch(self, name, x, y, width, height):
        return self.add(name, hitbox(width, height), x, y)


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


def blunderbuss():
    w = Weapon("blunderbuss_All")
    body = Shape()
    body.polygon([(0, 150), (60, 110), (300, 100), (330, 120), (330, 150), (260, 160), (120, 230), (20, 250), (0, 235)], WOOD)
    body.polygon([(300, 100), (680, 100), (680, 130), (300, 135)], WOOD_DARK)
    body.polygon([(320, 92), (700, 96), (770, 70), (800, 62), (800, 168), (770, 158), (700, 130), (320, 126)], BRASS)
    body.polygon([(330, 98), (700, 101), (770, 78), (790, 74), (790, 84), (700, 110), (330, 106)], 0xe0c070)
    body.polygon([(300, 118), (380, 118), (380, 148), (300, 148)], STEEL)
    body.circle(360, 106, 5, DARK)
    guard(body, 250, 150, 80, 40)
    w.add("mc_Body", still("mc_Body", body), 0, 0)
    w.add("mc_Ramrod", still("mc_Ramrod", Shape().rect(-380, -3, 380, 6, WOOD_DARK).rect(-12, -4, 12, 8, BRASS)), 690, 140)
    w.touch("mc_hitbox_Ramrod", 600, 140, 200, 30)
    w.add("mc_PanPrimer", still("mc_PanPrimer", Shape().rect(-6, -8, 12, 10, 0xb04020).rect(-7, -10, 14, 3, 0xd06030)), 360, 100)
    w.add("mc_Hammer", still("mc_Hammer", hammer_shape(34, 16)), 335, 128)
    w.touch("mc_hitbox_Hammer", 325, 95, 60, 70)
    w.add("mc_Trigger", still("mc_Trigger", trigger_shape()), 290, 150)
    w.touch("mc_hitbox_Trigger", 290, 172, 50, 50)
    w.add("mc_Horn", still("mc_Horn", horn_shape()), 850, 20)
    w.add("mc_Ball", ball(16), 805, 115)
    w.add("mc_PanBurst", pan_burst(), 360, 96, alpha=0)
    w.add("mc_FireBurst", fire_burst(150, 110), 800, 115, alpha=0)
    w.add("mc_BarrelSmoke", barrel_smoke(18), 800, 110, alpha=0)
    return w


def horn_shape():
    """A powder horn: a curved cone with a brass spout, spout at 0,0."""
    s = Shape()
    s.polygon([(0, 0), (18, -10), (60, -18), (110, -20), (130, -10), (132, 14), (110, 22), (60, 16), (18, 8)], 0xe6dcc0)
    s.rect(110, -22, 10, 46, 0x8a6a3a).rect(-14, -4, 16, 8, BRASS)
    return s


def flintlock():
    w = Weapon("flintlock_All")
    body = Shape()
    body.polygon([(0, 170), (70, 120), (280, 110), (310, 125), (310, 160), (240, 168), (110, 240), (15, 262), (0, 250)], WOOD)
    body.polygon([(280, 112), (960, 112), (960, 136), (280, 140)], WOOD_DARK)
    body.polygon([(300, 104), (1000, 108), (1000, 124), (300, 128)], STEEL)
    body.polygon([(300, 106), (1000, 110), (1000, 114), (300, 112)], LIGHT)
    body.polygon([(270, 124), (380, 124), (380, 156), (270, 156)], STEEL)
    body.rect(340, 112, 30, 8, DARK)  # the pan
    guard(body, 230, 160, 80, 40)
    w.add("mc_Body", still("mc_Body", body), 0, 0)
    w.add("mc_Ramrod", still("mc_Ramrod", Shape().rect(-560, -3, 560, 6, WOOD_DARK).rect(-10, -4, 10, 8, BRASS)), 960, 146)
    w.add("mc_PanPrimer", still("mc_PanPrimer", Shape().polygon([(-10, -30), (10, -30), (14, 0), (0, 8), (-14, 0)], 0x6b5a3a)
                                  .rect(-3, -40, 6, 10, BRASS)), 420, 60)
    frizzen = Shape().polygon([(-4, 0), (4, 0), (8, -38), (2, -44), (-4, -40)], STEEL).rect(-6, -2, 22, 5, STEEL)
    w.add("mc_Frizzen", still("mc_Frizzen", frizzen), 365, 114)
    w.touch("mc_hitbox_Frizzen", 368, 92, 44, 56)
    cock = hammer_shape(40, 10)
    cock.polygon([(-10, -44), (6, -44), (6, -36), (-10, -36)], 0x3a3a3a)  # the flint in its jaws
    w.add("mc_Hammer", still("mc_Hammer", cock), 318, 140)
    w.touch("mc_hitbox_Hammer", 305, 100, 56, 70)
    w.add("mc_Trigger", still("mc_Trigger", trigger_shape()), 270, 160)
    w.touch("mc_hitbox_Trigger", 270, 182, 50, 50)
    w.add("mc_Horn", still("mc_Horn", horn_shape()), 1040, 30)
    w.add("mc_Ball", ball(8), 1005, 116)
    w.add("mc_PanBurst", pan_burst(), 355, 108, alpha=0)
    w.add("mc_FireBurst", fire_burst(120, 60), 1000, 116, alpha=0)
    w.add("mc_BarrelSmoke", barrel_smoke(12), 1000, 110, alpha=0)
    return w


def cylinder_frames(count, width, height, chambers=6):
    """The side view of a cylinder turning by one chamber over `count` frames."""
    shapes = []
    for k in range(count):
        s = Shape().rect(-width / 2, -height / 2, width, height, STEEL)
        for flute in range(chambers):
            a = (flute + k / max(1, count - 1)) * 2 * math.pi / chambers
            y = math.sin(a) * height * 0.42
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
    s.polygon([(40, 150), (70, 120), (150, 110), (200, 120), (170, 180), (120, 260), (60, 280), (30, 270), (50, 200)], WOOD)
    s.polygon([(150, 100), (330, 100), (330, 180), (200, 180), (170, 150)], STEEL)
    if top_strap:
        s.rect(200, 84, 140, 16, STEEL)
    s.polygon([(330, 92), (barrel_to, 94), (barrel_to, 124), (330, 126)], STEEL)
    s.polygon([(330, 95), (barrel_to, 97), (barrel_to, 102), (330, 101)], LIGHT)
    s.rect(barrel_to - 12, 84, 6, 10, STEEL)
    guard(s, 190, 170, 70, 40)
    return s


def colt_navy():
    w = Weapon("ColtNavy_All")
    body = revolver_frame(Shape(), 640, False)
    body.polygon([(340, 126), (600, 126), (600, 140), (340, 140)], STEEL)  # loading-lever housing under the barrel
    w.add("mc_Body", still("mc_Body", body), 0, 0)
    crane = Clip("mc_Crane")
    crane.place(1, Place(frames_of("mc_Cylinder", cylinder_frames(5, 110, 80), labels={1: "first", 5: "last"}), 1,
                         "mc_Cylinder"))
    for holder, depth, shape in (("mc_Bullets", 2, Shape().rect(-5, -5, 10, 10, 0xb04020)),
                                 ("mc_Balls", 3, Shape().circle(0, 0, 6, LEAD))):
        group = Clip(holder)
        for k in range(6):
            group.place(1, Place(still("chamber", shape), k + 1, "mc_Bullet_%02d" % (k + 1), -60 + 0 * k, -30 + 12 * k,
                                 visible=False))
        crane.place(1, Place(group, depth, holder))
    w.add("mc_Crane", crane, 275, 140)
    w.touch("hitbox_Cylinder", 275, 140, 120, 90)
    w.add("mc_Cylinder_Front_All", front_cylinder(), 150, 380)
    w.add("mc_EjectorRod", still("mc_EjectorRod", Shape().polygon([(0, -4), (180, 0), (180, 8), (0, 8)], STEEL)
                                   .circle(180, 4, 7, STEEL)), 420, 136)
    w.touch("hitbox_PushRod", 510, 150, 190, 40)
    w.add("mc_PushRod", still("mc_PushRod", Shape().rect(-40, -5, 40, 10, LIGHT)), 400, 132)
    w.add("mc_PanPrimer", still("mc_PanPrimer", Shape().polygon([(-14, -34), (14, -34), (18, 0), (-18, 0)], 0x6b5a3a)), 700, 330)
    w.add("mc_BallRound", still("mc_BallRound", Shape().circle(0, 0, 9, LEAD)), 760, 330)
    w.add("mc_ChamberRound", still("mc_ChamberRound", Shape().rect(-6, -6, 12, 12, 0xb04020)), 820, 330, visible=False)
    w.add("mc_Hammer", still("mc_Hammer", hammer_shape(44, 18)), 205, 130)
    w.touch("mc_hitbox_Hammer", 190, 90, 60, 80)
    w.add("mc_Trigger", still("mc_Trigger", trigger_shape()), 225, 170)
    w.touch("mc_hitbox_Trigger", 225, 195, 50, 50)
    w.add("mc_Ambers", sparks(25, "Ambers_All"), 220, 100)
    w.add("mc_FireBurst", fire_burst(110, 70), 640, 108, alpha=0)
    w.add("mc_BarrelSmoke", barrel_smoke(12), 640, 100, alpha=0)
    return w


def single_action():
    w = Weapon("SAA_All")
    body = revolver_frame(Shape(), 920, True)
    body.polygon([(340, 126), (890, 126), (890, 138), (340, 138)], STEEL)  # ejector housing
    w.add("mc_Body", still("mc_Body", body), 0, 0)
    w.add("mc_Cylinder", frames_of("mc_Cylinder", cylinder_frames(5, 110, 80), labels={1: "first", 5: "last"}), 275, 140)
    w.touch("hitbox_Cylinder", 275, 140, 120, 90)
    gate_closed = Shape().rect(-10, -30, 20, 60, STEEL)
    gate_open = Shape().polygon([(-10, -30), (10, -30), (40, 10), (20, 30)], STEEL)
    w.add("mc_Gate", frames_of("mc_Gate", [gate_closed, gate_open]), 220, 140)
    w.touch("mc_hitbox_Reload", 220, 140, 40, 70)
    # The rod's knob is its registration point; the round waits at the gate,
    # 667 to the left of it, where the loading code puts it.
    rod = Shape().rect(-540, -4, 540, 8, LIGHT).circle(0, 0, 8, STEEL)
    ejector_x = 887
    w.add("mc_EjectorRod", still("mc_EjectorRod", rod), ejector_x, 132)
    w.touch("hitbox_Ejector", ejector_x - 20, 132, 80, 40)
    w.add("mc_ChamberRound", cartridge("Colt45_Bullet_All", 46, 8), ejector_x - 667, 140, visible=False)
    w.touch("hitbox_ChamberRound", ejector_x - 667, 140, 60, 30)
    w.add("mc_Hammer", still("mc_Hammer", hammer_shape(44, 18)), 205, 130)
    w.touch("mc_hitbox_Hammer", 190, 90, 60, 80)
    w.add("mc_Trigger", still("mc_Trigger", trigger_shape()), 225, 170)
    w.touch("mc_hitbox_Trigger", 225, 195, 50, 50)
    w.add("mc_FireBurst", fire_burst(110, 70), 920, 108, alpha=0)
    w.add("mc_BarrelSmoke", barrel_smoke(12), 920, 100, alpha=0)
    return w


def lever_action():
    w = Weapon("Win1873_All")
    w.add("mc_MaxSize", still("mc_MaxSize", Shape().rect(0, 0, 960, 320, 0xffffff, 0)), 0, 0)
    stock = Shape()
    stock.polygon([(0, 170), (60, 130), (250, 120), (280, 140), (280, 170), (220, 176), (100, 240), (10, 258), (0, 248)], WOOD)
    stock.polygon([(420, 130), (700, 128), (700, 150), (430, 152)], WOOD)
    w.add(None, still("stock", stock), 0, 0)
    w.add("mc_Barrel", still("mc_Barrel", Shape().polygon([(400, 104), (950, 108), (950, 124), (400, 126)], STEEL)
                              .polygon([(420, 128), (930, 128), (930, 142), (420, 142)], DARK)
                              .rect(940, 96, 6, 10, STEEL)), 0, 0)
    w.add("mc_Receiver", still("mc_Receiver", Shape().polygon([(270, 100), (420, 100), (420, 160), (280, 176)], BRASS)
                                .rect(300, 110, 90, 30, 0xd8b050)), 0, 0)
    w.add("mc_CarrierBlock", still("mc_CarrierBlock", Shape().rect(-30, -8, 60, 16, STEEL)), 360, 150)
    bolt_x = 400
    w.add("mc_Bolt", still("mc_Bolt", Shape().rect(-60, -8, 60, 16, LIGHT)), bolt_x, 118)
    # 230 ahead of the bolt, not the 260 the loading poll tests with its
    # margin of 10, so that a round in the chamber never reads as one offered.
    w.add("mc_ChamberRound", cartridge("Winchester44All", 52, 7), bolt_x + 230, 118)
    w.add("mc_DustCover", still("mc_DustCover", Shape().rect(-50, -6, 100, 8, STEEL)), 350, 98)
    w.touch("mc_hitbox_DustCover", 350, 94, 100, 24)
    w.add("mc_FeedDoor", still("mc_FeedDoor", Shape().rect(-20, -6, 40, 12, STEEL)), 380, 146, visible=False)
    lever = Shape().polygon([(0, 0), (-10, 20), (-60, 60), (-120, 60), (-110, 40), (-60, 40), (-20, 10)], STEEL)
    lever.ring(-85, 50, 22, 6, STEEL)
    w.add("mc_Lever", still("mc_Lever", lever), 300, 170)
    w.touch("mc_hitbox_Lever", 280, 180, 200, 100)
    w.add("mc_Hammer", still("mc_Hammer", hammer_shape(40, 16)), 285, 118)
    w.touch("mc_hitbox_Hammer", 275, 84, 56, 70)
    w.add("mc_Trigger", still("mc_Trigger", trigger_shape(30)), 300, 168)
    w.touch("mc_hitbox_Trigger", 300, 188, 40, 40)
    w.add("mc_Safety", safety_clip(), 250, 140)
    w.touch("mc_hitbox_Safe", 250, 140, 30, 30)
    w.add("mc_FireBurst", fire_burst(120, 60), 950, 114, alpha=0)
    w.add("mc_BarrelSmoke", barrel_smoke(12), 950, 108, alpha=0)
    return w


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
    w = Weapon("coachGun_All")
    frame = Shape()
    frame.polygon([(0, 160), (60, 120), (250, 110), (300, 120), (300, 160), (230, 170), (110, 240), (10, 258), (0, 248)], WOOD)
    frame.polygon([(290, 100), (380, 100), (380, 170), (290, 170)], STEEL)
    frame.circle(380, 162, 8, DARK)  # the hinge
    guard(frame, 230, 165, 90, 42)
    w.add("mc_Frame", still("mc_Frame", frame), 0, 0)
    # The shells sit in the chambers under the barrels' art and show when
    # the barrels break open and they slide out.
    barrels = Clip("mc_Barrels")
    barrels.place(1, Place(shotshell("shell"), 1, "mc_Bullet_01", 40, -49))
    barrels.place(1, Place(shotshell("shell"), 2, "mc_Bullet_02", 40, -21))
    barrels.place(1, Place(still("mc_Barrel", Shape().rect(0, -62, 440, 26, STEEL).rect(0, -34, 440, 26, STEEL)
                                 .rect(0, -58, 440, 4, LIGHT).rect(40, -8, 300, 14, WOOD)), 3, "mc_Barrel"))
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
    w.add("mc_FireBurst", fire_burst(140, 90), 820, 114, alpha=0)
    w.add("mc_BarrelSmoke", barrel_smoke(16), 820, 104, alpha=0)
    return w


ALL = (blunderbuss, colt_navy, single_action, lever_action, flintlock, coach_gun)
