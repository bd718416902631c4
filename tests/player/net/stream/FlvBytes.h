#pragma once

// FLV files for the demuxer's tests, written tag by tag: the file header,
// then each tag's header, body and previous-tag size.

#include <cstdint>
#include <vector>

namespace vyr::test {

class FlvBytes {
public:
    FlvBytes() {
        const uint8_t header[] = {'F', 'L', 'V', 1, 5, 0, 0, 0, 9, 0, 0, 0, 0};
        bytes.assign(header, header + sizeof(header));
    }

    // Where the next tag starts.
    int64_t end() const { return int64_t(bytes.size()); }

    FlvBytes& tag(uint8_t type, int32_t time, std::vector<uint8_t> body) {
        const uint32_t size = uint32_t(body.size());
        const uint32_t stamp = uint32_t(time);
        const uint8_t header[] = {type,
                                  uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size),
                                  uint8_t(stamp >> 16), uint8_t(stamp >> 8), uint8_t(stamp), uint8_t(stamp >> 24),
                                  0, 0, 0};
        bytes.insert(bytes.end(), header, header + sizeof(header));
        bytes.insert(bytes.end(), body.begin(), body.end());
        const uint32_t previous = size + 11;
        const uint8_t tail[] = {uint8_t(previous >> 24), uint8_t(previous >> 16), uint8_t(previous >> 8),
                                uint8_t(previous)};
        bytes.insert(bytes.end(), tail, tail + sizeof(tail));
        return *this;
    }
    // Sorenson video: 0x12 key frame, 0x22 inter frame.
    FlvBytes& video(int32_t time, bool key, uint8_t fill = 0) {
        return tag(9, time, {uint8_t(key ? 0x12 : 0x22), fill, fill, fill});
    }
    FlvBytes& audio(int32_t time, uint8_t fill = 0) { return tag(8, time, {0x2f, fill, fill}); }
    // AVC: packet type 0 configuration, 1 pictures, 2 end of sequence.
    FlvBytes& avc(int32_t time, bool key, uint8_t packet, uint8_t fill = 0) {
        return tag(9, time, {uint8_t(key ? 0x17 : 0x27), packet, 0, 0, 0, fill});
    }
    FlvBytes& aacHeader(int32_t time, uint8_t fill = 0) { return tag(8, time, {0xaf, 0, fill}); }

    std::vector<uint8_t> bytes;
};

} // namespace vyr::test
