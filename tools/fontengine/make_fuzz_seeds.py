#!/usr/bin/python3
"""Writes the seed corpus of the sfnt fuzzer into OUTPUT_DIR: the fixture
fonts, the built-in font, and small subsets of Debian's fonts (those that are
installed), each under the fuzzer's input size.

    make_fuzz_seeds.py OUTPUT_DIR BUILTIN_FONT_SOURCE
"""
import io
import os
import subprocess
import sys
import tempfile

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

from check_builtin_font import font_bytes

HERE = os.path.dirname(os.path.abspath(__file__))
MAX_SIZE = 4096
DEBIAN_FONTS = [
    ("dejavu", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "AV"),
    ("liberation", "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf", "T"),
    ("freesans", "/usr/share/fonts/opentype/freefont/FreeSans.otf", "fi"),
    ("noto-cjk", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "\u845b"),
]


def subset_font(path, text):
    font = TTFont(path, fontNumber=0)
    options = subset.Options()
    options.layout_features = ["kern"]
    options.notdef_outline = False
    options.name_IDs = [1]
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    out = io.BytesIO()
    font.save(out)
    return out.getvalue()


def main():
    out, builtin = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    fixtures = tempfile.mkdtemp(prefix="fontengine-fixtures-")
    subprocess.run([sys.executable, os.path.join(HERE, "make_fixture_fonts.py"), fixtures], check=True)
    for name in sorted(os.listdir(fixtures)):
        data = open(os.path.join(fixtures, name), "rb").read()
        if len(data) <= MAX_SIZE:
            open(os.path.join(out, name), "wb").write(data)
    open(os.path.join(out, "builtin.otf"), "wb").write(font_bytes(builtin))
    collection = TTCollection()
    collection.fonts = [TTFont(os.path.join(fixtures, name)) for name in ("format0.ttf", "symbol.ttf")]
    pair = io.BytesIO()
    collection.save(pair)
    if len(pair.getvalue()) <= MAX_SIZE:
        open(os.path.join(out, "collection.ttc"), "wb").write(pair.getvalue())
    for name in os.listdir(fixtures):
        os.remove(os.path.join(fixtures, name))
    os.rmdir(fixtures)
    for name, path, text in DEBIAN_FONTS:
        if os.path.exists(path):
            data = subset_font(path, text)
            if len(data) <= MAX_SIZE:
                open(os.path.join(out, name + ".sfnt"), "wb").write(data)


if __name__ == "__main__":
    main()
