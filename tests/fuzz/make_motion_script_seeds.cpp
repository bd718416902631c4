// Writes the seed corpus of the motion file fuzzer: files of both sample
// kinds, comments and blank lines, and lines just short of a sample.

#include <string>

#include "SeedFolder.h"

namespace {

const std::string kSeeds[] = {
    "# a device lying flat, then a jerk\n0 accel 0 0 -1\n500 accel 0.9 0.8 -0.2\n525 accel 0 0 -1\n",
    "0 attitude 0.1 -0.2 0.3 0.98 0.05 -0.1 0.15\n16 attitude 0 0 0 1 0 0 0\n",
    "\n  \n10 accel 1e-3 -.5 2.25e0\n10 attitude 0 0 0 0 0 0 0\n",
    "5 accel 0 0\n",
    "20 accel 0 0 0\n10 accel 0 0 0\n",
    "18446744073709551615 accel 1 1 1\n",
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
