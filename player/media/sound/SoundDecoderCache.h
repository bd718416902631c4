#pragma once

// The sound decoders of one stream: one per family of codecs, made on first
// use and kept while the stream plays, since a stream's messages may switch
// between codecs of a family.

#include <cstdint>
#include <memory>

#include "player/media/sound/SoundDecoder.h"

namespace coreplayer {

class PlatformSoundDecoders;

class SoundDecoderCache {
public:
    explicit SoundDecoderCache(PlatformSoundDecoders* platform) : m_platform(platform) {}

    // The family's decoder for the codec (the format word's high bits),
    // made when absent and create is set; null for a codec of no family or
    // without a decoder. A decoder made for another codec of the family is
    // replaced, as a decoder may read its codec once.
    SoundDecoder* decoderFor(int32_t codec, bool create);

private:
    static constexpr int32_t kFamilies = 7;
    struct Slot {
        int32_t codec = -1;
        std::unique_ptr<SoundDecoder> decoder;
    };

    PlatformSoundDecoders* m_platform;
    Slot m_slots[kFamilies];
};

} // namespace coreplayer
