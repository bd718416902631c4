// Writes the camera frame fuzzer's seeds: the copies of the edge cases
// (a larger frame's centre, a smaller frame landing inside, odd sizes) for
// each device position and stage orientation.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void writeSeed(const std::string& folder, const char* name, int32_t frameWidth, int32_t frameHeight, int32_t width,
               int32_t height, uint8_t padding, uint8_t turn)
{
    auto side = [](std::vector<uint8_t>& out, int32_t value) {
        out.push_back(uint8_t((value - 1) & 0xFF));
        out.push_back(uint8_t((value - 1) >> 8 & 1));
    };
    std::vector<uint8_t> bytes;
    side(bytes, frameWidth);
    side(bytes, frameHeight);
    side(bytes, width);
    side(bytes, height);
    bytes.push_back(padding);
    bytes.push_back(turn);
    for (int i = 0; i < 64; ++i)
        bytes.push_back(uint8_t(i * 37));
    const std::string path = folder + "/" + name + "-" + std::to_string(turn);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0)
        std::perror(path.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    for (uint8_t turn : {0, 1, 2, 5, 6, 9, 10, 14, 16}) {
        writeSeed(folder, "centre", 256, 144, 128, 96, 0, turn);
        writeSeed(folder, "inside", 96, 72, 128, 96, 0, turn);
        writeSeed(folder, "odd", 33, 17, 20, 31, 12, turn);
    }
    return 0;
}
