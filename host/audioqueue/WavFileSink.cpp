/*
 * Writes a queue's audio to a WAV file whose header is written twice: open puts it down with a
 * data size of zero, and finish rewrites it once the size is known. In between, sound and silence
 * alike go through consume, which keeps m_dataBytes in step with the file. Unpaced, start writes
 * the leading silence and the base class's thread then pulls; paced, no thread starts and pump
 * does both. stop ends the thread before finish closes the file.
 */
#include "host/audioqueue/WavFileSink.h"

#include "host/audioqueue/AudioQueue.h"
#include "host/mach/MachClock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

namespace host {

namespace {

// Writes the low byte first whatever the host's own order: 44100 (0xAC44) in 4 bytes becomes 44 AC
// 00 00.
void putLittle(uint8_t* at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Whole frames of the format from the host time to now.
uint64_t framesSince(uint64_t startedAt, const AudioStreamFormat& format)
{
    const MachClock& clock = MachClock::current();
    const uint64_t now = clock.absoluteTime();
    // The times are unsigned, so a start later than now would wrap to a huge frame count.
    if (now <= startedAt)
        return 0;
    const MachTimebase base = clock.timebase();
    const long double nanoseconds = static_cast<long double>(now - startedAt) * base.numer / base.denom;
    return static_cast<uint64_t>(nanoseconds / 1e9L * format.sampleRate);
}

} // namespace

WavFileSink::~WavFileSink()
{
    // Stopping here rather than leaving it to the base destructor joins the thread while consume
    // and the file members still exist.
    stop();
}

bool WavFileSink::writeSilence(const std::string& path, const AudioStreamFormat& format, uint64_t startedAt,
                               std::string& error)
{
    WavFileSink file(path, startedAt);
    const bool written = file.open(format) && file.writeSilenceSinceStart() && file.finish();
    error = file.error();
    return written;
}

AudioQueueStatus WavFileSink::start(AudioQueue& queue)
{
    if (!open(queue.format()))
        return kAudioQueueInvalidDevice;
    if (m_paced) {
        // The silence up to now waits for the first pump, which knows how
        // much the client queued to start with.
        m_queue = &queue;
        m_firstPump = true;
        return kAudioQueueOk;
    }
    // The silence goes in before the thread starts, so it lies ahead of the audio and the two do
    // not write at once.
    if (!writeSilenceSinceStart()) {
        std::fclose(m_file);
        m_file = nullptr;
        return kAudioQueueInvalidDevice;
    }
    return ClockedSink::start(queue);
}

void WavFileSink::stop()
{
    ClockedSink::stop();
    m_queue = nullptr;
    finish();
}

bool WavFileSink::pump()
{
    if (!m_queue || !m_file)
        return m_error.empty();
    const uint64_t bytesPerFrame = m_format.bytesPerFrame;
    const uint64_t due = m_startedAt ? framesSince(*m_startedAt, m_format) : 0;
    if (m_firstPump) {
        m_firstPump = false;
        const uint64_t starting = m_queue->queuedBytes() / bytesPerFrame;
        const uint64_t written = m_dataBytes / bytesPerFrame;
        // Leaves room for what is already queued, so that it ends at now: with 1000 frames due,
        // none written and 300 queued, 700 of silence go first and the loop takes the 300.
        if (due > written + starting && !writeSilence(due - written - starting))
            return false;
    }
    std::vector<uint8_t> piece;
    while (m_dataBytes / bytesPerFrame < due) {
        const uint64_t wanted = due - m_dataBytes / bytesPerFrame;
        // A callback may refill and enqueue its buffer again; counting before it has finished
        // could find the queue empty and write silence in place of sound.
        m_queue->waitForCallbacks();
        const uint64_t queued = m_queue->queuedBytes() / bytesPerFrame;
        // The gap is filled with silence up to now, so audio enqueued later still lands at its own
        // time.
        if (queued == 0)
            return writeSilence(wanted);
        piece.resize(static_cast<size_t>(std::min(wanted, queued) * bytesPerFrame));
        m_queue->pull(piece.data(), piece.size());
        if (!consume(piece.data(), piece.size()))
            return false;
    }
    m_queue->waitForCallbacks();
    return true;
}

bool WavFileSink::open(const AudioStreamFormat& format)
{
    m_format = format;
    m_dataBytes = 0;
    m_file = std::fopen(m_path.c_str(), "wb");
    if (!m_file) {
        fail("cannot create");
        return false;
    }
    if (!writeHeader(0)) {
        std::fclose(m_file);
        m_file = nullptr;
        return false;
    }
    return true;
}

bool WavFileSink::writeSilenceSinceStart()
{
    return !m_startedAt || writeSilence(framesSince(*m_startedAt, m_format));
}

bool WavFileSink::writeSilence(uint64_t frames)
{
    uint64_t remaining = frames * m_format.bytesPerFrame;
    const std::vector<uint8_t> silence(64 * 1024, 0);
    while (remaining > 0) {
        // Goes out in pieces of at most 64 KiB: 100000 bytes become 65536 and then 34464.
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(remaining, silence.size()));
        if (!consume(silence.data(), piece))
            return false;
        remaining -= piece;
    }
    return true;
}

// The header's sizes written and the file closed; false after a failure.
bool WavFileSink::finish()
{
    if (!m_file)
        return true;
    // The RIFF size is the data plus 36 in 32 bits, so the data size stops at 4294967295 - 36 =
    // 4294967259 to keep that sum from wrapping.
    const uint32_t size =
        static_cast<uint32_t>(std::min<uint64_t>(m_dataBytes, std::numeric_limits<uint32_t>::max() - 36));
    bool finished = true;
    if (std::fseek(m_file, 0, SEEK_SET) != 0 || !writeHeader(size)) {
        fail("cannot finish");
        finished = false;
    }
    // Closing flushes what stdio still buffers, so a write error may show up only here.
    if (std::fclose(m_file) != 0) {
        fail("cannot close");
        finished = false;
    }
    m_file = nullptr;
    return finished;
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
    // This size counts what follows its own 8 bytes: the other 36 of the 44 header bytes, and the
    // data.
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
    // errno describes the latest failure, so this has to run before another library call can
    // change it.
    m_error = std::string(what) + " " + m_path + ": " + std::strerror(errno);
}

} // namespace host
