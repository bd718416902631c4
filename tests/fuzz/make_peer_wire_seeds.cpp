// Writes the seed corpus of the peer wire fuzzer: option lists of a few
// types and lengths, integers at the group boundaries, one that saturates,
// wire addresses of both families, and hexadecimal texts good and bad.

#include <cstdint>
#include <string>
#include <vector>

#include "SeedFolder.h"

namespace {

// The protocol's integer, most significant group first.
std::string vlu(uint64_t value)
{
    std::string groups;
    do {
        groups.insert(groups.begin(), char(value & 0x7F));
        value >>= 7;
    } while (value);
    for (size_t i = 0; i + 1 < groups.size(); ++i)
        groups[i] = char(groups[i] | 0x80);
    return groups;
}

std::string option(uint64_t type, const std::string& value)
{
    const std::string typeBytes = vlu(type);
    return vlu(typeBytes.size() + value.size()) + typeBytes + value;
}

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    const std::vector<std::string> seeds = {
        option(1, "\x0A\x0B") + option(0x0D, std::string(20, 'g')) + option(300, ""),
        option(0, "") + std::string(1, '\0'),
        vlu(127) + vlu(128) + vlu(16383) + vlu(16384) + vlu(UINT64_MAX),
        std::string(11, '\xFF') + "\x7F",
        std::string("\x03\xAA\xBB", 3),
        std::string("\x81", 1) + std::string(16, '\x20') + "\x07\x8F",
        std::string("\x02\x0A\x00\x00\x01\x01\xBB", 7),
        "0aFf",
        "00ab10fe",
        "0g",
        "abc",
    };
    int index = 0;
    for (const std::string& seed : seeds) {
        if (!fuzzseeds::writeSeed(folder, index++, seed))
            return 1;
    }
    return 0;
}
