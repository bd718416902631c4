#!/usr/bin/python3
"""Writes the small fonts the font library's tests read, into OUTPUT_DIR:

  format0/2/4/6.ttf   one (3, 1) subtable of that format
  prefer310.ttf       (3, 1) format 4 and (3, 10) format 12 mapping differently
  variations.ttf      (3, 1) format 4 with (0, 5) format 14 sequences
  symbol.ttf          (1, 0) format 0 and (3, 0) format 4 at U+F0xx
  defaults2048.ttf, defaults1000.ttf   no 'OS/2', 'hhea' or 'post'
  typo-zero.ttf, typo-positive.ttf     OS/2 typographic metrics 0/0 and +200
  metrics.ttf         three long metrics and two short ones, 'hdmx', 'VORG'
  names.ttf           Mac Roman and over-long Windows family names
  kern.ttf            a classic 'kern' table, format 0

    make_fixture_fonts.py OUTPUT_DIR
"""
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable
from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0

GLYPHS = [".notdef"] + ["g%d" % i for i in range(1, 40)]


def square_glyph():
    pen = TTGlyphPen(None)
    pen.moveTo((100, 0))
    pen.lineTo((100, 700))
    pen.lineTo((500, 700))
    pen.lineTo((500, 0))
    pen.closePath()
    return pen.glyph()


def base_font(upem=1000, tables=("OS/2", "hhea", "post")):
    builder = FontBuilder(upem, isTTF=True)
    builder.setupGlyphOrder(GLYPHS)
    builder.setupCharacterMap({0x41: "g1"})
    builder.setupGlyf({name: square_glyph() for name in GLYPHS})
    metrics = {name: (600 + i, 10 + i) for i, name in enumerate(GLYPHS)}
    builder.setupHorizontalMetrics(metrics)
    builder.setupHorizontalHeader(ascent=800, descent=-200, lineGap=90)
    builder.setupOS2(sTypoAscender=760, sTypoDescender=-240, sTypoLineGap=100, version=4, sxHeight=500,
                     sCapHeight=700)
    builder.setupPost(underlinePosition=-75, underlineThickness=50)
    builder.setupNameTable({"familyName": "Fixture", "styleName": "Regular"})
    builder.setupMaxp()
    font = builder.font
    for tag in ("OS/2", "hhea", "post"):
        if tag not in tables:
            del font[tag]
    if "hhea" not in tables:
        del font["hmtx"]
        font.recalcBBoxes = False  # the bounds need 'hmtx'
    font["head"].unitsPerEm = upem
    return font


def subtable(fmt, platform, encoding, mapping):
    table = CmapSubtable.newSubtable(fmt)
    table.platformID, table.platEncID, table.language = platform, encoding, 0
    table.cmap = dict(mapping)
    return table


def with_cmap(font, *subtables):
    font["cmap"].tables = list(subtables)
    return font


def save(font, directory, name):
    font.save(os.path.join(directory, name))


def cmap_fonts(out):
    latin = {0x20: "g1", 0x41: "g2", 0x42: "g3", 0xE9: "g4"}
    for fmt in (0, 4, 6):
        save(with_cmap(base_font(), subtable(fmt, 3, 1, latin)), out, "format%d.ttf" % fmt)
    wide = dict(latin)
    wide.update({0x8141: "g5", 0x8142: "g6"})
    save(with_cmap(base_font(), subtable(2, 3, 1, wide)), out, "format2.ttf")
    save(with_cmap(base_font(), subtable(4, 3, 1, {0x41: "g1"}),
                   subtable(12, 3, 10, {0x41: "g2", **{0x10000 + i: "g%d" % (10 + i) for i in range(17)}})),
         out, "prefer310.ttf")
    variations = subtable(14, 0, 5, {})
    variations.uvsDict = {0xE0100: [(0x845B, None)], 0xE0101: [(0x845B, "g7")]}
    save(with_cmap(base_font(), subtable(4, 3, 1, {0x845B: "g6", 0x41: "g1"}), variations), out, "variations.ttf")
    save(with_cmap(base_font(), subtable(0, 1, 0, {0x41: "g1"}), subtable(4, 3, 0, {0xF041: "g8", 0xF020: "g9"})),
         out, "symbol.ttf")


def metric_fonts(out):
    save(base_font(2048, tables=()), out, "defaults2048.ttf")
    save(base_font(1000, tables=()), out, "defaults1000.ttf")
    zero = base_font()
    zero["OS/2"].sTypoAscender = zero["OS/2"].sTypoDescender = 0
    save(zero, out, "typo-zero.ttf")
    positive = base_font()
    positive["OS/2"].sTypoDescender = 200
    save(positive, out, "typo-positive.ttf")
    metrics = base_font()
    # Glyphs from 2 on share one advance: three long metrics, the rest short.
    for i, name in enumerate(GLYPHS[2:], start=2):
        metrics["hmtx"].metrics[name] = (700, 5 + i)
    hdmx = newTable("hdmx")
    hdmx.hdmx = {12: {name: 7 for name in GLYPHS}, 20: {name: 11 for name in GLYPHS}}
    metrics["hdmx"] = hdmx
    vorg = newTable("VORG")
    vorg.majorVersion, vorg.minorVersion, vorg.defaultVertOriginY = 1, 0, 880
    vorg.VOriginRecords = {"g2": 901, "g5": 905}
    vorg.numVertOriginYMetrics = 2
    metrics["VORG"] = vorg
    save(metrics, out, "metrics.ttf")


# Mac OS Roman bytes: e acute, Omega, euro, and the maker's mark.
MAC_FAMILY = b"Caf\x8e \xbd\xdb\xf0"


def name_font(out):
    font = base_font()
    name = font["name"]
    name.names = []
    name.setName(MAC_FAMILY, 1, 1, 0, 0)
    name.setName("x" * 513, 1, 3, 1, 0x0409)
    name.setName("Short", 1, 3, 1, 0x0407)
    save(font, out, "names.ttf")
    mac_only = base_font()
    mac_only["name"].names = []
    mac_only["name"].setName(MAC_FAMILY, 1, 1, 0, 0)
    save(mac_only, out, "names-mac.ttf")


def kern_font(out):
    font = base_font()
    kern = newTable("kern")
    kern.version = 0
    subtable = KernTable_format_0()
    subtable.version, subtable.coverage, subtable.format = 0, 1, 0
    subtable.kernTable = {("g1", "g2"): -50, ("g2", "g3"): 30}
    kern.kernTables = [subtable]
    font["kern"] = kern
    save(font, out, "kern.ttf")


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    cmap_fonts(out)
    metric_fonts(out)
    name_font(out)
    kern_font(out)


if __name__ == "__main__":
    main()
