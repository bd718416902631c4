#pragma once

// The natives of Sound: loading (an embedded sound, compressed or PCM bytes
// from a byte array), playing, the length, the tags and extracting samples.

#include <cstdint>

#include "vm/core/Atom.h"

namespace razuvez {
class ByteArrayObject;
class MethodEnv;
class String;
class VmObject;
} // namespace razuvez

namespace coreplayer::api {

class SoundObject;

class SoundClass {
public:
    // Before the script half's load: the creating code's sandbox.
    static void recordCreator(SoundObject* self, razuvez::MethodEnv* env);

    static void load(SoundObject* self, razuvez::Atom stream, bool checkPolicyFile, double bufferTime,
                     razuvez::MethodEnv* env);
    static razuvez::VmObject* play(SoundObject* self, double startTime, int32_t loops, razuvez::VmObject* sndTransform,
                                   razuvez::MethodEnv* env);
    static void close(SoundObject* self, razuvez::MethodEnv* env);
    static double length(SoundObject* self, razuvez::MethodEnv* env);
    static bool isBuffering(SoundObject* self, razuvez::MethodEnv* env);
    static razuvez::String* url(SoundObject* self, razuvez::MethodEnv* env);
    static bool isURLInaccessible(SoundObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* id3(SoundObject* self, razuvez::MethodEnv* env);
    static double extract(SoundObject* self, razuvez::ByteArrayObject* target, double length, double startPosition,
                          razuvez::MethodEnv* env);
    static void loadCompressedDataFromByteArray(SoundObject* self, razuvez::ByteArrayObject* bytes,
                                                uint32_t bytesLength, razuvez::MethodEnv* env);
    static void loadPCMFromByteArray(SoundObject* self, razuvez::ByteArrayObject* bytes, uint32_t samples,
                                     razuvez::String* format, bool stereo, double sampleRate, razuvez::MethodEnv* env);

    // The frame of a start time in milliseconds: NaN and negative times are
    // 0, times past the int32 range stop at its end.
    static int32_t inPointOf(double startTime);
    // Whether content above SWF 20 has loaded PCM in this process, which
    // lowers the longest sound it may load.
    static bool pcmLimitLowered();
};

} // namespace coreplayer::api
