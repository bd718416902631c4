#pragma once

// The older engine's Sound (class 500, native kind 9): the volume and
// stereo mix of a clip's sounds or of all sounds, the library sound it
// attaches by linkage name and starts or stops, the sound's duration, the
// URL rule of a sound-file load, the policy-file switch and the ID3 tags
// of its MP3 data. The constructor takes an optional target path; without
// one the calls act on the player's global mix. Nothing raises a script
// error; a refused access leaves the result undefined.

#include <cstdint>

namespace coreplayer {

struct NativeCallInfo;

class OlderSoundNatives {
public:
    static constexpr uint32_t kClassId = 500;
    enum Method : uint32_t {
        kPan = 0,
        kTransform = 1,
        kVolume = 2,
        kSetPan = 3,
        kSetTransform = 4,
        kSetVolume = 5,
        kStop = 6,
        kAttachSound = 7,
        kStart = 8,
        kDuration = 9,
        kSetDuration = 10,
        kPosition = 11,
        kSetPosition = 12,
        kLoadSound = 13,
        kBytesLoaded = 14,
        kBytesTotal = 15,
        kSoundsInaccessible = 16,
        kConstruct = 17,
        kCheckPolicyFile = 18,
        kSetCheckPolicyFile = 19,
        kId3 = 32,
    };
    // Samples of 44.1 kHz, the rate the mixer counts in.
    static constexpr int32_t kMixRate = 44100;

    // Puts the dispatcher into the engine's table.
    static bool install();
    static void dispatch(NativeCallInfo* call);
    // A sound's duration in milliseconds from its format word's rate code
    // and its sample count, counted at 44.1 kHz and rounded.
    static int32_t durationMs(int32_t format, int32_t sampleCount);
    // The frame a start at the offset (seconds) seeks a streaming file's
    // level to: the frame before the one the offset falls in, within the
    // level's frames; -1 for a level of no frame duration.
    static int32_t streamStartFrame(double offsetSeconds, double frameMs, int32_t frameCount);
};

} // namespace coreplayer
