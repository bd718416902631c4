#pragma once

// Capture through SDL's audio device: the driver's recording thread hands
// over its buffers of 16-bit samples, which read then takes whole
// frames of. At most a second of sound waits; a reader that falls behind
// loses the oldest.

#include <SDL.h>

#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "host/audioqueue/AudioInputSource.h"
#include "host/sdl/SdlSubsystems.h"

namespace host {

class SdlCaptureSource : public AudioInputSource {
public:
    SdlCaptureSource() = default;
    ~SdlCaptureSource() override;
    SdlCaptureSource(const SdlCaptureSource&) = delete;
    SdlCaptureSource& operator=(const SdlCaptureSource&) = delete;

    // False, with the driver's reason in error(), when no capture device
    // opens at that rate and channel count.
    bool start(int32_t sampleRate, int32_t channels) override;
    void stop() override;
    // False while stopped.
    bool read(uint8_t* destination, size_t capacity, size_t& got) override;

    const std::string& error() const { return m_error; }

private:
    static void take(void* self, Uint8* stream, int length);

    std::unique_ptr<SdlUse> m_sdl;
    SDL_AudioDeviceID m_device = 0;
    std::mutex m_lock;
    std::deque<uint8_t> m_waiting;
    size_t m_limit = 0;
    size_t m_frameBytes = 2;
    std::string m_error;
};

} // namespace host
