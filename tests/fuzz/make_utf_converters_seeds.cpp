// Writes the seed corpus of the UTF converters' fuzzer: a capacity byte,
// then the text. The texts cover one to four byte sequences, the surrogate
// and noncharacter edges, overlong and truncated forms, stray continuation
// bytes, a NUL, Windows-1252's bytes 0x80 to 0x9F, and a lone surrogate
// pair split over two units; each goes out at a capacity too small for it,
// exactly right for it and roomy.

#include <string>
#include <string_view>

#include "SeedFolder.h"

namespace {

const std::string_view kTexts[] = {
    "plain ASCII",
    "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
    "\xed\x9f\xbf\xee\x80\x80",          // either side of the surrogates
    "\xed\xa0\x80\xed\xbf\xbf",          // encoded surrogates
    "\xef\xbf\xbe\xef\xbf\xbf",          // U+FFFE and U+FFFF
    "\xf4\x8f\xbf\xbf\xf4\x90\x80\x80",  // the last code point and one past it
    "\xc0\xaf\xe0\x80\xaf\xf0\x80\x80\xaf",  // overlong slashes
    "\xe2\x82",                          // cut short
    "\x80\xbf\xfe\xff",                  // stray and impossible bytes
    std::string_view("a\0b", 3),
    "\x80\x85\x8a\x91\x92\x93\x94\x9f",  // Windows-1252's own range
    std::string_view("\x3d\xd8\x00\xde", 4),  // a pair as UTF-16 units
};

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    int index = 0;
    for (const std::string_view text : kTexts) {
        for (const size_t capacity : {text.size() / 2, text.size(), text.size() * 4 + 4}) {
            if (!fuzzseeds::writeSeed(folder, index++, std::string(1, char(capacity & 0xFF)) + std::string(text)))
                return 1;
        }
    }
    return 0;
}
