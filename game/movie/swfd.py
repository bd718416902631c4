"""Writes a movie description for the project's movie builder: character ids,
shapes from filled outlines, sprites with their frames, placements and the
library's class bindings. Coordinates are pixels, written as whole twips."""

import math


def twips(value):
    return int(round(value * 20))


def colour(rgb, alpha=1.0):
    return "#%06x%02x" % (rgb, max(0, min(255, int(round(alpha * 255)))))


class Shape:
    """Filled outlines only: the software renderer draws no strokes, so a thin
    line is a thin filled outline too. A fill is a plain colour, or, for a
    colour a material was registered for, the material's shading over the
    outline's own box: a gradient or a bitmap."""

    # rgb -> function(left, top, right, bottom) giving a LinearFill or BitmapFill
    MATERIALS = {}

    def __init__(self):
        self.fills = []
        self.paths = []  # (fill index, [("move"|"to"|"curve", numbers...)])

    def fill(self, rgb, alpha=1.0, box=None):
        material = Shape.MATERIALS.get(rgb) if box and alpha == 1.0 else None
        key = material(*box) if material else colour(rgb, alpha)
        if key not in self.fills:
            self.fills.append(key)
        return self.fills.index(key) + 1

    def polygon(self, points, rgb, alpha=1.0):
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        index = self.fill(rgb, alpha, (min(xs), min(ys), max(xs), max(ys)))
        steps = [("move", points[0][0], points[0][1])]
        steps += [("to", x, y) for x, y in points[1:]]
        steps.append(("to", points[0][0], points[0][1]))
        self.paths.append((index, steps))
        return self

    def rect(self, x, y, w, h, rgb, alpha=1.0):
        return self.polygon([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], rgb, alpha)

    def ellipse(self, cx, cy, rx, ry, rgb, alpha=1.0):
        index = self.fill(rgb, alpha, (cx - rx, cy - ry, cx + rx, cy + ry))
        steps = [("move", cx + rx, cy)]
        control = 1 / math.cos(math.pi / 8)
        for i in range(8):
            mid = (i + 0.5) * math.pi / 4
            end = (i + 1) * math.pi / 4
            steps.append(("curve", cx + rx * control * math.cos(mid), cy + ry * control * math.sin(mid),
                          cx + rx * math.cos(end), cy + ry * math.sin(end)))
        self.paths.append((index, steps))
        return self

    def circle(self, cx, cy, r, rgb, alpha=1.0):
        return self.ellipse(cx, cy, r, r, rgb, alpha)

    def bar(self, x0, y0, x1, y1, width, rgb, alpha=1.0):
        """A straight thin line as a filled quadrilateral."""
        dx, dy = x1 - x0, y1 - y0
        length = math.hypot(dx, dy) or 1
        nx, ny = -dy / length * width / 2, dx / length * width / 2
        return self.polygon([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)], rgb, alpha)

    def ring(self, cx, cy, r, width, rgb, alpha=1.0):
        """An outline circle: the outer disc with the inner one cut out by the
        even-odd fill of one style."""
        index = self.fill(rgb, alpha)
        for radius in (r, r - width):
            steps = [("move", cx + radius, cy)]
            control = 1 / math.cos(math.pi / 8)
            for i in range(8):
                mid = (i + 0.5) * math.pi / 4
                end = (i + 1) * math.pi / 4
                steps.append(("curve", cx + radius * control * math.cos(mid), cy + radius * control * math.sin(mid),
                              cx + radius * math.cos(end), cy + radius * math.sin(end)))
            self.paths.append((index, steps))
        return self

    def scaled(self, factor):
        """The same outlines and fills, every coordinate times `factor`."""
        copy = Shape()
        copy.fills = [f if isinstance(f, str) else f.scaled(factor) for f in self.fills]
        copy.paths = [(index, [(step[0],) + tuple(v * factor for v in step[1:]) for step in steps])
                      for index, steps in self.paths]
        return copy

    def points(self):
        """Every point the outlines pass through or bend towards (a curve lies
        within its control points)."""
        for _, steps in self.paths:
            for step in steps:
                yield from zip(step[1::2], step[2::2])

    def bitmaps(self):
        return [f.bitmap for f in self.fills if isinstance(f, BitmapFill)]

    def lines(self, shape_id, ids):
        out = ["shape %d version 3" % shape_id]
        out += ["  fill " + (("solid " + f) if isinstance(f, str) else f.spec(ids)) for f in self.fills]
        current = None
        for index, steps in self.paths:
            for step in steps:
                if step[0] == "move":
                    text = "  move %d %d" % (twips(step[1]), twips(step[2]))
                    if index != current:
                        out.append(text)
                        out.append("  fill0 %d" % index)
                        current = index
                    else:
                        out.append(text)
                elif step[0] == "to":
                    out.append("  to %d %d" % (twips(step[1]), twips(step[2])))
                else:
                    out.append("  curve %d %d %d %d" % tuple(twips(v) for v in step[1:]))
        if not self.paths:
            out.append("  move 0 0")
        out.append("end")
        return out


class LinearFill:
    """A gradient from one point to another, its stops (ratio 0 to 255, rgb)
    spread along that line and padded beyond its ends."""

    def __init__(self, start, end, stops):
        self.start, self.end, self.stops = start, end, tuple(stops)

    def key(self):
        return (self.start, self.end, self.stops)

    def __eq__(self, other):
        return isinstance(other, LinearFill) and self.key() == other.key()

    def __hash__(self):
        return hash(self.key())

    def scaled(self, factor):
        return LinearFill(tuple(v * factor for v in self.start), tuple(v * factor for v in self.end), self.stops)

    def spec(self, ids):
        (x0, y0), (x1, y1) = self.start, self.end
        # The gradient's square runs from -16384 to 16384 twips along its x.
        length = max(math.hypot(x1 - x0, y1 - y0), 0.05) * 20 / 32768
        angle = math.atan2(y1 - y0, x1 - x0)
        a, b = length * math.cos(angle), length * math.sin(angle)
        matrix = "translate %d %d scale %.5f %.5f rotate %.5f %.5f" % (twips((x0 + x1) / 2), twips((y0 + y1) / 2),
                                                                       a, a, b, -b)
        return "linear matrix %s %s" % (matrix, " ".join("stop %d %s" % (r, colour(rgb)) for r, rgb in self.stops))


class Bitmap:
    """A lossless bitmap from a PNG file beside the description."""

    def __init__(self, path):
        self.path = path

    def lines(self, bitmap_id):
        return ['bitmap %d lossless png "%s"' % (bitmap_id, self.path)]


class BitmapFill:
    """A bitmap repeated over the outline, a bitmap pixel `pixel` pixels
    wide, its corner at `origin`."""

    def __init__(self, bitmap, origin, pixel):
        self.bitmap, self.origin, self.pixel = bitmap, tuple(origin), pixel

    def key(self):
        return (id(self.bitmap), self.origin, self.pixel)

    def __eq__(self, other):
        return isinstance(other, BitmapFill) and self.key() == other.key()

    def __hash__(self):
        return hash(self.key())

    def scaled(self, factor):
        return BitmapFill(self.bitmap, tuple(v * factor for v in self.origin), self.pixel * factor)

    def spec(self, ids):
        return "bitmap %d matrix translate %d %d scale %.5f %.5f" % (ids[id(self.bitmap)], twips(self.origin[0]),
                                                                    twips(self.origin[1]), self.pixel * 20,
                                                                    self.pixel * 20)


class Place:
    def __init__(self, char, depth, name=None, x=0, y=0, sx=1, sy=1, rotation=0, alpha=None, visible=None):
        self.char, self.depth, self.name = char, depth, name
        self.x, self.y, self.sx, self.sy, self.rotation = x, y, sx, sy, rotation
        self.alpha, self.visible = alpha, visible

    def line(self, char_id):
        parts = ["place %d depth %d" % (char_id, self.depth)]
        matrix = ["translate %d %d" % (twips(self.x), twips(self.y))]
        if self.rotation:
            a = math.radians(self.rotation)
            parts_scale = (self.sx * math.cos(a), self.sy * math.cos(a))
            matrix.append("scale %.5f %.5f" % parts_scale)
            matrix.append("rotate %.5f %.5f" % (self.sx * math.sin(a), -self.sy * math.sin(a)))
        elif (self.sx, self.sy) != (1, 1):
            matrix.append("scale %.5f %.5f" % (self.sx, self.sy))
        parts.append("matrix " + " ".join(matrix))
        if self.alpha is not None:
            parts.append("cxform mult 256 256 256 %d" % int(round(self.alpha * 256)))
        if self.name:
            parts.append('name "%s"' % self.name)
        if self.visible is not None:
            parts.append("visible %d" % (1 if self.visible else 0))
        return " ".join(parts)


class Clip:
    """A sprite: frames of placements, labels on frames; children keep their
    depth from frame to frame unless a frame places another."""

    def __init__(self, name, cls=None):
        self.name, self.cls = name, cls
        self.frames = [[]]  # per frame: list of Place (new placements)
        self.removals = [[]]
        self.labels = {}

    def add_frames(self, total):
        while len(self.frames) < total:
            self.frames.append([])
            self.removals.append([])

    def place(self, frame, item):
        self.add_frames(frame)
        self.frames[frame - 1].append(item)
        return item

    def remove(self, frame, depth):
        self.add_frames(frame)
        self.removals[frame - 1].append(depth)

    def label(self, frame, text):
        self.add_frames(frame)
        self.labels[frame] = text

    def timeline_lines(self, ids, indent):
        out = []
        for number, placements in enumerate(self.frames, start=1):
            for depth in self.removals[number - 1]:
                out.append(indent + "remove depth %d" % depth)
            if number in self.labels:
                out.append(indent + 'label "%s"' % self.labels[number])
            for item in placements:
                out.append(indent + item.line(ids[id(item.char)]))
            out.append(indent + "frame")
        return out


class Movie:
    """Characters in definition order; a shape or clip gets its id when first
    added, and a clip's children are added before it."""

    def __init__(self, fonts=()):
        self.lines = []
        self.ids = {}
        self.next_id = 1
        self.symbols = []  # (id, class name)
        for font in fonts:
            self.ids[id(font)] = self.new_id()
            self.lines += font.lines(self.ids[id(font)])

    def new_id(self):
        value = self.next_id
        self.next_id += 1
        return value

    def add_shape(self, shape):
        if id(shape) not in self.ids:
            for bitmap in shape.bitmaps():
                if id(bitmap) not in self.ids:
                    self.ids[id(bitmap)] = self.new_id()
                    self.lines += bitmap.lines(self.ids[id(bitmap)])
            self.ids[id(shape)] = self.new_id()
            self.lines += shape.lines(self.ids[id(shape)], self.ids)
        return self.ids[id(shape)]

    def add_clip(self, clip):
        if id(clip) in self.ids:
            return self.ids[id(clip)]
        for placements in clip.frames:
            for item in placements:
                self.add_any(item.char)
        clip_id = self.new_id()
        self.ids[id(clip)] = clip_id
        self.lines.append("sprite %d" % clip_id)
        self.lines += clip.timeline_lines(self.ids, "  ")
        self.lines.append("end")
        if clip.cls:
            self.symbols.append((clip_id, clip.cls))
        return clip_id

    def add_any(self, char):
        if isinstance(char, Shape):
            return self.add_shape(char)
        if isinstance(char, Clip):
            return self.add_clip(char)
        if isinstance(char, Text):
            if id(char) not in self.ids:
                self.ids[id(char)] = self.new_id()
                self.lines += char.lines(self.ids[id(char)], self.ids)
            return self.ids[id(char)]
        return self.ids[id(char)]


class Font:
    """An embedded DejaVu face holding every character the movie's texts use."""

    def __init__(self, path, name, bold=False):
        self.path, self.name, self.bold = path, name, bold
        self.chars = set()

    def lines(self, font_id):
        chars = "".join(sorted(self.chars)).replace("\\", "\\\\").replace('"', '\\"')
        return ['font %d version 3 name "%s"%s truetype "%s" chars "%s" layout' %
                (font_id, self.name, " bold" if self.bold else "", self.path, chars)]


class Text:
    """A text field in an embedded font: static words or, with `input`, a
    field the user types into."""

    def __init__(self, font, text, size, rgb, width, height, align="left", input_chars=None, max_length=None):
        self.font, self.text, self.size, self.rgb = font, text, size, rgb
        self.width, self.height, self.align = width, height, align
        self.input = input_chars is not None
        self.max_length = max_length
        # A line break has no glyph.
        font.chars.update(text.replace("\n", ""))
        if input_chars:
            font.chars.update(input_chars)

    def lines(self, text_id, font_ids):
        align = {"left": 0, "right": 1, "center": 2}[self.align]
        text = self.text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")
        options = ["bounds 0 %d 0 %d" % (twips(self.width), twips(self.height)),
                   "font %d height %d" % (font_ids[id(self.font)], twips(self.size)),
                   "color %s" % colour(self.rgb)]
        if self.max_length:
            options.append("max_length %d" % self.max_length)
        options.append("layout %d 0 0 0 0" % align)
        options.append('text "%s"' % text)
        if not self.input:
            options += ["read_only", "no_select"]
        options += ["multiline", "word_wrap", "outlines"]
        return ["edit_text %d %s" % (text_id, " ".join(options))]
