// Writes the seed corpus of the local connection segment fuzzer: a slot
// length, a message naming its target, and a name table.

#include <algorithm>
#include <cstdint>
#include <string>

#include "SeedFolder.h"

namespace {

std::string seed(uint32_t length, const std::string& message, const std::string& table)
{
    std::string bytes(reinterpret_cast<const char*>(&length), 4);
    // Message and table halves of one size.
    std::string padded = message;
    padded.resize(std::max(message.size(), table.size()), '\0');
    std::string names = table;
    names.resize(padded.size(), '\0');
    return bytes + padded + names;
}

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    const std::string chat("\x02\x00\x04" "chat" "\x02\x00\x01x", 11);
    const std::string table("chat\0::3\0::1\0_x\0::3\0::2\0\0", 26);
    const std::string seeds[] = {
        seed(11, chat, table),
        seed(40961, chat, table),
        seed(9, std::string("\x0C\x00\x00\x00\x04" "chat", 9), std::string("old\0\0", 5)),
    };
    int index = 0;
    for (const std::string& one : seeds) {
        if (!fuzzseeds::writeSeed(folder, index++, one))
            return 1;
    }
    return 0;
}
