// Writes the seed corpus of the function definition fuzzer: a version byte,
// then actions holding definitions of both forms (parameters in registers
// and as names, every preload and suppression flag, a body past the block's
// end) between other actions.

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
    const std::string seeds[] = {
        // SWF 7: function f(a, b) with the plain form, body Play, End.
        bytes({2, 0x9b, 10, 0, 'f', 0, 2, 0, 'a', 0, 'b', 0, 2, 0, 0x06, 0x00, 0x00}),
        // SWF 8: the extended form, 4 registers, this, arguments and _root
        // preloaded, a in register 1 and b by name.
        bytes({3, 0x8e, 15, 0, 'g', 0, 2, 0, 4, 0x45, 0x00, 1, 'a', 0, 0, 'b', 0, 2, 0, 0x06, 0x00, 0x00}),
        // SWF 6: every other flag, a parameter's register past the count.
        bytes({1, 0x8e, 11, 0, 0, 1, 0, 2, 0xba, 0x01, 9, 'c', 0, 1, 0, 0x07, 0x00}),
        // SWF 5: two definitions behind a Play, the second's body cut short.
        bytes({0, 0x06, 0x9b, 5, 0, 0, 0, 0, 1, 0, 0x06, 0x9b, 5, 0, 0, 0, 0, 9, 0}),
    };
    int index = 0;
    for (const std::string& seed : seeds)
        if (!fuzzseeds::writeSeed(folder, index++, seed))
            return 1;
    return 0;
}
