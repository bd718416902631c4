// Writes the seed corpus of the host-name encoder's fuzzer: hosts as
// little-endian UTF-16 code units.

#include <string>

#include "SeedFolder.h"

namespace {

const std::u16string kSeeds[] = {
    u"Example.COM", u"b\u00FCcher.example.", u"a..b\u3002c", u"xn--b\u00FCcher", u"\u05D0\u05D1.il",
    u"a\u00A0b", u"\xD800z", u"\u4ED6\u4EEC\u4E3A\u4EC0\u4E48",
};

std::string bytesOf(const std::u16string& host)
{
    std::string bytes;
    for (const char16_t unit : host) {
        // The low byte goes first whatever the machine's own order: U+3002 becomes 02 30.
        bytes.push_back(char(unit & 0xFF));
        bytes.push_back(char(unit >> 8));
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    int index = 0;
    for (const std::u16string& seed : kSeeds) {
        if (!fuzzseeds::writeSeed(folder, index++, bytesOf(seed)))
            return 1;
    }
    return 0;
}
