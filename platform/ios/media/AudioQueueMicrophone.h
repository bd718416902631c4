#pragma once

// The regular microphone input: packets of the device's format from an
// input audio queue's source. While open it counts as a recording input of
// the audio session. A read that finds no packet due waits 20 ms, as the
// platform's does.

#include <memory>

#include "host/audioqueue/AudioInputSource.h"
#include "player/media/microphone/PlatformMicrophone.h"

namespace coreplayer {

class AudioQueueMicrophone : public PlatformMicrophone {
public:
    static constexpr int32_t kIdleWaitMs = 20;
    // Waits between reads that found nothing; the default sleeps, a test's
    // moves its virtual clock on.
    using IdleWait = void (*)(int32_t milliseconds);

    explicit AudioQueueMicrophone(std::unique_ptr<host::AudioInputSource> source, IdleWait wait = nullptr);
    ~AudioQueueMicrophone() override;

    bool open(const MicrophoneInputFormat& format) override;
    void close() override;
    bool read(uint8_t* buffer, bool& gotPacket) override;

private:
    std::unique_ptr<host::AudioInputSource> m_source;
    IdleWait m_wait;
    size_t m_packetBytes = 0;
    bool m_open = false;
};

} // namespace coreplayer
