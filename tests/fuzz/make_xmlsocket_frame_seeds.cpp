// Writes the seed corpus of the XML socket framing fuzzer: a choice byte,
// then messages as peers send them: several in one read, one across reads,
// UTF-16 after each byte-order mark, and one that never ends.

#include <string>

#include "SeedFolder.h"

namespace {

const std::string kSeeds[] = {
    std::string("\x03<a/>\0<b x='1'/>\0tail", 20),
    std::string("\x21hello\0world\0", 13),
    std::string("\x05\xfe\xff\x65\xe5\0\xff\xfe\xe5\x65\0", 11),
    std::string("\x40\xe9t\xe9\0", 5),
    std::string("\x10") + std::string(40, 'x'),
    std::string("\x0f", 1),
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
