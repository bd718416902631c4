/*
 * Loads a whole 16-bit PCM WAVE file into memory and then hands its samples out at the pace of
 * MachClock. A successful load() fills the rate, the channel count and the interleaved samples;
 * start() accepts only those same values and notes the time. After that, read() compares the time
 * elapsed with its position in the samples to decide how much is due.
 */
#include "host/audioqueue/WavFileSource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "host/mach/MachClock.h"

namespace host {

namespace {

// WAVE fields are little-endian and may sit at any offset, so they are put together byte by byte,
// whatever the host's byte order or alignment.
uint32_t le32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

uint16_t le16(const uint8_t* bytes)
{
    return uint16_t(bytes[0] | bytes[1] << 8);
}

} // namespace

bool WavFileSource::load(std::string& error)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(m_path.c_str(), "rb"), &std::fclose);
    if (!file) {
        error = m_path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    // fread gives 0 both at the end of the file and on an error; only ferror tells them apart.
    if (std::ferror(file.get())) {
        error = m_path + ": read failed";
        return false;
    }
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = m_path + ": not a RIFF WAVE file";
        return false;
    }
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint32_t size = le32(bytes.data() + at + 4);
        const uint8_t* body = bytes.data() + at + 8;
        // The loop condition keeps at + 8 within the file, so this subtraction cannot wrap; adding
        // size to at instead could overflow where size_t has 32 bits.
        if (size > bytes.size() - at - 8) {
            error = m_path + ": a chunk runs past the file's end";
            return false;
        }
        // The last field read, the bits per sample, ends at byte 16 of the body. A shorter format
        // chunk is skipped like an unknown one.
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16) {
            if (le16(body) != 1 || le16(body + 14) != 16) {
                error = m_path + ": not 16-bit PCM";
                return false;
            }
            m_channels = le16(body + 2);
            m_sampleRate = int32_t(le32(body + 4));
            haveFormat = m_channels >= 1 && m_sampleRate >= 1;
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0 && haveFormat) {
            // An odd last byte is dropped: 7 bytes give 3 samples.
            m_samples.resize(size / 2);
            for (size_t i = 0; i < m_samples.size(); ++i)
                m_samples[i] = int16_t(le16(body + 2 * i));
            return true;
        }
        // RIFF pads chunks to an even length without counting the pad byte: a body of 5 bytes
        // moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    error = m_path + (haveFormat ? ": no data" : ": no format");
    return false;
}

// Each successful start plays from the first sample again; an empty file is refused.
bool WavFileSource::start(int32_t sampleRate, int32_t channels)
{
    if (sampleRate != m_sampleRate || channels != m_channels || m_samples.empty())
        return false;
    m_started = true;
    m_startMs = MachClock::nowMs();
    m_position = 0;
    return true;
}

bool WavFileSource::read(uint8_t* destination, size_t capacity, size_t& got)
{
    got = false;
    const size_t channels = size_t(m_channels);
    if (!m_started || m_position >= m_samples.size())
        return false;
    // Counted from the start rather than from the last read, so the rounding down never adds up:
    // 50 ms at 44100 Hz makes 2205 frames due.
    const uint64_t dueFrames = (MachClock::nowMs() - m_startMs) * uint64_t(m_sampleRate) / 1000;
    const uint64_t dueSamples = std::min<uint64_t>(dueFrames * channels, m_samples.size());
    // Room in samples, cut to whole frames so that channels stay in step: 4099 bytes of stereo
    // hold 1024 frames, or 2048 samples.
    const size_t room = capacity / (2 * channels) * channels;
    // Nothing due yet gives true with 0 bytes, unlike the false at the end of the samples. The
    // comparison also keeps the unsigned subtraction from wrapping.
    const size_t count = dueSamples > m_position ? std::min(size_t(dueSamples - m_position), room) : 0;
    std::memcpy(destination, m_samples.data() + m_position, count * 2);
    m_position += count;
    got = count * 2;
    return true;
}

} // namespace host
