// Writes the seed corpus of the XML socket framing fuzzer: the first byte
// chooses the read size (low four bits) and the code-page setting (top
// bit), the second the message limit less one.

#include <string>

#include "SeedFolder.h"

namespace {

const std::string kNul(1, '\0');

const std::string kSeeds[] = {
    "\x03\x40" "<a/>" + kNul + "<b x=\"1\"/>" + kNul + "<c>",
    "\x85\x20" "caf\xC3\xA9" + kNul + "na\xEFve" + kNul,
    "\x01\x30\xFF\xFE" "h\x01i\x20" + kNul + "\xFE\xFF\x01h\x20i" + kNul,
    "\x07\x04" "123456789" + kNul,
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
