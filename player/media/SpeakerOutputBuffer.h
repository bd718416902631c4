#pragma once

#include <cstdint>
#include <memory>

namespace coreplayer {

// A stream speaker's buffer of decoded audio on its way to the output.
struct SpeakerOutputBuffer {
    explicit SpeakerOutputBuffer(int32_t bytes) : capacity(bytes), storage(new uint8_t[bytes]()), data(storage.get()) {}
    virtual ~SpeakerOutputBuffer() = default;

    void* owner = nullptr;
    SpeakerOutputBuffer* nextOfSpeaker = nullptr;
    bool free = false;
    int32_t capacity;
    int32_t length = 0;
    // Stream time in milliseconds at the buffer's end.
    int32_t timestamp = 0;
    int32_t duration = 0;
    int32_t cleared = 0;
    std::unique_ptr<uint8_t[]> storage;
    uint8_t* data;
    SpeakerOutputBuffer* nextOfOutput = nullptr;
};

// What an output asks of the stream speaker that owns it; called on the
// output's audio thread.
class SpeakerOutputOwner {
public:
    virtual int32_t outputSampleRate() const = 0;
    // The stream's sound format word.
    virtual int32_t streamFormat() const = 0;
    virtual SpeakerOutputBuffer* getBuffer(int32_t bytes) = 0;
    // Below 1: nothing was decoded into the buffer.
    virtual int32_t fillFromJitter(SpeakerOutputBuffer* buffer) = 0;
    virtual void bufferDone(SpeakerOutputBuffer* buffer) = 0;

protected:
    ~SpeakerOutputOwner() = default;
};

// The platform's player of one live stream's audio.
class SpeakerOutput {
public:
    virtual ~SpeakerOutput() = default;

    virtual bool open() = 0;
    // Stops playback and hands every queued buffer back to the owner.
    virtual void stop() = 0;
    virtual void close() = 0;
    // A paused output plays silence.
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual bool isPaused() const = 0;
    virtual void enqueue(SpeakerOutputBuffer* buffer) = 0;
    virtual void registerBuffer(SpeakerOutputBuffer* buffer) = 0;
    virtual void unregisterBuffer(SpeakerOutputBuffer* buffer) = 0;
};

} // namespace coreplayer
