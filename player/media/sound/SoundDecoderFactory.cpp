/*
 * Turns a codec into a new decoder owned by the caller, asking the platform first and falling back
 * to the built-in switch when there is no platform or it returns null.
 */
#include "player/media/sound/SoundDecoderFactory.h"

#include "player/media/sound/AdpcmSoundDecoder.h"
#include "player/media/sound/G711SoundDecoder.h"
#include "player/media/sound/Mp3SoundDecoder.h"
#include "player/media/sound/NellymoserSoundDecoder.h"
#include "player/media/sound/RawPcmSoundDecoder.h"
#include "player/media/sound/ScriptSampleRing.h"
#include "player/media/sound/SpeexSoundDecoder.h"

namespace coreplayer {

namespace {

std::unique_ptr<SoundDecoder> createBuiltInSoundDecoder(int32_t codec)
{
    switch (codec) {
    case kSoundCodecRawNative:
    case kSoundCodecRawLittleEndian:
        return std::make_unique<RawPcmSoundDecoder>();
    case kSoundCodecAdpcm:
        return std::make_unique<AdpcmSoundDecoder>();
    case kSoundCodecMp3:
        return std::make_unique<Mp3SoundDecoder>();
    case kSoundCodecNellymoser16k:
    case kSoundCodecNellymoser8k:
    case kSoundCodecNellymoser:
        return std::make_unique<NellymoserSoundDecoder>();
    case kSoundCodecSpeex:
        return std::make_unique<SpeexSoundDecoder>();
    case kSoundCodecALaw:
    case kSoundCodecMuLaw:
        // A-law and mu-law share a class, so the codec is passed on to tell them apart.
        return std::make_unique<G711SoundDecoder>(codec);
    case kSoundCodecScriptSamples:
        return std::make_unique<ScriptSampleRing>();
    default:
        return nullptr;
    }
}

} // namespace

std::unique_ptr<SoundDecoder> createSoundDecoder(PlatformSoundDecoders* platform, int32_t codec)
{
    // Drops the rate, size and channel bits, so a whole format word works too: 0x2f becomes 0x20,
    // MP3.
    codec = soundCodec(codec);
    if (platform) {
        if (std::unique_ptr<SoundDecoder> decoder = platform->createSoundDecoder(codec))
            return decoder;
    }
    return createBuiltInSoundDecoder(codec);
}

bool isKnownSoundFormat(int32_t format)
{
    const int32_t codec = soundCodec(format);
    // Known is not the same as playable here: 0xa0 passes although the built-in switch has no
    // decoder for it, while 0x100 has one and does not pass.
    return codec <= kSoundCodecALaw || codec == kSoundCodecMuLaw || codec == 0xa0 || codec == kSoundCodecSpeex;
}

} // namespace coreplayer
