// Writes the seed corpus of the debugger message fuzzer: a choice byte,
// then frames as a debugger sends them: requests with and without their
// optional fields, several in one read, one split across reads, a wrong
// answer to the challenge, session requests after a right one, and a
// frame that announces more than it brings. Eight bytes 0xa5 stand for the
// id of the stopped function's argument, which the fuzzer puts in their
// place: requests about a held object during the stop.

#include <cstdint>
#include <string>

#include "SeedFolder.h"

namespace {

std::string u32(uint32_t value)
{
    return std::string{char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

const std::string kItem(8, '\xa5');

// A text field: the text and its zero byte.
std::string z(const char* text) { return std::string(text) + '\0'; }

std::string frame(uint32_t type, const std::string& payload) { return u32(uint32_t(payload.size())) + u32(type) + payload; }

const std::string kSeeds[] = {
    std::string("\xbf") + frame(25, std::string(8, '\0') + std::string("name\0", 5)) + frame(23, ""),
    std::string("\x00", 1) + frame(34, std::string(8, '\1') + std::string("x\0", 2) + u32(0)),
    std::string("\x02") + frame(17, u32(2) + u32(10 * 65536 + 5) + u32(11 * 65536 + 5)),
    std::string("\x45") + frame(18, u32(1) + u32(5) + u32(10)),
    std::string("\x87") + frame(28, std::string("wide_line_debugger\0on\0", 22)) + frame(15, ""),
    std::string("\x3f") + frame(28, std::string("auth\0wrong\0", 11)) + frame(53, ""),
    std::string("\xbf") + frame(24, u32(1)) + frame(27, std::string("BREAK_ON_FAULT\0", 15)) + frame(13, std::string(1, '\0')),
    std::string("\x3f") + frame(54, u32(2)) + frame(53, ""),
    std::string("\x3f") + u32(100) + u32(5) + "short",
    std::string("\x3f") + frame(25, kItem + z("") + u32(2)) + frame(34, kItem + z("count") + u32(1)) + frame(26, u32(0))
        + frame(26, u32(7)),
    std::string("\x3f") + frame(11, kItem + z("count") + z("number") + z("5"))
        + frame(11, std::string(8, '\0') + z("item") + z("string") + z("undefined"))
        + frame(29, kItem.substr(0, 2) + z("count") + std::string("\2\0\1\0", 4)),
    std::string("\x3f") + frame(48, u32(0) + u32(0) + z("object") + z("0xa5a5a5a5a5a5a5a5") + z("toString") + u32(0))
        + frame(52, u32(9) + std::string("\1", 1) + z("object") + z("0xa5a5a5a5a5a5a5a5") + z("string") + z("Object"))
        + frame(17, u32(1) + u32(4 * 65536 + 1)) + frame(20, ""),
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
