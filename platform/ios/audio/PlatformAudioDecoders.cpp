/*
 * Makes a new AAC decoder for the one codec number handled here and answers null for others.
 */
#include "platform/ios/audio/PlatformAudioDecoders.h"

#include "platform/ios/audio/AacSoundDecoder.h"

namespace vyr {

namespace {
constexpr int32_t kAacCodec = 0xa0;
}

std::unique_ptr<coreplayer::SoundDecoder> PlatformAudioDecoders::createSoundDecoder(int32_t codec)
{
    if (codec == kAacCodec)
        return std::make_unique<AacSoundDecoder>();
    return nullptr;
}

} // namespace vyr
