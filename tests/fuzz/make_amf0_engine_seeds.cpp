// Writes the seed corpus of the older engine's AMF0 fuzzer: the golden
// values (numbers, booleans, strings, null, undefined, objects with a
// reference to themselves, both array forms, a date, an XML document) as
// single values, and a tagged shared-object record.

#include <string>

#include "SeedFolder.h"

namespace {

std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += char(v);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    // The first byte chooses the version and the form (see the fuzzer).
    const std::string seeds[] = {
        bytes({0x30, 0x00, 0x40, 0x14, 0, 0, 0, 0, 0, 0}),
        bytes({0x30, 0x01, 0x01}),
        bytes({0x30, 0x06}),
        bytes({0x30, 0x05}),
        bytes({0x30, 0x02, 0x00, 0x02, 'a', 'b'}),
        bytes({0x30, 0x03, 0x00, 0x02, 'm', 'e', 0x07, 0x00, 0x00, 0x00, 0x00, 0x09}),
        bytes({0x31, 0x0a, 0, 0, 0, 2, 0x01, 0x01, 0x05}),
        bytes({0x30, 0x08, 0, 0, 0, 1, 0x00, 0x01, '0', 0x06, 0x00, 0x00, 0x09}),
        bytes({0x30, 0x0b, 0x42, 0x6d, 0x1a, 0x94, 0xa2, 0, 0, 0, 0xff, 0x88}),
        bytes({0x30, 0x0f, 0, 0, 0, 6, '<', 'a', ' ', '/', '>', ' '}),
        bytes({0x30, 0x10, 0x00, 0x01, 'C', 0x00, 0x01, 'k', 0x05, 0x00, 0x00, 0x09}),
        bytes({0x32, 0x00, 0x8a, 0, 0, 0, 1, 0x00, 0x01, 'k', 0x01, 0x01, 0x01}),
    };
    int index = 0;
    for (const std::string& seed : seeds)
        if (!fuzzseeds::writeSeed(folder, index++, seed))
            return 1;
    return 0;
}
