#pragma once

// The sound decoders the platform brings beside the player's built-in ones:
// AAC, which streams carry and the player does not decode itself.

#include "player/media/sound/SoundDecoderFactory.h"

namespace vyr {

class PlatformAudioDecoders final : public coreplayer::PlatformSoundDecoders {
public:
    std::unique_ptr<coreplayer::SoundDecoder> createSoundDecoder(int32_t codec) override;
};

} // namespace vyr
