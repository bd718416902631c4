/*
 * Declares static entry points that take the channel as self and the calling method's environment,
 * which only the transform calls use, to reach the toplevel for conversion and null checks; the
 * others work from self alone.
 */
#pragma once

// The natives of SoundChannel: its transform, peaks, position and stop.

namespace razuvez {
class MethodEnv;
class VmObject;
} // namespace razuvez

namespace coreplayer::api {

class SoundChannelObject;

class SoundChannelClass {
public:
    static double position(SoundChannelObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* soundTransform(SoundChannelObject* self, razuvez::MethodEnv* env);
    static void setSoundTransform(SoundChannelObject* self, razuvez::VmObject* transform, razuvez::MethodEnv* env);
    static void stop(SoundChannelObject* self, razuvez::MethodEnv* env);
    static double leftPeak(SoundChannelObject* self, razuvez::MethodEnv* env);
    static double rightPeak(SoundChannelObject* self, razuvez::MethodEnv* env);
};

} // namespace coreplayer::api
