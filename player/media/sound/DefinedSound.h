#pragma once

// The fixed fields of a sound a movie defines (its DefineSound body after
// the id): the format byte, the sample count and, for MP3, the seek samples
// before the encoded bytes.

#include <cstdint>

#include "player/media/sound/SoundData.h"

namespace coreplayer {

struct DefinedSound {
    // The record's format, sample count and seek samples, and where the
    // encoded bytes start; false when the body is too short for them.
    static bool readHeader(const uint8_t* body, int32_t length, SoundData& out, int32_t& payloadOffset);
    // A complete record over the body's encoded bytes, which must outlive it.
    static bool describe(const uint8_t* body, int32_t length, SoundData& out);
};

} // namespace coreplayer
