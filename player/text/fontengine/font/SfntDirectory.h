#pragma once

#include <cstdint>

namespace fontengine {

// Raw big-endian access to a whole font file; a read past the end latches
// kind 6 and gives 0.
class SfntBytes {
public:
    SfntBytes(const uint8_t* data, int64_t length) : m_data(data), m_length(length) {}

    uint32_t read16(int32_t* error, int64_t offset) const;
    uint32_t read32(int32_t* error, int64_t offset) const;

private:
    const uint8_t* m_data;
    int64_t m_length;
};

// What the header of a single font or of a collection says about one face.
struct SfntHeader {
    uint32_t fontCount = 0;
    int32_t faceIndex = 0;
    uint32_t version = 0;
    uint32_t headerOffset = 0;
    uint32_t numTables = 0;
    bool collection = false;
};

struct SfntTableRecord {
    uint32_t tag = 0; // the requested tag when found, else 0
    uint32_t offset = 0;
    uint32_t length = 0;
};

SfntHeader readSfntHeader(int32_t* error, const SfntBytes& bytes, int32_t faceIndex);
SfntTableRecord findSfntTable(int32_t* error, const SfntBytes& bytes, bool collection, int32_t faceIndex,
                              uint32_t tag);

} // namespace fontengine
