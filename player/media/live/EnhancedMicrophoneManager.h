#pragma once

// Whether the process's microphones run through the voice-processing
// input (the enhanced microphone) or the regular one. A change of mode
// retires every instance of every player, and reopens each stream
// speaker's output on the platform output that suits the new mode.

namespace coreplayer {

class EnhancedMicrophoneManager {
public:
    static EnhancedMicrophoneManager& process();

    bool enhanced() const { return m_enhanced; }
    // Nothing when the mode stays.
    void setEnhanced(bool enhanced);

private:
    bool m_enhanced = false;
};

} // namespace coreplayer
