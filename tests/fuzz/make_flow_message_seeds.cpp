// Writes the seed corpus of the flow message fuzzer: commands and media on
// the connection's and a stream's flows, keepalive and Flow Sync controls
// (whole and cut short), and messages too short to carry a header.

#include <cstdint>
#include <string>
#include <vector>

#include "SeedFolder.h"

namespace {

std::string record(uint8_t selector, const std::string& message)
{
    return std::string(1, char(selector)) + char(message.size() >> 8) + char(message.size() & 0xFF) + message;
}

const std::string kTime("\0\0\x01\x00", 4);

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    const std::string command = "\x14" + kTime + std::string("\x02\x00\x07_result\x00\x3f\xf0\0\0\0\0\0\0", 19);
    const std::string audio = "\x08" + kTime + "\x62\x01\x02\x03";
    const std::string video = "\x09" + kTime + "\x17\x01\x00\x00\x00";
    const std::string keepalive = std::string("\x04\0\0\0\0\0\x29\0\0\x03\xE8\0\x06\x1A\x80", 15);
    const std::string flowSync = std::string("\x04\0\0\0\0\0\x22\0\0\0\x01\0\0\0\x03", 15);
    const std::vector<std::string> seeds = {
        record(0, command) + record(1, audio) + record(1, video),
        record(0, keepalive) + record(1, keepalive) + record(3, keepalive),
        record(1, flowSync) + record(0, flowSync.substr(0, 9)) + record(2, audio),
        record(4, command) + record(0, "\x14\0\0") + record(0, std::string(5, '\0')),
        record(3, std::string("\x04\0\0\0\0\0\x06\0\0\0\x01", 11)) + record(1, keepalive.substr(0, 14)),
    };
    for (size_t i = 0; i < seeds.size(); ++i)
        if (!fuzzseeds::writeSeed(folder, int(i), seeds[i]))
            return 1;
    return 0;
}
