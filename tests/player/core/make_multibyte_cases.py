#!/usr/bin/env python3
"""Writes MultiByteCases.h: text in charsets as Python's codecs encode it.

Run from this folder; the header is checked in beside the script."""

# (charset name as a script passes it, Python's codec, text)
CASES = [
    ("shift_jis", "cp932", "日本語"),
    ("windows-1252", "cp1252", "€ café"),
    ("koi8-r", "koi8_r", "Жизнь"),
    ("euc-kr", "euc_kr", "한국어"),
    ("gb2312", "gb2312", "中文"),
    ("iso-8859-1", "latin_1", "Größe"),
    ("utf-8", "utf_8", "ünï 😀"),
    ("utf-16be", "utf_16_be", "Aé😀"),
    ("unicode", "utf_16_le", "Aé😀"),
]


def cpp_bytes(data):
    return "{" + ", ".join("0x%02X" % b for b in data) + "}"


def main():
    lines = [
        "#pragma once",
        "",
        "// Written by make_multibyte_cases.py from Python's codecs; do not edit.",
        "",
        "#include <cstdint>",
        "#include <vector>",
        "",
        "namespace coreplayer {",
        "",
        "struct MultiByteCase {",
        "    const char* charSet;",
        "    const char* utf8;",
        "    std::vector<uint8_t> bytes;",
        "};",
        "",
        "inline const MultiByteCase kMultiByteCases[] = {",
    ]
    for charset, codec, text in CASES:
        literal = "".join("\\x%02X" % b for b in text.encode("utf-8"))
        lines.append('    {"%s", "%s", %s},' % (charset, literal, cpp_bytes(text.encode(codec))))
    lines += ["};", "", "} // namespace coreplayer", ""]
    with open("MultiByteCases.h", "w") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    main()
