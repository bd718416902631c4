#pragma once

#include "host/audioqueue/AudioStreamFormat.h"
#include "host/audioqueue/ClockedSink.h"

#include <cstdio>
#include <string>

namespace host {

// Plays the queue into a RIFF WAVE file of the queue's format, on the host
// clock; the header's sizes are written when the sink stops.
class WavFileSink : public ClockedSink {
public:
    explicit WavFileSink(std::string path) : m_path(std::move(path)) {}
    ~WavFileSink() override;

    AudioQueueStatus start(AudioQueue& queue) override;
    void stop() override;

    // Why the file could not be written; empty while it could.
    const std::string& error() const { return m_error; }

protected:
    bool consume(const uint8_t* bytes, size_t count) override;

private:
    bool writeHeader(uint32_t dataBytes);
    void fail(const char* what);

    std::string m_path;
    std::string m_error;
    std::FILE* m_file = nullptr;
    AudioStreamFormat m_format;
    uint64_t m_dataBytes = 0;
};

} // namespace host
