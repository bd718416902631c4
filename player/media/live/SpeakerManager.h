#pragma once

// Every live stream speaker of the process: the microphone's echo
// suppression asks whether any of them plays, and a change of the
// platform's audio mode reopens all their outputs.

#include <mutex>
#include <vector>

namespace coreplayer {

class StreamSpeaker;

class SpeakerManager {
public:
    static SpeakerManager& process();

    void add(StreamSpeaker* speaker);
    void remove(StreamSpeaker* speaker);
    // True when every speaker's stream has ended.
    bool allIdle();
    void suspendOutputs();
    void resumeOutputs();

private:
    std::mutex m_lock;
    std::vector<StreamSpeaker*> m_speakers;
};

} // namespace coreplayer
