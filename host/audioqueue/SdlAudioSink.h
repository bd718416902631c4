#pragma once

#include "host/audioqueue/AudioSink.h"
#include "host/sdl/SdlSubsystems.h"

#include <SDL2/SDL.h>

#include <memory>
#include <string>

namespace host {

// Plays the queue on SDL's default audio device: the device's callback
// pulls the queue's buffers. The device is opened at the queue's own
// format, which SDL converts as it needs.
class SdlAudioSink : public AudioSink {
public:
    ~SdlAudioSink() override;

    AudioQueueStatus start(AudioQueue& queue) override;
    void stop() override;

    // SDL's reason for the last failed start.
    const std::string& error() const { return m_error; }

private:
    static void pullInto(void* queue, Uint8* stream, int length);

    std::string m_error;
    std::unique_ptr<SdlUse> m_sdl;
    SDL_AudioDeviceID m_device = 0;
};

} // namespace host
