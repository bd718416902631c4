// Writes the seed corpus of the regular-expression fuzzer: a head byte (the
// flags g=1, i=2, m=4, s=8, x=16; the split limit's choice above them), the
// first lastIndex (seed i starts at (3i mod 7) - 1), then pattern, 0,
// subject and optionally 0 and the replacement.

#include <string>
#include <string_view>

#include "SeedFolder.h"

using namespace std::string_view_literals;

namespace {

const std::string_view kSeeds[] = {
    "\x01(a)(b)?\0xaby ab\0[$1|$2|$&|$$]"sv,
    "\x01(?P<word>\\w+)\\s\0hello world foo\0$<word>:$1"sv,
    "\x00(\\w)\\1\0aabbcc"sv,
    "\x01(?<=a)b(?=c)|(?<!x)d(?!y)\0abc dy xd d"sv,
    "\x03[a-z\\d_]+\0H\xc3\xa9 \xc3\x9cn\xc3\xaf" "c\xc3\xb6" "d\xc3\xa9 42 ok"sv,
    "\x01\0a\xf0\x9f\x98\x80" "b\xe2\x82\xac"sv,
    "\x05^.*$\0line1\nline2\r\nline3"sv,
    "\x00\\u0041\\x{1F600}\\p{Lu}\0A\xf0\x9f\x98\x80" "B"sv,
    "\x00" "a{2,3}?b*+c??\0aaabbbc"sv,
    "\x18" "a . # note\n b\0a\nb"sv,
    "\x40\\s*,\\s*\0a , b,c ,d"sv,
    "\x01(?:)\0\xed\xa0\x80x\xed\xb0\x80"sv,
    "\x60((a)|b)+\0abab"sv,
    "\x02[\\]\\-^]\0-]^"sv,
    "\x01x*\0xxyxx\0-$'-$`-"sv,
    "\xe1(?i)\xc3\x9f|\\bk\\B\0STRASSE \xe1\xba\x9e \xe2\x84\xaa"sv,
};

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    int index = 0;
    for (std::string_view text : kSeeds) {
        const std::string seed = std::string(text.substr(0, 1)) + char(index * 3 % 7 - 1) + std::string(text.substr(1));
        if (!fuzzseeds::writeSeed(folder, index++, seed))
            return 1;
    }
    return 0;
}
