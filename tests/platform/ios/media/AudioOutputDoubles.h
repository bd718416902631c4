#pragma once

#include "host/ManualAudioSink.h"
#include "host/audioqueue/AudioQueueFactory.h"
#include "host/audiosession/AudioSession.h"
#include "host/mach/MachClock.h"
#include "player/media/SoundOutputMixer.h"
#include "player/media/SoundOutputPlatform.h"

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace mediatest {

// Queues on hand-advanced sinks; the first refused creations answer a status.
class ManualQueueFactory : public host::AudioQueueFactory {
public:
    // The format is noted before the refusal check, so refused attempts count too: with refusals
    // at 2, the third call makes the first queue and formats then holds three entries. A refused
    // call leaves *queue untouched.
    host::AudioQueueStatus newOutput(const host::AudioStreamFormat& format, host::AudioQueue::BufferDone callback, void* client,
                                     std::unique_ptr<host::AudioQueue>* queue) override
    {
        formats.push_back(format);
        if (refusals > 0) {
            --refusals;
            return refusal;
        }
        *queue = std::make_unique<host::AudioQueue>(format, callback, client, std::make_unique<hosttest::ManualAudioSink>(&counts));
        return host::kAudioQueueOk;
    }

    int32_t refusals = 0;
    host::AudioQueueStatus refusal = host::kAudioQueueInvalidDevice;
    // Every sink gets the address of this one object, so the numbers cover all queues made here,
    // and the factory should outlive them.
    hosttest::ManualAudioSink::Counts counts;
    std::vector<host::AudioStreamFormat> formats;
};

class SteppedMachClock : public host::MachClock {
public:
    uint64_t absoluteTime() const override { return now; }
    // At 1/1 a tick is a nanosecond, so now starts at one second and tests can add nanoseconds
    // without converting.
    host::MachTimebase timebase() const override { return {1, 1}; }
    uint64_t now = 1000000000;
};

// A mixer of buffers whose bytes tell which fill made them: the fill's
// number in every byte, 0 for silence. It starts with two buffers, as the
// mixer does after the output's format.
class RecordingMixer : public coreplayer::SoundOutputMixer {
public:
    static constexpr int32_t kBytes = 4096;

    RecordingMixer()
    {
        for (int32_t i = 0; i < 2; ++i)
            addBuffer(i);
    }

    void attach(coreplayer::SoundOutputPlatform* output) { m_output = output; }

    void lockMixer() override { m_lock.lock(); }
    void unlockMixer() override { m_lock.unlock(); }
    void allocateScratchBuffers() override { ++scratchAllocations; }
    void fillBuffer(int32_t index, bool silent) override
    {
        // Noted before the storage check, so a fill of a missing buffer still shows and uses up a
        // number. A sounding fill, a silent one and another sounding one write 1, 0 and 3. The
        // number is cut to a byte, so stamps are distinct for the first 255 fills only.
        fills.push_back({index, silent});
        if (!m_storage[index])
            return;
        coreplayer::SoundOutputBuffer& record = m_records[index];
        std::fill(record.data, record.data + record.length, silent ? 0 : static_cast<uint8_t>(fills.size()));
        // Set before the hand-over: should the output call bufferSubmitted from inside
        // submitBuffer, setting it afterwards would overwrite the free state.
        record.state = coreplayer::SoundOutputBuffer::kSubmitted;
        m_output->submitBuffer(&record);
    }
    void bufferSubmitted(int32_t index, int32_t latencyMs) override
    {
        m_records[index].state = coreplayer::SoundOutputBuffer::kFree;
        submissions.push_back({index, latencyMs});
    }
    void addBuffer(int32_t index) override
    {
        // An existing buffer keeps its bytes and state, so adding twice does no harm to one that
        // is submitted.
        if (m_storage[index])
            return;
        m_storage[index] = std::make_unique<uint8_t[]>(kBytes);
        m_records[index] = {};
        m_records[index].data = m_storage[index].get();
        m_records[index].length = kBytes;
        m_records[index].index = index;
    }
    void dropBuffer(int32_t index) override
    {
        // A submitted buffer is kept, because the output may still read its bytes. The request is
        // not remembered; the caller has to drop again once the buffer is free.
        if (m_storage[index] && m_records[index].state == coreplayer::SoundOutputBuffer::kFree)
            m_storage[index].reset();
    }
    bool isBufferFree(int32_t index) const override
    {
        // An index without storage counts as free, so waiting for all buffers does not hang on one
        // that was never added.
        return !m_storage[index] || m_records[index].state == coreplayer::SoundOutputBuffer::kFree;
    }
    int32_t playbackMode() const override { return mode; }
    int32_t speakerphone() const override { return speaker; }
    void storeSpeakerphone(int32_t value) override { speaker = value; }

    int32_t bufferCount() const
    {
        int32_t count = 0;
        for (const auto& storage : m_storage)
            count += storage != nullptr;
        return count;
    }

    struct Fill {
        int32_t index;
        bool silent;
        bool operator==(const Fill&) const = default;
    };
    struct Submission {
        int32_t index;
        int32_t latencyMs;
    };
    std::vector<Fill> fills;
    std::vector<Submission> submissions;
    int32_t scratchAllocations = 0;
    int32_t mode = kMedia;
    int32_t speaker = 0;

private:
    // Recursive, so a thread that holds the lock can take it again; each lockMixer needs its own
    // unlockMixer.
    std::recursive_mutex m_lock;
    coreplayer::SoundOutputPlatform* m_output = nullptr;
    coreplayer::SoundOutputBuffer m_records[kMaxBuffers];
    // A null entry means the buffer does not exist; the record at the same index has meaning only
    // while the entry is set.
    std::unique_ptr<uint8_t[]> m_storage[kMaxBuffers];
};

} // namespace mediatest
