#include "host/audioqueue/WavFileSink.h"

#include "host/audioqueue/AudioQueue.h"

#include <cerrno>
#include <cstring>
#include <limits>

namespace host {

namespace {

void putLittle(uint8_t* at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

WavFileSink::~WavFileSink()
{
    stop();
}

AudioQueueStatus WavFileSink::start(AudioQueue& queue)
{
    m_format = queue.format();
    m_dataBytes = 0;
    m_file = std::fopen(m_path.c_str(), "wb");
    if (!m_file) {
        fail("cannot create");
        return kAudioQueueInvalidDevice;
    }
    if (!writeHeader(0)) {
        std::fclose(m_file);
        m_file = nullptr;
        return kAudioQueueInvalidDevice;
    }
    return ClockedSink::start(queue);
}

void WavFileSink::stop()
{
    ClockedSink::stop();
    if (!m_file)
        return;
    uint32_t size = static_cast<uint32_t>(std::min<uint64_t>(m_dataBytes, std::numeric_limits<uint32_t>::max() - 36));
    if (std::fseek(m_file, 0, SEEK_SET) != 0 || !writeHeader(size))
        fail("cannot finish");
    if (std::fclose(m_file) != 0)
        fail("cannot close");
    m_file = nullptr;
}

bool WavFileSink::consume(const uint8_t* bytes, size_t count)
{
    if (std::fwrite(bytes, 1, count, m_file) != count) {
        fail("cannot write");
        return false;
    }
    m_dataBytes += count;
    return true;
}

bool WavFileSink::writeHeader(uint32_t dataBytes)
{
    uint8_t header[44];
    std::memcpy(header, "RIFF", 4);
    putLittle(header + 4, 36 + dataBytes, 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    putLittle(header + 16, 16, 4);
    putLittle(header + 20, 1, 2);
    putLittle(header + 22, m_format.channelsPerFrame, 2);
    putLittle(header + 24, static_cast<uint32_t>(m_format.sampleRate), 4);
    putLittle(header + 28, static_cast<uint32_t>(m_format.sampleRate) * m_format.bytesPerFrame, 4);
    putLittle(header + 32, m_format.bytesPerFrame, 2);
    putLittle(header + 34, m_format.bitsPerChannel, 2);
    std::memcpy(header + 36, "data", 4);
    putLittle(header + 40, dataBytes, 4);
    if (std::fwrite(header, 1, sizeof header, m_file) != sizeof header) {
        fail("cannot write");
        return false;
    }
    return true;
}

void WavFileSink::fail(const char* what)
{
    m_error = std::string(what) + " " + m_path + ": " + std::strerror(errno);
}

} // namespace host
