#pragma once

// The video streams the build encoded for these tests: their FLV video tags
// and the pixels they must decode to.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/StreamBytes.h"

namespace coreplayer::testing {

struct FlvVideoTag {
    int32_t timestamp;
    // From the VIDEODATA byte on.
    std::vector<uint8_t> body;
};

inline std::vector<uint8_t> readFixture(const std::string& name) {
    std::ifstream in(std::string(VYR_VIDEO_FIXTURES) + "/" + name, std::ios::binary);
    return vyr::test::streamBytes(in);
}

inline uint32_t bigEndian(const uint8_t* p, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | p[i];
    return value;
}

inline std::vector<FlvVideoTag> flvVideoTags(const std::string& name) {
    const std::vector<uint8_t> file = readFixture(name);
    std::vector<FlvVideoTag> tags;
    for (size_t at = 13; at + 11 <= file.size();) {
        const uint32_t size = bigEndian(&file[at + 1], 3);
        const int32_t timestamp = int32_t(bigEndian(&file[at + 4], 3) | uint32_t(file[at + 7]) << 24);
        if (at + 11 + size > file.size())
            break;
        if (file[at] == 9)
            tags.push_back({timestamp, {file.begin() + long(at + 11), file.begin() + long(at + 11 + size)}});
        at += 11 + size + 4;
    }
    return tags;
}

} // namespace coreplayer::testing
