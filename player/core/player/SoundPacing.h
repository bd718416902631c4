#pragma once

// How far a streaming sound leads the frames of its timeline. The sound is
// heard at the pace of the audio device, so its position decides how many
// frames are due; ticks that keep arriving late against the frame schedule
// add frames, so that a slow frame loop catches up with what is heard.

#include <cstdint>

namespace coreplayer {

class SoundPacing {
public:
    static constexpr int32_t kLatenessSamples = 5;

    struct Tick {
        // The frame the heard sound has reached, and the timeline's.
        int32_t soundFrame;
        int32_t timelineFrame;
        // Content before SWF 6 follows the sound alone.
        bool catchesUp;
        int32_t tickTime;
        double nextFrameTime;
        double frameIntervalMs;
        // The stream's frames per block at its own rate, and the shift that
        // takes them to 44100 Hz.
        int32_t samplesPerBlock;
        int32_t rateShift;
    };

    // Records the tick's lateness and answers the frames due; below 1 none.
    int32_t framesDue(const Tick& tick);

private:
    int32_t catchUpFrames(const Tick& tick);
    void recordLateness(const Tick& tick);

    int32_t m_lateness[kLatenessSamples] = {};
    int32_t m_index = 0;
};

} // namespace coreplayer
