#pragma once

// Which decoder plays a sound: the platform's own when it has one for the
// codec, else the player's built-in one.

#include <cstdint>
#include <memory>

#include "player/media/sound/SoundDecoder.h"

namespace coreplayer {

// A platform that decodes some codecs itself (hardware decoders); the phone's
// player offers none.
class PlatformSoundDecoders {
public:
    virtual ~PlatformSoundDecoders() = default;
    virtual std::unique_ptr<SoundDecoder> createSoundDecoder(int32_t codec) = 0;
};

// codec is the format word's codec (format & 0xfff0); null for a codec no
// decoder plays.
std::unique_ptr<SoundDecoder> createSoundDecoder(PlatformSoundDecoders* platform, int32_t codec);
bool isKnownSoundFormat(int32_t format);

} // namespace coreplayer
