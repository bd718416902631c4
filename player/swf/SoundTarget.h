#pragma once

// The older engine's sound object that a sound load reports to: the ID3
// data of the file, whole once an event sound has arrived, and for a stream
// its first chunk and then the last 128 bytes held each time more came.

#include <cstdint>

namespace coreplayer {

class SoundTarget {
public:
    enum Id3Report : int32_t { kStreamStart = 2, kWholeFile = 3, kStreamTail = 4 };

    virtual ~SoundTarget() = default;
    virtual void reportId3(Id3Report mode, const uint8_t* data, int32_t length) = 0;
};

} // namespace coreplayer
