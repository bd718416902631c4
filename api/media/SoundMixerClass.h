#pragma once

// The static natives of SoundMixer: the buffer time, the playback mode,
// the speakerphone and the spectrum of what the mixer last played.

#include <cstdint>

namespace razuvez {
class ByteArrayObject;
class MethodEnv;
class String;
class VmObject;
} // namespace razuvez

namespace coreplayer::api {

class SoundMixerClass {
public:
    static int32_t bufferTime(razuvez::VmObject* self, razuvez::MethodEnv* env);
    static razuvez::String* audioPlaybackMode(razuvez::VmObject* self, razuvez::MethodEnv* env);
    static void setAudioPlaybackMode(razuvez::VmObject* self, razuvez::String* mode, razuvez::MethodEnv* env);
    static bool useSpeakerphoneForVoice(razuvez::VmObject* self, razuvez::MethodEnv* env);
    static void setUseSpeakerphoneForVoice(razuvez::VmObject* self, bool value, razuvez::MethodEnv* env);
    static void computeSpectrum(razuvez::VmObject* self, razuvez::ByteArrayObject* outputArray, bool fftMode,
                                int32_t stretchFactor, razuvez::MethodEnv* env);

    // "ambient" is taken from this content version on.
    static constexpr int32_t kFirstAmbientVersion = 23;
};

} // namespace coreplayer::api
