/*
 * Holds a process-wide mode flag and, when it flips, retires the microphone instances first, then
 * tears down and rebuilds the output of each registered speaker.
 */
#include "player/media/live/EnhancedMicrophoneManager.h"

#include "player/media/live/SpeakerManager.h"
#include "player/media/microphone/MicrophoneInstanceManager.h"

namespace coreplayer {

EnhancedMicrophoneManager& EnhancedMicrophoneManager::process()
{
    static EnhancedMicrophoneManager manager;
    return manager;
}

void EnhancedMicrophoneManager::setEnhanced(bool enhanced)
{
    if (enhanced == m_enhanced)
        return;
    // Stored before the calls below, so whatever they rebuild can already read the new mode.
    m_enhanced = enhanced;
    MicrophoneInstanceManager::forEach([](MicrophoneInstanceManager& manager) { manager.retireAll(); });
    SpeakerManager& speakers = SpeakerManager::process();
    speakers.suspendOutputs();
    speakers.resumeOutputs();
}

} // namespace coreplayer
