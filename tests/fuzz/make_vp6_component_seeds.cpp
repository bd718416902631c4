// Writes the VP6 component fuzzer's seeds: key and inter frames of both
// codecs, each behind its length in two bytes, for the fuzzer's kit that
// reads a key frame's size from its second and third bytes.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2)
        return 1;
    const std::string folder = argv[1];
    using Run = std::vector<std::vector<uint8_t>>;
    const Run runs[] = {
        {{0x14, 0x00, 0x00, 0x03, 0x04}, {0x24, 0x00, 0x80, 0x01}},
        {{0x14, 0x21, 0x00, 0x02, 0x02, 0x00}, {0x14, 0x00, 0x00, 0x05, 0x01}},
        {{0x15, 0x00, 0x00, 0x00, 0x03, 0x00, 0x02, 0x02, 0x00, 0x02, 0x02}, {0x25, 0x00, 0x00, 0x00, 0x01, 0x80, 0x80}},
    };
    int index = 0;
    for (const Run& run : runs) {
        std::ofstream out(folder + "/seed" + std::to_string(index++), std::ios::binary);
        for (const auto& payload : run) {
            out.put(char(payload.size() >> 8)).put(char(payload.size() & 0xFF));
            out.write(reinterpret_cast<const char*>(payload.data()), std::streamsize(payload.size()));
        }
    }
    return 0;
}
