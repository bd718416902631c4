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
class WavFileSink : public ClockedSink {
public:
    explicit WavFileSink(std::string path, std::optional<uint64_t> startedAt = std::nullopt)
        : m_path(std::move(path)), m_startedAt(startedAt)
    {
    }
    ~WavFileSink() override;

    // A file of silence in the format, from the host time given to now;
    // false with the reason when it could not be written.
    static bool writeSilence(const std::string& path, const AudioStreamFormat& format, uint64_t startedAt,
                             std::string& error);

    AudioQueueStatus start(AudioQueue& queue) override;
    void stop() override;

    // Why the file could not be written; empty while it could.
    const std::string& error() const { return m_error; }

protected:
    bool consume(const uint8_t* bytes, size_t count) override;

private:
    bool open(const AudioStreamFormat& format);
    bool writeSilenceSinceStart();
    bool finish();
    bool writeHeader(uint32_t dataBytes);
    void fail(const char* what);

    std::string m_path;
    std::optional<uint64_t> m_startedAt;
    std::string m_error;
    std::FILE* m_file = nullptr;
    AudioStreamFormat m_format;
    uint64_t m_dataBytes = 0;
};

} // namespace host
