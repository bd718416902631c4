// Writes the seed corpus of the SWD reader fuzzer: files of every record
// kind, a refused version, a cut record and an end tag.

#include <cstdint>
#include <string>

#include "SeedFolder.h"

namespace {

std::string u32(uint32_t value)
{
    return std::string{char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

std::string text(const std::string& value) { return value + std::string(1, '\0'); }

const std::string kHeader = std::string("FWD\x06", 4);

const std::string kSeeds[] = {
    kHeader + u32(0) + u32(1) + u32(0) + text("a.as") + text("trace(1)") + u32(1) + u32(1) + u32(70000) + u32(12),
    kHeader + u32(2) + u32((4 << 16) | 1) + u32(3) + std::string(16, '\x5a'),
    kHeader + u32(5) + u32(40) + std::string("\x02", 1) + std::string("\x01", 1) + text("a") + std::string("\x02", 1)
        + text("b"),
    kHeader + u32(0) + u32(1) + u32(0) + text("a.as") + text("") + u32(0) + u32(1) + u32(0) + text("b.as") + text(""),
    std::string("FWD\x05", 4) + u32(0),
    kHeader + u32(1) + u32(1),
    kHeader + u32(4) + u32(0) + u32(9),
};

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    int index = 0;
    for (const std::string& seed : kSeeds) {
        if (!fuzzseeds::writeSeed(folder, index++, seed))
            return 1;
    }
    return 0;
}
