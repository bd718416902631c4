// Writes the seed corpus of the pad file fuzzer: a pad that comes, presses
// and goes, comments and blank lines, and lines just short of an action.

#include <string>

#include "SeedFolder.h"

namespace {

const std::string kSeeds[] = {
    "# one press\n100 attach Test/Pad\n300 down dpup\n400 down a\n500 up dpup\n600 up a\n700 detach\n",
    "\n  \n0 attach A\n0 detach\n0 attach B\n5 down leftshoulder\n",
    "0 down a\n",
    "0 attach A\n5 attach B\n",
    "20 attach A\n10 down a\n",
    "18446744073709551615 attach Far\n",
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
