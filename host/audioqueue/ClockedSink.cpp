/*
 * Pulls a queue in real time from a separate thread. start launches run, which wakes each period,
 * works out how many frames the elapsed host time calls for and passes the missing ones to
 * consume; stop raises a flag and joins the thread.
 */
#include "host/audioqueue/ClockedSink.h"

#include "host/audioqueue/AudioQueue.h"
#include "host/mach/MachClock.h"

#include <chrono>

namespace host {

namespace {

constexpr auto kPullPeriod = std::chrono::milliseconds(10);

uint64_t nanosecondsNow()
{
    const MachClock& clock = MachClock::current();
    MachTimebase base = clock.timebase();
    return static_cast<uint64_t>(static_cast<long double>(clock.absoluteTime()) * base.numer / base.denom);
}

} // namespace

ClockedSink::~ClockedSink()
{
    stop();
}

AudioQueueStatus ClockedSink::start(AudioQueue& queue)
{
    // Not a subclass's stop: a file sink has just opened its file.
    ClockedSink::stop();
    m_stopping = false;
    m_thread = std::thread(&ClockedSink::run, this, &queue);
    return kAudioQueueOk;
}

void ClockedSink::stop()
{
    if (!m_thread.joinable())
        return;
    m_stopping = true;
    m_thread.join();
}

void ClockedSink::run(AudioQueue* queue)
{
    const AudioStreamFormat& format = queue->format();
    uint64_t startedAt = nanosecondsNow();
    uint64_t framesPulled = 0;
    std::vector<uint8_t> piece;
    while (!m_stopping) {
        std::this_thread::sleep_for(kPullPeriod);
        // Counted from the start rather than per period, so late wakes and rounding do not add up:
        // 25 ms at 44100 Hz makes 1102 frames due, and with 441 already pulled the next piece is
        // 661.
        uint64_t due = static_cast<uint64_t>((nanosecondsNow() - startedAt) / 1e9 * format.sampleRate);
        if (due <= framesPulled)
            continue;
        piece.resize((due - framesPulled) * format.bytesPerFrame);
        queue->pull(piece.data(), piece.size());
        framesPulled = due;
        if (!consume(piece.data(), piece.size()))
            return;
    }
}

} // namespace host
