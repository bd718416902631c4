#pragma once

// Written by make_multibyte_cases.py from Python's codecs; do not edit.

#include <cstdint>
#include <vector>

namespace coreplayer {

struct MultiByteCase {
    const char* charSet;
    const char* utf8;
    std::vector<uint8_t> bytes;
};

inline const MultiByteCase kMultiByteCases[] = {
    {"shift_jis", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", {0x93, 0xFA, 0x96, 0x7B, 0x8C, 0xEA}},
    {"windows-1252", "\xE2\x82\xAC\x20\x63\x61\x66\xC3\xA9", {0x80, 0x20, 0x63, 0x61, 0x66, 0xE9}},
    {"koi8-r", "\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C", {0xF6, 0xC9, 0xDA, 0xCE, 0xD8}},
    {"euc-kr", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4", {0xC7, 0xD1, 0xB1, 0xB9, 0xBE, 0xEE}},
    {"gb2312", "\xE4\xB8\xAD\xE6\x96\x87", {0xD6, 0xD0, 0xCE, 0xC4}},
    {"iso-8859-1", "\x47\x72\xC3\xB6\xC3\x9F\x65", {0x47, 0x72, 0xF6, 0xDF, 0x65}},
    {"utf-8", "\xC3\xBC\x6E\xC3\xAF\x20\xF0\x9F\x98\x80", {0xC3, 0xBC, 0x6E, 0xC3, 0xAF, 0x20, 0xF0, 0x9F, 0x98, 0x80}},
    {"utf-16be", "\x41\xC3\xA9\xF0\x9F\x98\x80", {0x00, 0x41, 0x00, 0xE9, 0xD8, 0x3D, 0xDE, 0x00}},
    {"unicode", "\x41\xC3\xA9\xF0\x9F\x98\x80", {0x41, 0x00, 0xE9, 0x00, 0x3D, 0xD8, 0x00, 0xDE}},
};

} // namespace coreplayer
