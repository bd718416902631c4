#!/usr/bin/python3
"""Writes the fonts the lookup engine's tests read, into OUTPUT_DIR, with
fontTools' feature-file compiler:

  lookups.ttf   'GSUB' lookups of types 1 to 8 under their own features,
                lookup flags over 'GDEF' glyph and mark classes, ligature
                carets; the glyph ids are those of GLYPHS.
  recursive.ttf the same with the lookup of 'ss14' naming itself in its
                record and the record of 'ss12' pointing past its input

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
"""


def square_glyph():
    pen = TTGlyphPen(None)
    pen.moveTo((100, 0))
    pen.lineTo((100, 700))
    pen.lineTo((500, 700))
    pen.lineTo((500, 0))
    pen.closePath()
    return pen.glyph()


def lookups_font():
    builder = FontBuilder(1000, isTTF=True)
    builder.setupGlyphOrder(GLYPHS)
    builder.setupCharacterMap({ord(c): c for c in "abcdfilxyz"})
    builder.setupGlyf({name: square_glyph() for name in GLYPHS})
    builder.setupHorizontalMetrics({name: (600, 100) for name in GLYPHS})
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupOS2()
    builder.setupPost()
    builder.setupNameTable({"familyName": "Lookups", "styleName": "Regular"})
    builder.setupMaxp()
    addOpenTypeFeaturesFromString(builder.font, FEATURES)
    return builder.font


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


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    lookups_font().save(os.path.join(out, "lookups.ttf"))
    recursive_font().save(os.path.join(out, "recursive.ttf"))


if __name__ == "__main__":
    main()
