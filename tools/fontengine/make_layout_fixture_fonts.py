#!/usr/bin/python3
"""Writes the fonts the lookup engine's tests read, into OUTPUT_DIR, with
fontTools' feature-file compiler:

  lookups.ttf   'GSUB' lookups of types 1 to 8 under their own features,
                lookup flags over 'GDEF' glyph and mark classes, ligature
                carets; the glyph ids are those of GLYPHS.
  oldtool.ttf   lookups.ttf with a version string that passes the old-tool test
  positions.ttf 'GPOS' lookups of types 1 to 6 and 9 over the same glyphs
  recursive.ttf the same as lookups.ttf with the lookup of 'ss14' naming itself in its
                record and the record of 'ss12' pointing past its input
  lookuporder.ttf one feature whose lookups 0 to 2 (a to b, b to c, c to d) it lists
                as 2, 0, 1: run in that order they give other glyphs

    make_layout_fixture_fonts.py OUTPUT_DIR
"""
import os
import sys

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

GLYPHS = [".notdef", "a", "b", "c", "d", "f", "i", "l", "x", "y", "a.sc", "b.sc", "c.alt1", "c.alt2",
          "f_f_i", "f_i", "f_l", "acute", "grave", "dotbelow", "z"]

FEATURES = """
languagesystem DFLT dflt;
languagesystem latn dflt;
languagesystem latn TRK;
languagesystem grek dflt;

@TOP = [acute grave];
@BOTTOM = [dotbelow];
markClass [acute grave] <anchor 0 0> @TOP_MARKS;
markClass [dotbelow] <anchor 0 0> @BOTTOM_MARKS;

table GDEF {
  GlyphClassDef [a b c d f i l x y z a.sc b.sc c.alt1 c.alt2], [f_f_i f_i f_l], [acute grave dotbelow], ;
  LigatureCaretByPos f_f_i 300 600;
  LigatureCaretByIndex f_l 3;
} GDEF;

lookup SINGLE_DELTA { sub a by a.sc; sub b by b.sc; } SINGLE_DELTA;        # 0, format 1
lookup SINGLE_LIST { sub a by c.alt2; sub c by a; } SINGLE_LIST;           # 1, format 2
lookup X_TO_Y { sub x by y; } X_TO_Y;                                      # 2
lookup D_TO_C { sub d by c; } D_TO_C;                                      # 3
lookup MULTIPLE { sub l by f i; sub z by f f i; } MULTIPLE;                # 4
lookup Y_TO_A { sub y by a; } Y_TO_A;                                      # 5
lookup ALTERNATE { sub c from [c.alt1 c.alt2]; } ALTERNATE;                # 6
lookup LIGATURES { sub f f i by f_f_i; sub f i by f_i; sub f l by f_l; } LIGATURES;   # 7
lookup LIGATURES_NO_MARKS { lookupflag IgnoreMarks; sub f f i by f_f_i; sub f i by f_i; } LIGATURES_NO_MARKS;
lookup LIGATURES_TOP { lookupflag MarkAttachmentType @TOP; sub f i by f_i; } LIGATURES_TOP;
lookup LIGATURES_SET { lookupflag UseMarkFilteringSet [acute]; sub f i by f_i; } LIGATURES_SET;
lookup EXTENDED useExtension { sub b by d; } EXTENDED;
lookup TURKISH { sub i by l; } TURKISH;
lookup DELETE { sub x by NULL; } DELETE;

feature smcp { lookup SINGLE_DELTA; } smcp;
feature ss06 { lookup SINGLE_LIST; } ss06;
feature ccmp { lookup X_TO_Y; } ccmp;
feature liga { lookup Y_TO_A; lookup LIGATURES; } liga;
feature ss01 { lookup D_TO_C; } ss01;
feature ss02 { lookup D_TO_C; } ss02;
feature ss03 { lookup LIGATURES_NO_MARKS; } ss03;
feature ss04 { lookup LIGATURES_TOP; } ss04;
feature ss05 { lookup LIGATURES_SET; } ss05;
feature ss07 { lookup MULTIPLE; } ss07;
feature ss08 { lookup EXTENDED; } ss08;
feature ss09 { lookup DELETE; } ss09;
feature salt { lookup ALTERNATE; } salt;
feature locl { script latn; language TRK exclude_dflt; lookup TURKISH; } locl;
feature ss10 { rsub a' b by c; } ss10;

lookup A_TO_B { sub a by b; } A_TO_B;
lookup C_TO_D { sub c by d; } C_TO_D;
lookup FI_LIGATURE { sub f i by f_i; } FI_LIGATURE;
@LETTERS = [a b c d];
feature ss11 {
  sub x a' lookup A_TO_B c;
  sub [b d] c' lookup C_TO_D @LETTERS';
  sub y f' lookup FI_LIGATURE i' z;
} ss11;
feature ss12 {
  sub a' lookup A_TO_B b' lookup A_TO_B;
} ss12;
""" + "".join("lookup DOUBLING%d { sub y by y y; sub z by %s; } DOUBLING%d;\n" % (k, " ".join(["z"] * (k + 2)), k)
              for k in range(12)) + """
feature ss13 {
""" + "".join("  lookup DOUBLING%d;\n" % k for k in range(12)) + """} ss13;
feature ss14 { sub d' lookup C_TO_D; } ss14;
lookup SKIP_BASES { lookupflag IgnoreBaseGlyphs; sub acute grave by dotbelow; } SKIP_BASES;
lookup SKIP_LIGATURES { lookupflag IgnoreLigatures; sub a c by d; } SKIP_LIGATURES;
feature ss15 { lookup SKIP_BASES; } ss15;
feature ss16 { lookup SKIP_LIGATURES; } ss16;
feature vert { script grek; sub a by z; } vert;
feature ss17 { sub a b c' lookup C_TO_D; } ss17;
feature ss18 { sub [a x] [b y] c' lookup C_TO_D; } ss18;
lookup THREE_NO_MARKS { lookupflag IgnoreMarks; sub a b c by f_f_i; } THREE_NO_MARKS;
feature ss19 { lookup THREE_NO_MARKS; } ss19;
"""


def square_glyph():
    pen = TTGlyphPen(None)
    pen.moveTo((100, 0))
    pen.lineTo((100, 700))
    pen.lineTo((500, 700))
    pen.lineTo((500, 0))
    pen.closePath()
    return pen.glyph()


OLD_TOOL_VERSION = "OTF 1.006;PS 001.000;Core 1.0.22;makeotf.lib1.4"


def bare_font(version="Version 1.000"):
    builder = FontBuilder(1000, isTTF=True)
    builder.setupGlyphOrder(GLYPHS)
    mapping = {ord(c): c for c in "abcdfilxyz"}
    mapping.update({0x301: "acute", 0x300: "grave", 0x323: "dotbelow"})
    builder.setupCharacterMap(mapping)
    builder.setupGlyf({name: square_glyph() for name in GLYPHS})
    builder.setupHorizontalMetrics({name: (600, 100) for name in GLYPHS})
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupOS2()
    builder.setupPost()
    builder.setupNameTable({"familyName": "Lookups", "styleName": "Regular", "version": version}, mac=True)
    builder.setupMaxp()
    return builder.font


def lookups_font(version="Version 1.000"):
    font = bare_font(version)
    addOpenTypeFeaturesFromString(font, FEATURES)
    return font


POSITIONS = """
languagesystem DFLT dflt;
languagesystem latn dflt;

markClass [acute grave] <anchor 250 700> @TOP;
markClass [dotbelow] <anchor 250 -50> @BOTTOM;

table GDEF {
  GlyphClassDef [a b c d f i l x y z a.sc b.sc c.alt1 c.alt2], [f_f_i f_i f_l], [acute grave dotbelow], ;
} GDEF;

@LEFT = [c d];
@RIGHT = [a b];
feature ss01 { pos a <10 0 20 0>; pos b <5 5 0 0>; } ss01;
feature ss02 { pos a b -50; pos b a -30; } ss02;
feature ss03 { pos a <0 0 -10 0> c <0 0 5 0>; } ss03;
feature ss04 { pos @LEFT @RIGHT -80; } ss04;
lookup EXTENDED useExtension { pos z <0 0 70 0>; } EXTENDED;
feature ss05 { lookup EXTENDED; } ss05;
feature mark {
  pos base [a b c] <anchor 300 650> mark @TOP <anchor 300 -100> mark @BOTTOM;
  pos ligature f_i <anchor 150 700> mark @TOP ligComponent <anchor 450 720> mark @TOP;
} mark;
feature mkmk { pos mark acute <anchor 250 900> mark @TOP; } mkmk;
feature curs { pos cursive x <anchor NULL> <anchor 600 100>; pos cursive y <anchor 10 50> <anchor NULL>; } curs;
feature ss06 { pos @LEFT <0 0 -20 0> @RIGHT <0 0 15 0>; pos [x y] <0 0 -5 0> @RIGHT <0 0 25 0>; } ss06;
feature ss07 { pos [c] @RIGHT -80; pos [d] @RIGHT -60; subtable; pos @LEFT [x] -40; } ss07;
"""


def positions_font():
    font = bare_font()
    addOpenTypeFeaturesFromString(font, POSITIONS)
    return font


def recursive_font():
    """The chaining lookup of 'ss14' names itself in its lookup record."""
    font = lookups_font()
    gsub = font["GSUB"].table
    index = next(fr.Feature.LookupListIndex[0] for fr in gsub.FeatureList.FeatureRecord if fr.FeatureTag == "ss14")
    for subtable in gsub.LookupList.Lookup[index].SubTable:
        for record in subtable.SubstLookupRecord:
            record.LookupListIndex = index
    index = next(fr.Feature.LookupListIndex[0] for fr in gsub.FeatureList.FeatureRecord if fr.FeatureTag == "ss12")
    for subtable in gsub.LookupList.Lookup[index].SubTable:
        subtable.SubstLookupRecord[0].SequenceIndex = 7
    return font


LOOKUP_ORDER = """
languagesystem DFLT dflt;
languagesystem latn dflt;

lookup A_TO_B { sub a by b; } A_TO_B;
lookup B_TO_C { sub b by c; } B_TO_C;
lookup C_TO_D { sub c by d; } C_TO_D;
feature ss01 { lookup A_TO_B; lookup B_TO_C; lookup C_TO_D; } ss01;
"""


def lookup_order_font():
    """The feature lists its lookups out of the lookup list's order."""
    font = bare_font()
    addOpenTypeFeaturesFromString(font, LOOKUP_ORDER)
    for record in font["GSUB"].table.FeatureList.FeatureRecord:
        record.Feature.LookupListIndex = [2, 0, 1]
    return font


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    lookups_font().save(os.path.join(out, "lookups.ttf"))
    recursive_font().save(os.path.join(out, "recursive.ttf"))
    positions_font().save(os.path.join(out, "positions.ttf"))
    lookups_font(OLD_TOOL_VERSION).save(os.path.join(out, "oldtool.ttf"))
    lookup_order_font().save(os.path.join(out, "lookuporder.ttf"))


if __name__ == "__main__":
    main()
