// Writes the seed corpus of the peer crypto fuzzer: certificates with
// markers, ephemeral groups and a static key; discriminators by fingerprint,
// host name and ancillary data; key components of both sides; and a packet
// of the start-up key's length.

#include <cstdint>
#include <string>
#include <vector>

#include "SeedFolder.h"

namespace {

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
    const std::string key(128, '\x5a');
    const std::string negotiation = option(0x1a, std::string("\x02\x0a", 2)) + option(0x1e, "\x02");
    const std::vector<std::string> seeds = {
        option(0x1d, "\x02" + key),
        option(0x0a, "") + option(0x0e, std::string(64, 'r')) + option(0x15, "\x02") + option(0x15, "\x05") +
            option(0x15, "\x0e"),
        option(0x0a, "") + std::string(1, '\0') + option(0x00, "host"),
        option(0x0f, std::string(32, '\x11')),
        option(0x00, "fuzz") + option(0x0a, ""),
        option(0x1d, "\x02") + option(0x0e, std::string(64, 'r')) + negotiation,
        option(0x0d, "\x02" + key) + negotiation,
        negotiation + option(0x0d, "\x02" + key),
        std::string(32, '\0'),
    };
    int index = 0;
    for (const std::string& seed : seeds) {
        if (!fuzzseeds::writeSeed(folder, index++, seed))
            return 1;
    }
    return 0;
}
