#!/usr/bin/python3
"""Reads the built-in font's bytes out of their C++ source with fontTools and
checks the values the font library relies on. Exits non-zero on a mismatch.

    check_builtin_font.py BuiltinFontData.cpp
"""
import io
import re
import sys

from fontTools.ttLib import TTFont

EXPECTED_ORDER = ["CFF ", "OS/2", "VORG", "cmap", "head", "hhea", "hmtx", "maxp", "post", "vhea", "vmtx"]


def font_bytes(path):
    text = open(path).read()
    body = text[text.index("{") + 1:text.index("};")]
    return bytes(int(b, 16) for b in re.findall(r"0x[0-9a-f]{2}", body))


def check(font, data):
    directory = [data[12 + 16 * i:16 + 16 * i].decode("latin-1") for i in range(int.from_bytes(data[4:6], "big"))]
    expectations = [
        ("sfnt version", data[:4], b"OTTO"),
        ("directory order", directory, EXPECTED_ORDER),
        ("unitsPerEm", font["head"].unitsPerEm, 1000),
        ("head box", (font["head"].xMin, font["head"].yMin, font["head"].xMax, font["head"].yMax), (0, 0, 500, 700)),
        ("hhea", (font["hhea"].ascent, font["hhea"].descent, font["hhea"].lineGap), (678, -322, 200)),
        ("hmtx", font["hmtx"][".notdef"], (500, 0)),
        ("vhea", (font["vhea"].ascent, font["vhea"].descent, font["vhea"].lineGap), (500, -500, 1000)),
        ("vmtx", font["vmtx"][".notdef"], (700, 0)),
        ("VORG", (font["VORG"].majorVersion, font["VORG"].defaultVertOriginY, len(font["VORG"].VOriginRecords)),
         (1, 700, 0)),
        ("maxp", (font["maxp"].tableVersion, font["maxp"].numGlyphs), (0x5000, 1)),
        ("post", (font["post"].formatType, font["post"].underlinePosition, font["post"].underlineThickness),
         (3.0, -75, 50)),
        ("OS/2", (font["OS/2"].version, font["OS/2"].usWeightClass, font["OS/2"].sTypoAscender,
                  font["OS/2"].sTypoDescender, font["OS/2"].sTypoLineGap, font["OS/2"].usWinAscent,
                  font["OS/2"].usWinDescent), (3, 400, 678, -322, 200, 1000, 0)),
        ("cmap", [(t.platformID, t.platEncID, t.format, t.cmap) for t in font["cmap"].tables], [(3, 1, 4, {})]),
        ("CFF name", font["CFF "].cff.fontNames, ["NotDef"]),
        ("CFF weight", font["CFF "].cff.topDictIndex[0].Weight, "Normal"),
        ("CFF blues", font["CFF "].cff.topDictIndex[0].Private.BlueValues, [0, 0]),
    ]
    failures = [(what, got, want) for what, got, want in expectations if got != want]
    for what, got, want in failures:
        print("%s: %r, expected %r" % (what, got, want))
    return not failures


def main():
    data = font_bytes(sys.argv[1])
    sys.exit(0 if check(TTFont(io.BytesIO(data)), data) else 1)


if __name__ == "__main__":
    main()
