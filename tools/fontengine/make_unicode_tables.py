#!/usr/bin/env python3
"""Writes the font engine's Unicode property tables (UnicodeTables.cpp).

The layout follows Unicode 7.0. Debian's unicode-data package ships a later
UCD (15.0), so the tables are cut back to 7.0:

- a character that DerivedAge dates after 7.0 is unassigned: every property
  takes the file's @missing default at its code point;
- property values that did not exist in 7.0 map back to their 7.0 forms
  (LATER_VALUES below);
- 7.0 characters whose properties changed later are listed in OVERRIDES,
  each with the version that changed it.

Usage: make_unicode_tables.py [--check] [UCD folder] [output .cpp]
With --check, nothing is written: the run fails when the checked-in tables
differ from what the UCD gives.
"""

import os
import re
import sys

ARGS = [a for a in sys.argv[1:] if a != "--check"]
CHECK = "--check" in sys.argv[1:]
UCD = ARGS[0] if len(ARGS) > 0 else "/usr/share/unicode"
OUT = ARGS[1] if len(ARGS) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "player", "text", "fontengine", "font", "unicode",
    "UnicodeTables.cpp")

LIMIT = 0x110000


def ucd(name):
    return os.path.join(UCD, name)


def records(name):
    """(first, last, fields) for every data line of a UCD file."""
    with open(ucd(name), encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = [x.strip() for x in line.split(";")]
            span = fields[0].split("..")
            first = int(span[0], 16)
            last = int(span[-1], 16)
            yield first, last, fields[1:]


def missing_lines(name):
    """The file's @missing defaults, in file order (later ones win)."""
    out = []
    with open(ucd(name), encoding="utf-8") as f:
        for line in f:
            m = re.match(r"#\s*@missing:\s*([0-9A-F]+)\.\.([0-9A-F]+);\s*(\S+)", line)
            if m:
                out.append((int(m.group(1), 16), int(m.group(2), 16), m.group(3)))
    return out


# ---------------------------------------------------------------- ages

def assigned_in_7():
    known = bytearray(LIMIT)
    for first, last, (age,) in records("DerivedAge.txt"):
        major, minor = (int(x) for x in age.split("."))
        if (major, minor) <= (7, 0):
            for c in range(first, last + 1):
                known[c] = 1
    return known


KNOWN = assigned_in_7()


def property_values(name, default_names, value_of, field=0, missing_from=None):
    """Per code point values of a property file, cut back to 7.0."""
    defaults = [value_of(default_names)] * LIMIT
    for first, last, v in missing_lines(missing_from or name):
        val = value_of(v)
        for c in range(first, last + 1):
            defaults[c] = val
    values = list(defaults)
    for first, last, fields in records(name):
        val = value_of(fields[field])
        for c in range(first, last + 1):
            if KNOWN[c]:
                values[c] = val
    return values


# ---------------------------------------------------------------- enumerations

GENERAL_CATEGORY = {
    "Cc": 9, "Cf": 10, "Cn": 11, "Co": 12, "Cs": 13, "Ll": 17, "Lm": 18, "Lo": 19, "Lt": 20, "Lu": 21,
    "Mc": 25, "Me": 26, "Mn": 27, "Nd": 33, "Nl": 34, "No": 35, "Pc": 41, "Pd": 42, "Pe": 43, "Pf": 44,
    "Pi": 45, "Po": 46, "Ps": 47, "Sc": 49, "Sk": 50, "Sm": 51, "So": 52, "Zl": 57, "Zp": 58, "Zs": 59,
}

SCRIPTS = [
    (1, "Arabic"), (2, "Armenian"), (3, "Balinese"), (4, "Bengali"), (5, "Bopomofo"), (6, "Braille"),
    (7, "Buginese"), (8, "Buhid"), (9, "Canadian_Aboriginal"), (10, "Cherokee"), (12, "Cypriot"),
    (13, "Cyrillic"), (14, "Devanagari"), (15, "Deseret"), (16, "Ethiopic"), (17, "Georgian"),
    (18, "Glagolitic"), (19, "Gothic"), (20, "Greek"), (21, "Gujarati"), (22, "Gurmukhi"), (23, "Hangul"),
    (24, "Han"), (25, "Hanunoo"), (26, "Hebrew"), (27, "Hiragana"), (29, "Old_Italic"), (30, "Katakana"),
    (31, "Kharoshthi"), (32, "Khmer"), (33, "Kannada"), (34, "Lao"), (35, "Latin"), (36, "Limbu"),
    (37, "Linear_B"), (38, "Malayalam"), (39, "Mongolian"), (40, "Myanmar"), (41, "Nko"), (42, "Ogham"),
    (43, "Oriya"), (44, "Osmanya"), (45, "Phags_Pa"), (46, "Phoenician"), (47, "Runic"), (48, "Shavian"),
    (49, "Sinhala"), (50, "Syloti_Nagri"), (51, "Syriac"), (52, "Tagbanwa"), (53, "Tai_Le"),
    (54, "New_Tai_Lue"), (55, "Tamil"), (56, "Telugu"), (57, "Tifinagh"), (58, "Tagalog"), (59, "Thaana"),
    (60, "Thai"), (61, "Tibetan"), (62, "Ugaritic"), (63, "Old_Persian"), (64, "Cuneiform"), (65, "Yi"),
    (66, "Coptic"), (67, "Carian"), (68, "Cham"), (69, "Kayah_Li"), (70, "Lepcha"), (71, "Lycian"),
    (72, "Lydian"), (73, "Ol_Chiki"), (74, "Rejang"), (75, "Saurashtra"), (76, "Sundanese"), (77, "Vai"),
    (78, "Imperial_Aramaic"), (79, "Avestan"), (80, "Bamum"), (81, "Batak"), (82, "Brahmi"),
    (83, "Egyptian_Hieroglyphs"), (84, "Javanese"), (85, "Kaithi"), (86, "Lisu"), (87, "Mandaic"),
    (88, "Meroitic_Cursive"), (89, "Meroitic_Hieroglyphs"), (90, "Meetei_Mayek"), (91, "Old_Turkic"),
    (92, "Inscriptional_Pahlavi"), (93, "Miao"), (94, "Inscriptional_Parthian"), (95, "Samaritan"),
    (96, "Old_South_Arabian"), (97, "Sharada"), (98, "Sora_Sompeng"), (99, "Takri"), (100, "Tai_Viet"),
    (101, "Tai_Tham"), (102, "Chakma"), (103, "Caucasian_Albanian"), (104, "Bassa_Vah"), (105, "Duployan"),
    (106, "Elbasan"), (107, "Grantha"), (108, "Pahawh_Hmong"), (109, "Khojki"), (110, "Linear_A"),
    (111, "Mahajani"), (112, "Manichaean"), (113, "Mende_Kikakui"), (114, "Modi"), (115, "Mro"),
    (116, "Old_North_Arabian"), (117, "Nabataean"), (118, "Palmyrene"), (119, "Pau_Cin_Hau"),
    (120, "Old_Permic"), (121, "Psalter_Pahlavi"), (122, "Siddham"), (123, "Khudawadi"), (124, "Tirhuta"),
    (125, "Warang_Citi"),
]
SCRIPT_CODE = {name: code for code, name in SCRIPTS}
SCRIPT_COMMON = 254

LINE_BREAK = {n: i for i, n in enumerate(
    "OP CL QU GL NS EX SY IS PR PO NU AL ID IN HY BA BB B2 ZW CM WJ H2 H3 JL JV JT CB BK CR LF NL SP CP HL RI "
    "AI SA SG XX CJ".split())}

WORD_BREAK = {n: i for i, n in enumerate(
    "ExtendNumLet Format Katakana ALetter MidLetter MidNum Numeric Other CR LF Extend MidNumLet Newline "
    "Single_Quote Double_Quote Hebrew_Letter Regional_Indicator".split())}

GRAPHEME = {"Other": 0, "CR": 1, "LF": 2, "Control": 3, "Extend": 4, "L": 5, "V": 6, "T": 7, "LV": 8,
            "LVT": 9, "SpacingMark": 11, "Regional_Indicator": 12}
GRAPHEME_SPACING_VIRAMA = 13
GRAPHEME_VIRAMA = 14
GRAPHEME_CONSONANT = 15

BIDI = {n: i for i, n in enumerate(
    "AL AN B BN CS EN ES ET L LRE LRO NSM ON PDF R RLE RLO S WS FSI LRI PDI RLI".split())}
BIDI_LONG = {
    "Arabic_Letter": "AL", "Arabic_Number": "AN", "Paragraph_Separator": "B", "Boundary_Neutral": "BN",
    "Common_Separator": "CS", "European_Number": "EN", "European_Separator": "ES",
    "European_Terminator": "ET", "Left_To_Right": "L", "Nonspacing_Mark": "NSM", "Other_Neutral": "ON",
    "Right_To_Left": "R", "Segment_Separator": "S", "White_Space": "WS",
}

EAST_ASIAN_WIDTH = {"A": 0, "F": 1, "H": 2, "Na": 3, "N": 4, "W": 5}
JOINING = {"U": 0, "C": 1, "T": 2, "D": 3, "L": 4, "R": 5}

# Values that appeared after 7.0, mapped to what their characters had then.
LATER_VALUES = {
    "line break": {"ZWJ": "CM", "EM": "ID"},  # EB: see line_break_values
    "word break": {"ZWJ": "Extend", "WSegSpace": "Other"},
    "grapheme": {"ZWJ": "Extend"},  # Prepend: see grapheme_values
}

# 7.0 characters whose properties changed after 7.0: (first, last, value, why).
GENERAL_CATEGORY_OVERRIDES = [
    (0x13A0, 0x13F4, "Lo", "Cherokee letters became uppercase (Lu) in 8.0"),
    (0x10D0, 0x10FA, "Lo", "Georgian Mkhedruli became lowercase (Ll) in 11.0"),
    (0x10FD, 0x10FF, "Lo", "Georgian Mkhedruli became lowercase (Ll) in 11.0"),
]
GRAPHEME_OVERRIDES = [
    (0xE0020, 0xE007F, "Control", "tag characters became Extend in 9.0"),
]
# East Asian width: 9.0 gave every emoji-presentation character the width W;
# outside the ideographic blocks they were neutral (N) before.
EMOJI_WIDTH_EXEMPT = [(0x3000, 0x303F), (0x3200, 0x32FF), (0x1F200, 0x1F2FF)]


# ---------------------------------------------------------------- properties

def general_category_values():
    values = property_values("extracted/DerivedGeneralCategory.txt", "Cn", lambda v: GENERAL_CATEGORY[v])
    for first, last, name, _ in GENERAL_CATEGORY_OVERRIDES:
        for c in range(first, last + 1):
            values[c] = GENERAL_CATEGORY[name]
    return values


def compress_alternating_case(values):
    """Runs of alternating Lu/Ll become stored values 1 (Lu on even code
    points) and 2 (Ll on even code points)."""
    lu, ll = GENERAL_CATEGORY["Lu"], GENERAL_CATEGORY["Ll"]
    stored = list(values)
    c = 0
    while c < LIMIT - 1:
        if {values[c], values[c + 1]} != {lu, ll}:
            c += 1
            continue
        even_is_upper = (values[c] == lu) == (c % 2 == 0)
        end = c
        while end < LIMIT:
            want = lu if ((end % 2 == 0) == even_is_upper) else ll
            if values[end] != want:
                break
            end += 1
        if end - c >= 4:
            for k in range(c, end):
                stored[k] = 1 if even_is_upper else 2
        c = max(end, c + 1)
    return stored


def script_values():
    return property_values("Scripts.txt", "Unknown", lambda v: SCRIPT_CODE.get(v, SCRIPT_COMMON))


def line_break_values(categories):
    long_names = {"Unknown": "XX", "Prefix_Numeric": "PR", "Ideographic": "ID"}

    def value_of(name):
        name = long_names.get(name, name)
        return LINE_BREAK[LATER_VALUES["line break"].get(name, name)] if name != "EB" else -1

    values = property_values("LineBreak.txt", "XX", value_of, missing_from="extracted/DerivedLineBreak.txt")
    for c in range(LIMIT):
        if values[c] == -1:
            # Emoji bases (9.0): pictographs of the supplementary planes were
            # ideographic in 7.0, the older symbols alphabetic.
            values[c] = LINE_BREAK["ID"] if c >= 0x1F000 else LINE_BREAK["AL"]
    for c in range(0xAC00, 0xD7A4):
        values[c] = LINE_BREAK["H2"]
    return values


def word_break_values():
    later = LATER_VALUES["word break"]
    return property_values("auxiliary/WordBreakProperty.txt", "Other", lambda v: WORD_BREAK[later.get(v, v)])


def grapheme_values(categories, scripts):
    later = LATER_VALUES["grapheme"]

    def value_of(v):
        return -1 if v == "Prepend" else GRAPHEME[later.get(v, v)]

    values = property_values("auxiliary/GraphemeBreakProperty.txt", "Other", value_of)
    for c in range(LIMIT):
        if values[c] == -1:
            # Prepend had no characters in 7.0: its format characters were
            # controls, the rest ordinary.
            values[c] = GRAPHEME["Control"] if categories[c] == GENERAL_CATEGORY["Cf"] else GRAPHEME["Other"]
    for first, last, name, _ in GRAPHEME_OVERRIDES:
        for c in range(first, last + 1):
            values[c] = GRAPHEME[name]
    for c in range(0xAC00, 0xD7A4):
        values[c] = GRAPHEME["LV"]
    # The layout's own cluster classes: viramas join the consonants around them.
    values[0x1B44] = GRAPHEME_SPACING_VIRAMA
    viramas = [0x094D, 0x09CD, 0x0A4D, 0x0ACD, 0x0B4D, 0x0BCD, 0x0C4D, 0x0CCD, 0x0D4D, 0x0DCA, 0x1039,
               0x17D2, 0x10A3F]
    virama_scripts = {scripts[v] for v in viramas}
    for v in viramas:
        values[v] = GRAPHEME_VIRAMA
    for first, last, fields in records("IndicSyllabicCategory.txt"):
        if fields[0] != "Consonant":
            continue
        for c in range(first, last + 1):
            if KNOWN[c] and scripts[c] in virama_scripts:
                values[c] = GRAPHEME_CONSONANT
    return values


def bidi_values():
    return property_values("extracted/DerivedBidiClass.txt", "L", lambda v: BIDI[BIDI_LONG.get(v, v)])


def east_asian_width_values():
    long_names = {"Neutral": "N", "Wide": "W"}
    values = property_values("EastAsianWidth.txt", "N", lambda v: EAST_ASIAN_WIDTH[long_names.get(v, v)],
                             missing_from="extracted/DerivedEastAsianWidth.txt")
    for first, last, fields in records("emoji/emoji-data.txt"):
        if fields[0] != "Emoji_Presentation":
            continue
        for c in range(first, last + 1):
            if KNOWN[c] and not any(a <= c <= b for a, b in EMOJI_WIDTH_EXEMPT):
                if values[c] == EAST_ASIAN_WIDTH["W"]:
                    values[c] = EAST_ASIAN_WIDTH["N"]
    return values


def joining_values():
    long_names = {"Non_Joining": "U", "Join_Causing": "C", "Transparent": "T", "Dual_Joining": "D",
                  "Left_Joining": "L", "Right_Joining": "R"}
    return property_values("extracted/DerivedJoiningType.txt", "Non_Joining",
                           lambda v: JOINING[long_names.get(v, v)])


def binary_property(name, prop):
    values = [0] * LIMIT
    for first, last, fields in records(name):
        if fields[0] == prop:
            for c in range(first, last + 1):
                values[c] = 1
    return values


def ignorable_values():
    values = binary_property("DerivedCoreProperties.txt", "Default_Ignorable_Code_Point")
    for first, last in ((0x180B, 0x180D), (0xFE00, 0xFE0F), (0xE0100, 0xE01EF)):
        for c in range(first, last + 1):
            values[c] = 3
    return values


# ---------------------------------------------------------------- range tables

class RangeTable:
    def __init__(self, name, shift):
        self.name = name
        self.shift = shift
        self.fields = []  # (values, shift) sharing one table

    def add(self, values, shift):
        self.fields.append((values, shift))
        return self

    def entries(self):
        out = []
        last = None
        for c in range(LIMIT):
            bits = 0
            for values, shift in self.fields:
                bits |= values[c] << shift
            if bits != last:
                out.append(c | bits)
                last = bits
        out.append(LIMIT | last)
        return out


BLOCK_SHIFT = 5
BMP_BLOCKS = 0x10000 >> BLOCK_SHIFT


# Mirrored characters and brackets sit among others in small groups (the
# ASCII ones among spaces and digits): their bits stand for 8 code points.
BIT_BLOCK_SHIFT = 3
BIT_BLOCKS = 0x10000 >> BIT_BLOCK_SHIFT


def block_bits(code_points):
    """A bit per 8 code points of the BMP that hold one of the code points."""
    bits = [0] * (BIT_BLOCKS // 8)
    for c in code_points:
        assert c < 0x10000
        block = c >> BIT_BLOCK_SHIFT
        bits[block // 8] |= 1 << (block % 8)
    return bits


def ascii_entries(entries):
    """The entry covering each ASCII code point, read without a search."""
    starts = [e & 0x1FFFFF for e in entries]
    out = []
    at = 0
    for c in range(128):
        while at + 1 < len(starts) and starts[at + 1] <= c:
            at += 1
        out.append(entries[at])
    return out


def blocks(entries):
    """The entry covering the first code point of each block of the BMP,
    and the one covering U+10000: a lookup searches from its block's entry
    to the next block's."""
    starts = [e & 0x1FFFFF for e in entries]
    out = []
    at = 0
    for b in range(BMP_BLOCKS + 1):
        first = b << BLOCK_SHIFT
        while at + 1 < len(starts) and starts[at + 1] <= first:
            at += 1
        out.append(at)
    return out


# ---------------------------------------------------------------- brackets and mirrors

def brackets():
    pairs = []
    for first, _, (mate, kind) in records("BidiBrackets.txt"):
        mate = int(mate, 16)
        if kind == "o" and KNOWN[first] and KNOWN[mate] and first != 0x2329:
            pairs.append((first, mate))
    pairs.sort()
    table = {}
    for number, (opening, closing) in enumerate(pairs):
        table[opening] = 2 + 2 * number
        table[closing] = 3 + 2 * number
    table[0x2329] = table[0x3008]
    table[0x232A] = table[0x3009]
    return sorted(table.items())


def mirrors():
    mapping = {}
    for first, _, (mate,) in records("BidiMirroring.txt"):
        mate = int(mate, 16)
        if KNOWN[first] and KNOWN[mate]:
            mapping[first] = mate
    adjacent = sorted(c for c, m in mapping.items() if m == c + 1 and mapping.get(c + 1) == c)
    paired = set(adjacent) | {c + 1 for c in adjacent}
    others = sorted((c, m) for c, m in mapping.items() if c not in paired)
    assert all(c < 0x10000 and m < 0x10000 for c, m in mapping.items())
    return adjacent, others


# ---------------------------------------------------------------- case

def unicode_data():
    rows = {}
    with open(ucd("UnicodeData.txt"), encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split(";")
            rows[int(fields[0], 16)] = fields
    return rows


def simple_case(rows):
    upper, lower = {}, {}
    for c, fields in rows.items():
        if not KNOWN[c]:
            continue
        for column, table in ((12, upper), (13, lower)):
            if fields[column]:
                target = int(fields[column], 16)
                if KNOWN[target]:  # mappings to later letters did not exist in 7.0
                    table[c] = target
    return upper, lower


def special_casing():
    """Unconditional and Turkic entries: code point -> {condition: (lower, title, upper)}."""
    out = {}
    for first, _, fields in records("SpecialCasing.txt"):
        condition = fields[3] if len(fields) > 3 and fields[3] else ""
        # Turkic rules are taken without their context (a dotless lower I
        # for every capital I); Lithuanian and final-sigma rules are not kept.
        if condition in ("tr", "tr Not_Before_Dot"):
            condition = "tr"
        elif condition != "":
            continue
        if not KNOWN[first]:
            continue
        seqs = tuple([int(x, 16) for x in f.split()] for f in fields[0:3])
        out.setdefault(first, {})[condition] = seqs
    return out


def case_tables(rows):
    upper, lower = simple_case(rows)
    special = special_casing()
    kinds = [0] * LIMIT
    deltas = []
    special_entries = []
    special_units = []

    def delta_index(d):
        d &= 0xFFFFFFFF
        if d not in deltas:
            deltas.append(d)
        return deltas.index(d)

    def add_special(c, seqs, turkic_follows):
        lower_seq, title_seq, upper_seq = [[] if s == [c] else s for s in seqs]
        start = len(special_units)
        units = []
        for seq in (upper_seq, title_seq, lower_seq):
            for cp in seq:
                assert cp < 0x10000
                units.append(cp)
        special_units.extend(units)
        special_entries.append(start | len(upper_seq) << 26 | len(title_seq) << 24 | len(lower_seq) << 22
                               | (1 << 28 if turkic_follows else 0))

    for c in range(LIMIT):
        if c in special:
            base = special[c].get("", None)
            simple = ([lower.get(c, c)], [upper.get(c, c)], [upper.get(c, c)])
            index = len(special_entries)
            add_special(c, base or simple, "tr" in special[c])
            if "tr" in special[c]:
                add_special(c, special[c]["tr"], False)
            kinds[c] = 6 << 8 | index
            continue
        up, low = upper.get(c), lower.get(c)
        if up is None and low is None:
            continue
        if up is not None and low is not None:
            assert up == c - 1 and low == c + 1, hex(c)
            kinds[c] = 3 << 8 | 1
            continue
        if up == c - 2 and lower.get(up) == c:
            kinds[c] = 3 << 8 | 2
            continue
        if low == c + 2 and upper.get(low) == c:
            kinds[c] = 3 << 8 | 0
            continue
        if low == c + 1 and upper.get(c + 1) == c:
            kinds[c] = (1 if c % 2 == 0 else 2) << 8
            continue
        if up == c - 1 and lower.get(c - 1) == c:
            kinds[c] = (1 if up % 2 == 0 else 2) << 8
            continue
        if up is not None:
            kinds[c] = 4 << 8 | delta_index(c - up)
        else:
            kinds[c] = 5 << 8 | delta_index(low - c)
    assert len(deltas) <= 256 and len(special_entries) <= 256
    # Stored from bit 21: the kind lands in bits 29-31, the argument in 21-28.
    return kinds, deltas, special_entries, special_units


# ---------------------------------------------------------------- composition

def composition_keys(rows):
    decomposition = {}
    combining = {}
    for c, fields in rows.items():
        if not KNOWN[c]:
            continue
        combining[c] = int(fields[3])
        d = fields[5]
        if d and not d.startswith("<"):
            decomposition[c] = [int(x, 16) for x in d.split()]

    def full(c):
        if c not in decomposition:
            return [c]
        out = []
        for part in decomposition[c]:
            out.extend(full(part))
        return out

    def canonical_order(seq):
        seq = list(seq)
        for i in range(1, len(seq)):
            j = i
            while j > 0 and combining.get(seq[j], 0) and combining.get(seq[j - 1], 0) > combining.get(seq[j], 0):
                seq[j - 1], seq[j] = seq[j], seq[j - 1]
                j -= 1
        return seq

    keys = {}
    for c, d in sorted(decomposition.items()):
        if len(d) < 2:
            continue
        for key in (d, canonical_order(full(c))):
            key = tuple(key)
            # The trie's nodes hold code points below U+8000 only.
            if any(x >= 0x8000 for x in key):
                continue
            keys.setdefault(key, c)
    return keys


def composition_trie(keys):
    """Flat uint32 words: root list header at 0. Returns words, root count."""
    tree = {}
    for key, composed in keys.items():
        node = tree
        for cp in key[:-1]:
            node = node.setdefault(cp, {}).setdefault("children", {})
        node.setdefault(key[-1], {})["value"] = composed

    words = []

    def emit(children, composed_so_far):
        at = len(words)
        items = sorted(k for k in children if k != "value")
        words.append(len(items) << 16 | (composed_so_far if composed_so_far is not None else 0xFFFF))
        slots = len(words)
        words.extend([0] * len(items))
        for i, cp in enumerate(items):
            node = children[cp]
            value = node.get("value")
            kids = node.get("children")
            if kids is None and value is not None and value < 0x8000:
                words[slots + i] = cp << 16 | value
            else:
                # An inner node, or a leaf whose composed code point needs 16
                # bits: a child list (possibly empty) carries it in its header.
                child = emit(kids or {}, value)
                assert child < 0x8000
                words[slots + i] = cp << 16 | 0x8000 | child
        return at

    emit(tree, None)
    return words, words[0] >> 16


# ---------------------------------------------------------------- break machines

BREAK_AT_CANDIDATE = 0x80
MANDATORY_AT_CANDIDATE = 0x40
BREAK_HERE = 0x20
MANDATORY_HERE = 0x10
SET_CANDIDATE = 0x08


def word_machine():
    """UAX #29 word boundaries of Unicode 7.0. Columns: 0 end of text, then
    word-break class + 1."""
    W = WORD_BREAK
    K = len(W) + 1
    names = ["start", "CR", "other", "letter", "hebrew", "numeric", "katakana", "extendnumlet", "regional",
             "letter mid", "hebrew dq", "numeric mid", "hebrew sq"]
    S = {n: i for i, n in enumerate(names)}
    ah = {W["ALetter"], W["Hebrew_Letter"]}
    ignored = {W["Extend"], W["Format"]}
    mid_letter = {W["MidLetter"], W["MidNumLet"], W["Single_Quote"]}
    mid_num = {W["MidNum"], W["MidNumLet"], W["Single_Quote"]}

    def state_of(cls):
        return {W["CR"]: "CR", W["LF"]: "start", W["Newline"]: "start", W["ALetter"]: "letter",
                W["Hebrew_Letter"]: "hebrew", W["Numeric"]: "numeric", W["Katakana"]: "katakana",
                W["ExtendNumLet"]: "extendnumlet", W["Regional_Indicator"]: "regional"}.get(cls, "other")

    def joins(state, cls):
        """The state after a character that does not break, or None."""
        if state in ("letter", "hebrew"):
            if cls in ah or cls in (W["Numeric"], W["ExtendNumLet"]):
                return state_of(cls)
            if state == "hebrew" and cls == W["Single_Quote"]:
                return "hebrew sq"
        if state == "numeric" and (cls in ah or cls in (W["Numeric"], W["ExtendNumLet"])):
            return state_of(cls)
        if state == "katakana" and cls in (W["Katakana"], W["ExtendNumLet"]):
            return state_of(cls)
        if state == "extendnumlet" and (cls in ah or cls in (W["Numeric"], W["Katakana"], W["ExtendNumLet"])):
            return state_of(cls)
        if state == "regional" and cls == W["Regional_Indicator"]:
            return "regional"
        if state == "CR" and cls == W["LF"]:
            return "start"
        if state in ("letter mid", "hebrew sq") and cls in ah:
            return state_of(cls)
        if state == "hebrew dq" and cls == W["Hebrew_Letter"]:
            return "hebrew"
        if state == "numeric mid" and cls == W["Numeric"]:
            return "numeric"
        return None

    table = []
    for name in names:
        pending = name in ("letter mid", "hebrew dq", "numeric mid")
        for column in range(K):
            if column == 0:
                table.append((BREAK_HERE | (BREAK_AT_CANDIDATE if pending else 0), S["start"]))
                continue
            cls = column - 1
            if cls in ignored and name not in ("start", "CR"):
                table.append((0, S[name]))
                continue
            if name == "start":
                table.append((BREAK_HERE, S[state_of(cls)]))
                continue
            joined = joins(name, cls)
            if joined is not None:
                table.append((0, S[joined]))
                continue
            if name in ("letter", "hebrew") and cls in mid_letter:
                table.append((SET_CANDIDATE, S["letter mid"]))
                continue
            if name == "hebrew" and cls == W["Double_Quote"]:
                table.append((SET_CANDIDATE, S["hebrew dq"]))
                continue
            if name == "numeric" and cls in mid_num:
                table.append((SET_CANDIDATE, S["numeric mid"]))
                continue
            table.append((BREAK_HERE | (BREAK_AT_CANDIDATE if pending else 0), S[state_of(cls)]))
    return K, len(names), table


def line_machine():
    """UAX #14 line breaking of Unicode 7.0 as pair rules over the effective
    class before the current character (after LB9's absorption of combining
    marks), whether spaces came between, and whether a hyphen or break-after
    follows a Hebrew letter (LB21a). States are minimised."""
    L = LINE_BREAK
    classes = [n for n in LINE_BREAK if n not in ("AI", "SA", "SG", "XX", "CJ")]
    K = len(classes) + 1
    assert [L[n] for n in classes] == list(range(len(classes)))

    def g(*names):
        return {L[n] for n in names}

    def decide(state, c):
        """(action, next state); state = ('sot',) or (E, spaces, after_hebrew)."""
        if c is None:  # end of text
            return (0 if state == ("sot",) else MANDATORY_HERE), ("sot",)
        if state == ("sot",):
            E, sp, hl = None, False, False
        else:
            E, sp, hl = state
        hard = E in g("BK", "LF", "NL") or (E == L["CR"] and c != L["LF"])
        if not sp and E == L["CR"] and c == L["LF"]:
            return 0, (c, False, False)
        if c == L["SP"]:
            base = None if (E is None or E in g("BK", "CR", "LF", "NL")) else E
            nxt = (base, True, hl if base is not None else False)
            if state == ("sot",):
                return 0, nxt
            return (MANDATORY_HERE if hard else 0), nxt
        absorbs = c == L["CM"] and not sp and E is not None and E not in g("BK", "CR", "LF", "NL", "ZW")
        if absorbs and state != ("sot",):
            return 0, state
        if c == L["CM"]:
            c = L["AL"]
        nxt = (c, False, c in g("HY", "BA") and E == L["HL"] and not sp)
        if state == ("sot",):
            return 0, nxt
        if hard:
            return MANDATORY_HERE, nxt
        return (0 if keeps(E, sp, hl, c) else BREAK_HERE), nxt

    def keeps(E, sp, hl, c):
        if c in g("BK", "CR", "LF", "NL", "SP", "ZW"):
            return True
        if E == L["ZW"]:
            return False
        if c == L["WJ"] or (E == L["WJ"] and not sp):
            return True
        if E == L["GL"] and not sp:
            return True
        if c == L["GL"] and not sp and E not in g("BA", "HY"):
            return True
        if c in g("CL", "CP", "EX", "IS", "SY"):
            return True
        if E == L["OP"]:
            return True
        if E == L["QU"] and c == L["OP"]:
            return True
        if E in g("CL", "CP") and c == L["NS"]:
            return True
        if E == L["B2"] and c == L["B2"]:
            return True
        if sp or E is None:
            return False
        if c == L["QU"] or E == L["QU"]:
            return True
        if c == L["CB"] or E == L["CB"]:
            return False
        if c in g("BA", "HY", "NS") or E == L["BB"]:
            return True
        if hl:
            return True
        if E == L["SY"] and c == L["HL"]:
            return True
        letters = g("AL", "HL")
        if c == L["IN"] and E in letters | g("EX", "ID", "IN", "NU"):
            return True
        if (E == L["ID"] and c == L["PO"]) or (E in letters and c == L["NU"]) or (E == L["NU"] and c in letters):
            return True
        if (E == L["PR"] and c in letters | g("ID")) or (E == L["PO"] and c in letters):
            return True
        pairs25 = [("CL", "PO"), ("CP", "PO"), ("CL", "PR"), ("CP", "PR"), ("NU", "PO"), ("NU", "PR"),
                   ("PO", "OP"), ("PO", "NU"), ("PR", "OP"), ("PR", "NU"), ("HY", "NU"), ("IS", "NU"),
                   ("NU", "NU"), ("SY", "NU")]
        if any(E == L[a] and c == L[b] for a, b in pairs25):
            return True
        if E == L["JL"] and c in g("JL", "JV", "H2", "H3"):
            return True
        if E in g("JV", "H2") and c in g("JV", "JT"):
            return True
        if E in g("JT", "H3") and c == L["JT"]:
            return True
        korean = g("JL", "JV", "JT", "H2", "H3")
        if (E in korean and c in g("IN", "PO")) or (E == L["PR"] and c in korean):
            return True
        if E in letters and c in letters:
            return True
        if E == L["IS"] and c in letters:
            return True
        if (E in letters | g("NU") and c == L["OP"]) or (E == L["CP"] and c in letters | g("NU")):
            return True
        if E == L["RI"] and c == L["RI"]:
            return True
        return False

    # Explore the reachable states, then merge equivalent ones.
    columns = [None] + list(range(len(classes)))
    states = [("sot",)]
    index = {("sot",): 0}
    transitions = []
    i = 0
    while i < len(states):
        row = []
        for c in columns:
            action, nxt = decide(states[i], c)
            if nxt not in index:
                index[nxt] = len(states)
                states.append(nxt)
            row.append((action, index[nxt]))
        transitions.append(row)
        i += 1

    partition = [0] * len(states)
    signature = {}
    for s in range(len(states)):
        key = tuple(a for a, _ in transitions[s])
        partition[s] = signature.setdefault(key, len(signature))
    while True:
        signature = {}
        refined = []
        for s in range(len(states)):
            key = (partition[s],) + tuple((a, partition[t]) for a, t in transitions[s])
            refined.append(signature.setdefault(key, len(signature)))
        if len(set(refined)) == len(set(partition)):
            break
        partition = refined
    # Renumber so that the start state is 0.
    order = {}
    for s in range(len(states)):
        order.setdefault(partition[s], len(order))
    count = len(order)
    table = [None] * (count * K)
    for s in range(len(states)):
        row = order[partition[s]]
        for col, (action, t) in enumerate(transitions[s]):
            table[row * K + col] = (action, order[partition[t]])
    return K, count, table


# ---------------------------------------------------------------- output

def words_text(values, per_line, fmt):
    lines = []
    for i in range(0, len(values), per_line):
        lines.append("    " + " ".join(fmt(v) + "," for v in values[i:i + per_line]))
    return "\n".join(lines)


def hex32(v):
    return "0x%08X" % v


def hex16(v):
    return "0x%04X" % v


def main():
    rows = unicode_data()
    categories = general_category_values()
    scripts = script_values()
    line_breaks = line_break_values(categories)
    tables = [
        RangeTable("kGeneralCategory", 26).add(compress_alternating_case(categories), 26),
        RangeTable("kGraphemeClass", 21).add(grapheme_values(categories, scripts), 21),
        RangeTable("kScript", 21).add(scripts, 21),
        RangeTable("kLineAndWordBreak", 21).add(line_breaks, 26).add(word_break_values(), 21),
        RangeTable("kBidiClass", 21).add(bidi_values(), 21),
        RangeTable("kEastAsianWidth", 21).add(east_asian_width_values(), 21),
        RangeTable("kJoiningType", 21).add(joining_values(), 21),
        RangeTable("kWhiteSpace", 21).add(binary_property("PropList.txt", "White_Space"), 21),
        RangeTable("kIgnorable", 21).add(ignorable_values(), 21),
    ]
    kinds, deltas, special_entries, special_units = case_tables(rows)
    tables.append(RangeTable("kCaseKind", 21).add(kinds, 21))
    bracket_rows = brackets()
    adjacent, others = mirrors()
    trie, root_count = composition_trie(composition_keys(rows))
    word_k, word_s, word_table = word_machine()
    line_k, line_s, line_table = line_machine()
    break_bytes = [word_k] + [b for pair in word_table for b in pair] + [line_k] + [b for pair in line_table for b in pair]

    out = []
    out.append("// Generated by tools/fontengine/make_unicode_tables.py from Debian's unicode-data,")
    out.append("// cut back to Unicode 7.0. Do not edit: change the script and run it again.")
    out.append("")
    out.append('#include "player/text/fontengine/font/unicode/UnicodeTables.h"')
    out.append("")
    out.append("namespace fontengine::unicode_tables {")
    out.append("")
    for table in tables:
        entries = table.entries()
        out.append("static const uint32_t %sEntries[%d] = {" % (table.name, len(entries)))
        out.append(words_text(entries, 8, hex32))
        out.append("};")
        out.append("static const uint16_t %sBlocks[kRangeBlockCount + 1] = {" % table.name)
        out.append(words_text(blocks(entries), 10, hex16))
        out.append("};")
        out.append("static const uint32_t %sAscii[128] = {" % table.name)
        out.append(words_text(ascii_entries(entries), 8, hex32))
        out.append("};")
        out.append("const RangeTable %s = {%sEntries, %sBlocks, %sAscii, %d};" % (
            table.name, table.name, table.name, table.name, len(entries)))
        out.append("")
    out.append("const uint32_t kBrackets[kBracketCount] = {")
    out.append(words_text([cp | value << 21 for cp, value in bracket_rows], 8, hex32))
    out.append("};")
    out.append("")
    out.append("const uint8_t kBracketBlocks[kBitBlockCount / 8] = {")
    out.append(words_text(block_bits(cp for cp, _ in bracket_rows), 16, lambda v: "0x%02X" % v))
    out.append("};")
    out.append("")
    out.append("const uint16_t kAdjacentMirrors[kAdjacentMirrorCount] = {")
    out.append(words_text(adjacent, 10, hex16))
    out.append("};")
    out.append("")
    out.append("const uint32_t kOtherMirrors[kOtherMirrorCount] = {")
    out.append(words_text([c | m << 16 for c, m in others], 8, hex32))
    out.append("};")
    out.append("")
    out.append("const uint8_t kMirrorBlocks[kBitBlockCount / 8] = {")
    out.append(words_text(block_bits(set(adjacent) | {c + 1 for c in adjacent} | {c for c, _ in others}), 16,
                          lambda v: "0x%02X" % v))
    out.append("};")
    out.append("")
    out.append("const uint32_t kCaseDeltas[kCaseDeltaCount] = {")
    out.append(words_text(deltas, 8, hex32))
    out.append("};")
    out.append("")
    out.append("const uint32_t kSpecialCasing[kSpecialCasingCount] = {")
    out.append(words_text(special_entries, 8, hex32))
    out.append("};")
    out.append("")
    out.append("const uint16_t kSpecialCasingUnits[kSpecialCasingUnitCount] = {")
    out.append(words_text(special_units, 10, hex16))
    out.append("};")
    out.append("")
    out.append("const uint32_t kCompositionTrie[kCompositionTrieCount] = {")
    out.append(words_text(trie, 8, hex32))
    out.append("};")
    out.append("")
    out.append("const uint8_t kBreakStates[kBreakStateBytes] = {")
    out.append(words_text(break_bytes, 16, lambda v: "%d" % v))
    out.append("};")
    out.append("")
    out.append("} // namespace fontengine::unicode_tables")
    out.append("")

    header = {
        "kRangeBlockShift": BLOCK_SHIFT,
        "kRangeBlockCount": BMP_BLOCKS,
        "kBitBlockShift": BIT_BLOCK_SHIFT,
        "kBitBlockCount": BIT_BLOCKS,
        "kBracketCount": len(bracket_rows),
        "kAdjacentMirrorCount": len(adjacent),
        "kOtherMirrorCount": len(others),
        "kCaseDeltaCount": len(deltas),
        "kSpecialCasingCount": len(special_entries),
        "kSpecialCasingUnitCount": len(special_units),
        "kCompositionTrieCount": len(trie),
        "kCompositionRootCount": root_count,
        "kBreakStateBytes": len(break_bytes),
        "kWordBreakStates": word_s,
        "kLineBreakStates": line_s,
    }
    counts = ["constexpr uint32_t %s = %d;" % (k, v) for k, v in header.items()]
    files = {
        OUT: "\n".join(out),
        os.path.join(os.path.dirname(OUT), "UnicodeTableSizes.h"):
            "#pragma once\n\n// Generated by tools/fontengine/make_unicode_tables.py with UnicodeTables.cpp.\n\n"
            "#include <cstdint>\n\nnamespace fontengine::unicode_tables {\n\n" + "\n".join(counts)
            + "\n\n} // namespace fontengine::unicode_tables\n",
    }
    stale = []
    for path, text in files.items():
        if CHECK:
            with open(path, encoding="utf-8") as f:
                if f.read() != text:
                    stale.append(path)
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    if stale:
        sys.exit("out of date: " + ", ".join(stale))


if __name__ == "__main__":
    main()
