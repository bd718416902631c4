#pragma once

// The static natives of SoundMixer: the player's global transform (set
// only by code that may reach the stage owner), the buffer time, stopping and
// asking about the channels the caller may reach, the playback mode, the
// speakerphone and the spectrum of what the mixer last played.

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
    static razuvez::VmObject* soundTransform(razuvez::VmObject* self, razuvez::MethodEnv* env);
    static void setSoundTransform(razuvez::VmObject* self, razuvez::VmObject* sndTransform, razuvez::MethodEnv* env);
    static void stopAll(razuvez::VmObject* self, razuvez::MethodEnv* env);
    static bool areSoundsInaccessible(razuvez::VmObject* self, razuvez::MethodEnv* env);
    static int32_t bufferTime(razuvez::VmObject* self, razuvez::MethodEnv* env);
    static void setBufferTime(razuvez::VmObject* self, int32_t bufferTime, razuvez::MethodEnv* env);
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
