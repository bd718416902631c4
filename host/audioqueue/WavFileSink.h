#pragma once

#include "host/audioqueue/AudioStreamFormat.h"
#include "host/audioqueue/ClockedSink.h"

#include <cstdio>
#include <optional>
#include <string>

namespace host {

// Plays the queue into a RIFF WAVE file of the queue's format, on the host
// clock; the header's sizes are written when the sink stops. Given the
// host time that is the file's start, it begins with silence up to the
// moment it starts, so that what it plays sits at its time from then.
//
// Paced, it has no thread: its caller pumps it once a turn of a loop on a
// virtual clock, and each pump takes the queue's audio up to now, a buffer
// at a time, the buffer played out refilled before the next is taken. The
// silence its client queues as it starts, which a device needs to play
// without a gap and a file does not, ends at the start, so that the first
// sound sits at the moment it began.
class WavFileSink : public ClockedSink {
public:
    explicit WavFileSink(std::string path, std::optional<uint64_t> startedAt = std::nullopt, bool paced = false)
        : m_path(std::move(path)), m_startedAt(startedAt), m_paced(paced)
    {
    }
    ~WavFileSink() override;

    // A file of silence in the format, from the host time given to now;
    // false with the reason when it could not be written.
    static bool writeSilence(const std::string& path, const AudioStreamFormat& format, uint64_t startedAt,
                             std::string& error);

    AudioQueueStatus start(AudioQueue& queue) override;
    void stop() override;
    // A paced sink's turn: the queue's audio up to now; false once the file
    // could not be written.
    bool pump();

    // Why the file could not be written; empty while it could.
    const std::string& error() const { return m_error; }

protected:
    bool consume(const uint8_t* bytes, size_t count) override;

private:
    bool open(const AudioStreamFormat& format);
    bool writeSilenceSinceStart();
    bool writeSilence(uint64_t frames);
    bool finish();
    bool writeHeader(uint32_t dataBytes);
    void fail(const char* what);

    std::string m_path;
    std::optional<uint64_t> m_startedAt;
    bool m_paced;
    // A paced sink's queue, and whether its first pump is still to come.
    AudioQueue* m_queue = nullptr;
    bool m_firstPump = true;
    std::string m_error;
    std::FILE* m_file = nullptr;
    AudioStreamFormat m_format;
    uint64_t m_dataBytes = 0;
};

} // namespace host
