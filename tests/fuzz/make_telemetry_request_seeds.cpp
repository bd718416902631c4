// Writes the seed corpus of the telemetry request fuzzer: each of the
// session's commands as its peer sends it, with an integer, a string or no
// argument, with and without an id, alone and one after another.

#include <string>

#include "SeedFolder.h"

namespace {

void string(std::string& bytes, const std::string& text)
{
    bytes += char(text.size() << 1 | 1);
    bytes += text;
}

// A read size byte, then the request.
std::string request(const std::string& method, const std::string& argument, bool integer, bool withId)
{
    std::string bytes = "\x0A\x33";
    for (const char* name : {".request", "method", "params", "id"})
        string(bytes, name);
    bytes += '\x06';
    string(bytes, method);
    bytes += "\x09\x03\x01";
    if (integer) {
        bytes += "\x04";
        bytes += char(std::stoi(argument) & 0x7F);
    } else {
        bytes += '\x06';
        string(bytes, argument);
    }
    bytes += withId ? std::string("\x04\x07", 2) : std::string("\x01", 1);
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    const std::string requests[] = {
        request(".metric.disable", ".rend.update", false, true),
        request(".metric.enable", "*", false, false),
        request(".metric.isEnabled", ".tlm.doplay", false, true),
        request(".bufferLength.set", "100", true, true),
        request(".bufferLength.get", "0", true, true),
        request(".spanThreshold.set", "0", true, true),
        request(".unknown", "x", false, true),
    };
    int index = 0;
    std::string all;
    for (const std::string& one : requests) {
        all += one;
        if (!fuzzseeds::writeSeed(folder, index++, std::string(1, '\x0F') + one))
            return 1;
    }
    return fuzzseeds::writeSeed(folder, index++, std::string(1, '\x3F') + all) &&
                   fuzzseeds::writeSeed(folder, index++, std::string("\x00\x04\x05", 3) + requests[0])
               ? 0
               : 1;
}
