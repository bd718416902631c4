#pragma once

// A platform audio input as the microphone device drives it: opened for one
// packet of the device's format, read a packet at a time on the capture
// thread, closed when capture stops.

#include <cstdint>
#include <functional>

namespace coreplayer {

// What the input is opened for.
struct MicrophoneInputFormat {
    int32_t sampleRateHz = 8000;
    int32_t channels = 1;
    int32_t bytesPerSample = 2;
    int32_t samplesPerPacket = 256;
    int32_t bytesPerPacket() const { return samplesPerPacket * channels * bytesPerSample; }
};

class PlatformMicrophone {
public:
    // The sample magnitude the regular input calls full scale.
    static constexpr int32_t kAudioQueueFullScale = 16384;

    virtual ~PlatformMicrophone() = default;

    // False when the input cannot deliver that format.
    virtual bool open(const MicrophoneInputFormat& format) = 0;
    virtual void close() = 0;
    // One packet of the opened size into buffer, when one is ready (gotPacket);
    // may wait a little for one. False when the input has failed or was
    // asked to stop.
    virtual bool read(uint8_t* buffer, bool& gotPacket) = 0;
    virtual int32_t fullScaleLevel() const { return kAudioQueueFullScale; }
    virtual bool isVoiceProcessing() const { return false; }
    // How an input that may wait long inside a read learns that the
    // capture thread was asked to stop; the others never wait that long.
    virtual void watchStopRequest(std::function<bool()>) {}
};

} // namespace coreplayer
