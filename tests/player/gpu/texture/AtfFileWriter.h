#pragma once

// An ATF file written from its parts: a short or extended header, then the
// sub-blocks in file order, each behind its length field. Needs nothing but
// the standard library, so that tests away from the codecs can write raw
// containers too.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testimages {

using Bytes = std::vector<uint8_t>;

struct AtfFile {
    // -1 writes the short header; 0 and up an extended one of that version.
    int32_t version = -1;
    uint8_t format = 0;
    bool cube = false;
    int32_t log2Width = 0;
    int32_t log2Height = 0;
    int32_t levels = 1;
    std::vector<Bytes> subBlocks;

    int32_t lengthBytes() const { return version <= 0 ? 3 : 4; }

    Bytes bytes() const
    {
        Bytes body;
        body.push_back(uint8_t(format | (cube ? 0x80 : 0)));
        body.push_back(uint8_t(log2Width));
        body.push_back(uint8_t(log2Height));
        body.push_back(uint8_t(levels));
        for (const Bytes& sub : subBlocks) {
            putLength(body, sub.size());
            body.insert(body.end(), sub.begin(), sub.end());
        }
        Bytes file = {'A', 'T', 'F'};
        if (version >= 0) {
            file.insert(file.end(), {0, 0, 0, 0xff, uint8_t(version)});
            for (int32_t i = 3; i >= 0; --i)
                file.push_back(uint8_t(body.size() >> (8 * i)));
        } else {
            putLength(file, body.size());
        }
        file.insert(file.end(), body.begin(), body.end());
        return file;
    }

    void putLength(Bytes& out, size_t length) const
    {
        for (int32_t i = lengthBytes() - 1; i >= 0; --i)
            out.push_back(uint8_t(length >> (8 * i)));
    }
};

} // namespace testimages
