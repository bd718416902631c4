// Writes the seed corpus of the AMF3 reader's fuzzer: one value of every
// marker the reader knows, references and traits among them.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Each row is one complete input, and its position becomes the number in its file name, so
// inserting a row in the middle renames the seeds after it.
const std::vector<std::vector<uint8_t>> kSeeds = {
    {0x00}, {0x01}, {0x02}, {0x03},
    {0x04, 0xBF, 0xFF, 0xFF, 0xFF},
    {0x05, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0},
    {0x06, 0x07, 'a', 'b', 'c'},
    {0x09, 0x05, 0x03, 'k', 0x06, 0x00, 0x01, 0x04, 0x01, 0x09, 0x00},
    {0x0A, 0x13, 0x01, 0x03, 'x', 0x04, 0x05, 0x03, 'y', 0x02, 0x01},
    {0x09, 0x05, 0x01, 0x0A, 0x13, 0x01, 0x03, 'x', 0x04, 0x05, 0x01, 0x0A, 0x01, 0x04, 0x06},
    {0x0A, 0x07, 0x03, 'P', 0x04, 0x01},
    {0x0B, 0x0B, '<', 'a', '/', '>', ' '},
    {0x0C, 0x07, 1, 2, 3},
    {0x11, 0x05, 0x01, 0x0A, 0x0B, 0x01, 0x01, 0x04, 0x01, 0x06, 0x03, 'k', 0x02},
};

} // namespace

int main(int argc, char** argv)
{
    // The folder has to exist already, because fopen creates the file but no directories. A wrong
    // argument count exits with 2, a failed write with 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    for (size_t i = 0; i < kSeeds.size(); ++i) {
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(i);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        // The result of fclose counts too, since buffered bytes may reach the disk only then and a
        // full disk can first show up there.
        if (!file || std::fwrite(kSeeds[i].data(), 1, kSeeds[i].size(), file) != kSeeds[i].size()
            || std::fclose(file) != 0) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
