#pragma once

// Every live stream speaker of the process: the microphone's echo
// suppression asks whether any of them plays, and a change of the
// platform's audio mode reopens all their outputs.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace coreplayer {

class SpeakerOutput;
class SpeakerOutputOwner;
class StreamSpeaker;

class SpeakerManager {
public:
    using OutputFactory = std::function<std::unique_ptr<SpeakerOutput>(SpeakerOutputOwner& owner)>;

    static SpeakerManager& process();

    // The platform's output for a movie's own live audio, installed with
    // the platform globals; without one such speakers play nowhere and
    // read as ended.
    void installOutputFactory(OutputFactory factory);
    OutputFactory outputFactory();

    void add(StreamSpeaker* speaker);
    void remove(StreamSpeaker* speaker);
    // True when every speaker's stream has ended.
    bool allIdle();
    void suspendOutputs();
    void resumeOutputs();

private:
    std::mutex m_lock;
    std::vector<StreamSpeaker*> m_speakers;
    OutputFactory m_outputFactory;
};

} // namespace coreplayer
