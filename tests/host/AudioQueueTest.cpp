/*
 * Drives the audio queue from buffer to sink: a client fills and enqueues buffers, a sink pulls
 * their bytes, and the queue hands each played buffer back through a callback on its own thread.
 * Some tests pull by hand and compare bytes exactly; others let an SDL, null or WAV sink pull and
 * wait for the callbacks. The WAV tests run on a virtual clock and read the finished file back, so
 * the queue has to be gone before the file is judged. Clocks and WAV paths are set for the whole
 * process, so the order of installing, starting and resetting them matters.
 */
#include "host/audioqueue/AudioQueue.h"

#include "ManualAudioSink.h"
#include "ScopedEnvironment.h"
#include "host/audioqueue/AudioQueueFactory.h"
#include "host/audioqueue/ClockedSink.h"
#include "host/audioqueue/SdlAudioSink.h"
#include "host/audioqueue/WavFileSink.h"
#include "host/mach/MachClock.h"
#include "host/runloop/VirtualClock.h"
#include "host/sdl/SdlSubsystems.h"
#include "tests/StreamBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace host {
namespace {

using hosttest::ManualAudioSink;
using hosttest::pullFrom;

// Two channels of two bytes make four bytes a frame, which the byte counts below rest on: 441
// frames are 1764 bytes and last 10 ms.
const AudioStreamFormat kStereo16 = AudioStreamFormat::linearPcm(44100, 2, 16);

// What the callback thread handed back, in order.
struct CallbackLog {
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<intptr_t> userData;
    std::vector<std::thread::id> threads;

    // Runs on the queue's callback thread while the test may be waiting, so both lists change
    // under the lock, and entry n of one belongs to entry n of the other.
    static void record(void* client, AudioQueue*, AudioQueueBuffer* buffer)
    {
        auto* log = static_cast<CallbackLog*>(client);
        std::lock_guard<std::mutex> hold(log->lock);
        log->userData.push_back(buffer->userData);
        log->threads.push_back(std::this_thread::get_id());
        log->arrived.notify_all();
    }

    // True as soon as count callbacks have come, even if they came before the call, since the
    // condition is checked before sleeping. After ten seconds it gives up and answers whether they
    // are there by then.
    bool waitFor(size_t count)
    {
        std::unique_lock<std::mutex> hold(lock);
        return arrived.wait_for(hold, std::chrono::seconds(10), [&] { return userData.size() >= count; });
    }
};

// Allocates a buffer of exactly the size of the bytes and copies them in. The byteSize has to be
// set as well: a buffer whose byteSize is 0 is refused by enqueue. The userData is the mark by
// which a test recognises the buffer in the log.
AudioQueueBuffer* filledBuffer(AudioQueue& queue, std::vector<uint8_t> bytes, intptr_t userData)
{
    AudioQueueBuffer* buffer = nullptr;
    EXPECT_EQ(queue.allocateBuffer(static_cast<uint32_t>(bytes.size()), &buffer), kAudioQueueOk);
    std::memcpy(buffer->audioData, bytes.data(), bytes.size());
    buffer->byteSize = static_cast<uint32_t>(bytes.size());
    buffer->userData = userData;
    return buffer;
}

// Stands still unless a test changes now, so a start time can be compared exactly. With a timebase
// of 1/1 a tick is a nanosecond.
class SteppedClock : public MachClock {
public:
    uint64_t absoluteTime() const override { return now; }
    MachTimebase timebase() const override { return {1, 1}; }
    uint64_t now = 1000;
};

TEST(AudioQueueTest, PullPlaysBuffersInOrderThenSilenceAndCallsEachBackOnTheQueuesThread)
{
    ManualAudioSink::Counts counts;
    CallbackLog log;
    AudioQueue queue(kStereo16, &CallbackLog::record, &log, std::make_unique<ManualAudioSink>(&counts));
    queue.enqueue(filledBuffer(queue, {1, 2, 3, 4}, 7), nullptr);
    queue.enqueue(filledBuffer(queue, {5, 6, 7, 8, 9, 10, 11, 12}, 8), nullptr);
    EXPECT_EQ(queue.queuedBuffers(), 2u);
    EXPECT_EQ(queue.queuedBytes(), 12u);

    // Six bytes take all four of the first buffer and two of the second, so only the first is
    // handed back and 12 - 6 = 6 bytes stay queued.
    EXPECT_EQ(pullFrom(queue, 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    // The log is read without waitFor, so the test counts on the callback having run by the time
    // pullFrom returns.
    EXPECT_EQ(log.userData, std::vector<intptr_t>{7});
    EXPECT_EQ(queue.queuedBytes(), 6u);
    // Eight are asked for and six are left: the last two come as zeros, silence in signed 16-bit
    // samples.
    EXPECT_EQ(pullFrom(queue, 8), (std::vector<uint8_t>{7, 8, 9, 10, 11, 12, 0, 0}));
    EXPECT_EQ(log.userData, (std::vector<intptr_t>{7, 8}));
    EXPECT_NE(log.threads[0], std::this_thread::get_id());
    EXPECT_EQ(queue.queuedBuffers(), 0u);
}

TEST(AudioQueueTest, RefusedRequestsAnswerTheirStatus)
{
    ManualAudioSink::Counts counts;
    CallbackLog log;
    AudioQueue queue(kStereo16, &CallbackLog::record, &log, std::make_unique<ManualAudioSink>(&counts));
    AudioQueueBuffer* buffer = nullptr;
    EXPECT_EQ(queue.allocateBuffer(0, &buffer), kAudioQueueInvalidParameter);
    ASSERT_EQ(queue.allocateBuffer(8, &buffer), kAudioQueueOk);
    struct Case {
        uint32_t byteSize;
        // The buffer holds 8 bytes: 0 is empty, 9 is more than it can hold, and 8 just fits. The
        // good size comes last because the same buffer is offered each time, and it must still be
        // usable after the two refusals.
        AudioQueueStatus status;
    } cases[] = {{0, kAudioQueueBufferEmpty}, {9, kAudioQueueInvalidBuffer}, {8, kAudioQueueOk}};
    for (const Case& c : cases) {
        buffer->byteSize = c.byteSize;
        EXPECT_EQ(queue.enqueue(buffer, nullptr), c.status) << c.byteSize;
    }
    // NaN is neither below 0 nor above 1, so a plain check of the two bounds alone would let it
    // through. After the refusals the volume is still 1.
    for (float volume : {-0.1f, 1.5f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(queue.setVolume(volume), kAudioQueueInvalidParameter) << volume;
    EXPECT_EQ(queue.volume(), 1.0f);
}

TEST(AudioQueueTest, StartTimeIsKnownOnlyWhileRunningAndFollowsTheAudioAhead)
{
    SteppedClock clock;
    MachClock::install(&clock);
    ManualAudioSink::Counts counts;
    CallbackLog log;
    AudioQueue queue(kStereo16, &CallbackLog::record, &log, std::make_unique<ManualAudioSink>(&counts));
    // Begins with a value so that the check below shows enqueue clearing it, and not merely
    // leaving it alone, while the queue is not running.
    std::optional<uint64_t> startTime = 5;
    queue.enqueue(filledBuffer(queue, std::vector<uint8_t>(4 * 441), 0), &startTime);
    EXPECT_FALSE(startTime);

    ASSERT_EQ(queue.start(), kAudioQueueOk);
    EXPECT_TRUE(queue.isRunning());
    queue.enqueue(filledBuffer(queue, std::vector<uint8_t>(4), 1), &startTime);
    // 441 frames ahead of it: 10 ms.
    EXPECT_EQ(startTime, clock.now + 10000000u);
    // The clock is a local of this test, so the process must stop using it before it goes out of
    // scope.
    MachClock::install(nullptr);

    // Stopping drops both buffers unplayed: the queue is empty, yet no callback has come for
    // either.
    queue.stop();
    EXPECT_FALSE(queue.isRunning());
    EXPECT_EQ(queue.queuedBuffers(), 0u);
    EXPECT_TRUE(log.userData.empty());
    EXPECT_EQ(counts.stops, 1);
}

TEST(AudioQueueTest, VolumeScalesSixteenBitSamples)
{
    ManualAudioSink::Counts counts;
    CallbackLog log;
    AudioQueue queue(kStereo16, &CallbackLog::record, &log, std::make_unique<ManualAudioSink>(&counts));
    // The two extremes show the rounding: 32767 * 0.5 is 16383.5 and has to become 16384, where
    // cutting off the fraction would give 16383. -32768 halves exactly to -16384.
    int16_t samples[] = {1000, -1000, 32767, -32768};
    std::vector<uint8_t> bytes(sizeof samples);
    std::memcpy(bytes.data(), samples, sizeof samples);
    queue.enqueue(filledBuffer(queue, bytes, 0), nullptr);
    ASSERT_EQ(queue.setVolume(0.5f), kAudioQueueOk);
    std::vector<uint8_t> pulled = pullFrom(queue, bytes.size());
    int16_t played[4];
    std::memcpy(played, pulled.data(), sizeof played);
    EXPECT_EQ(std::vector<int16_t>(std::begin(played), std::end(played)), (std::vector<int16_t>{500, -500, 16384, -16384}));
}

TEST(AudioQueueTest, SdlDeviceOfTheDummyDriverPullsTheQueueAndGivesSdlBack)
{
    hosttest::ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    CallbackLog log;
    {
        // The queue owns the sink and lives only in this block, so both are gone when the count of
        // SDL's audio users is checked for 0 below.
        auto sink = std::make_unique<SdlAudioSink>();
        AudioQueue queue(kStereo16, &CallbackLog::record, &log, std::move(sink));
        // 4096 bytes are 1024 frames, about 23 ms of sound.
        queue.enqueue(filledBuffer(queue, std::vector<uint8_t>(4096, 1), 3), nullptr);
        ASSERT_EQ(queue.start(), kAudioQueueOk);
        EXPECT_EQ(SdlSubsystems::users(SdlSubsystems::User::kAudio), 1);
        EXPECT_TRUE(log.waitFor(1));
        queue.stop();
    }
    EXPECT_EQ(log.userData, std::vector<intptr_t>{3});
    EXPECT_EQ(SdlSubsystems::users(SdlSubsystems::User::kAudio), 0);
}

TEST(AudioQueueTest, ClockedSinksPlayBuffersBackInTime)
{
    std::string path = ::testing::TempDir() + "ClockedSinksPlayBuffersBackInTime-" + std::to_string(getpid()) + ".wav";
    struct Case {
        const char* name;
        std::unique_ptr<AudioSink> sink;
    };
    Case cases[2];
    cases[0] = {"null", std::make_unique<NullAudioSink>()};
    cases[1] = {"wav", std::make_unique<WavFileSink>(path)};
    for (Case& c : cases) {
        CallbackLog log;
        {
            // The inner block ends the queue, and the sink moved into it, before the log is
            // compared and the WAV file is read.
            AudioQueue queue(kStereo16, &CallbackLog::record, &log, std::move(c.sink));
            queue.enqueue(filledBuffer(queue, {1, 2, 3, 4, 5, 6, 7, 8}, 1), nullptr);
            queue.enqueue(filledBuffer(queue, {9, 10, 11, 12}, 2), nullptr);
            ASSERT_EQ(queue.start(), kAudioQueueOk) << c.name;
            EXPECT_TRUE(log.waitFor(2)) << c.name;
            queue.stop();
        }
        EXPECT_EQ(log.userData, (std::vector<intptr_t>{1, 2})) << c.name;
    }

    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> wav = vyr::test::streamBytes<std::vector<uint8_t>>(file);
    // 44 bytes of header and the 12 bytes of the two buffers. The file may be longer, since the
    // sink can go on pulling silence until it is stopped.
    ASSERT_GE(wav.size(), 56u);
    // Reads a little-endian number by taking its highest byte first. The bytes 44 AC 00 00 give
    // 0x0000AC44, which is 44100.
    auto little = [&](size_t at, int bytes) {
        uint32_t value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | wav[at + i];
        return value;
    };
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    // The RIFF length leaves out the 8 bytes of its own name and length, and the data length at 40
    // leaves out the whole 44-byte header.
    EXPECT_EQ(little(4, 4), wav.size() - 8);
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(little(20, 2), 1u);
    EXPECT_EQ(little(22, 2), 2u);
    EXPECT_EQ(little(24, 4), 44100u);
    // Bytes a second: 44100 frames of 4 bytes each, the frame size that follows at 32.
    EXPECT_EQ(little(28, 4), 44100u * 4);
    EXPECT_EQ(little(32, 2), 4u);
    EXPECT_EQ(little(34, 2), 16u);
    EXPECT_EQ(little(40, 4), wav.size() - 44);
    EXPECT_EQ(std::vector<uint8_t>(wav.begin() + 44, wav.begin() + 56), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    std::remove(path.c_str());
}

// The WAV bytes of a file and its data's length as its header gives it.
std::vector<uint8_t> wavBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A file too short for its header counts as having no data. Each byte is widened before the shift
// so that a top byte of 0x80 or more does not run into the sign of an int.
uint32_t dataLength(const std::vector<uint8_t>& wav)
{
    return wav.size() < 44 ? 0 : uint32_t(wav[40]) | uint32_t(wav[41]) << 8 | uint32_t(wav[42]) << 16 | uint32_t(wav[43]) << 24;
}

// On the run's clock: a queue that starts half a second after the WAV
// clock's start plays into the file after half a second of silence, and a
// run in which nothing plays still ends with a file, silence as long as it.
TEST(AudioQueueTest, TheWavFileStartsAtItsClockWithSilenceAndARunWithoutSoundIsSilenceOfItsLength)
{
    const std::string played = ::testing::TempDir() + "WavClockPlayed-" + std::to_string(getpid()) + ".wav";
    const std::string silent = ::testing::TempDir() + "WavClockSilent-" + std::to_string(getpid()) + ".wav";
    VirtualClock clock(0);
    clock.install();
    constexpr uint32_t kHalfSecond = 22050 * 4;  // 16-bit stereo at 44100 Hz

    // The path comes first, then the clock's start, then the half second, and only then the queue:
    // the time between the clock's start and the queue's start is what has to appear as silence.
    AudioQueueFactory::setWavPath(played);
    AudioQueueFactory::startWavClock();
    clock.advanceMs(500);
    CallbackLog log;
    std::unique_ptr<AudioQueue> queue;
    ASSERT_EQ(AudioQueueFactory::current().newOutput(kStereo16, &CallbackLog::record, &log, &queue), kAudioQueueOk);
    queue->enqueue(filledBuffer(*queue, {1, 2, 3, 4, 5, 6, 7, 8}, 1), nullptr);
    ASSERT_EQ(queue->start(), kAudioQueueOk);
    // The sink's thread times its pulls from when it runs: the clock moves
    // on until it has pulled the buffer.
    for (int step = 0; step < 1000; ++step) {
        // The sink waits on virtual time but its thread needs real time to run, so each step gives
        // both: 10 ms of the one and 2 ms of the other. The loop ends after 1000 steps even if no
        // callback comes.
        clock.advanceMs(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::lock_guard<std::mutex> hold(log.lock);
        if (!log.userData.empty())
            break;
    }
    EXPECT_TRUE(log.waitFor(1));
    // Ends the queue and its sink first, so that finishWav meets a file already written and has to
    // leave it alone.
    queue.reset();
    std::string error;
    EXPECT_TRUE(AudioQueueFactory::finishWav(kStereo16, error)) << error;
    std::vector<uint8_t> wav = wavBytes(played);
    // The header, 88200 bytes of silence and the 8 bytes of the buffer, 88252 in all, with room
    // for silence after them.
    ASSERT_GE(wav.size(), 44u + kHalfSecond + 8);
    EXPECT_EQ(dataLength(wav), wav.size() - 44) << "the file a queue played into is left as it wrote it";
    EXPECT_TRUE(std::all_of(wav.begin() + 44, wav.begin() + 44 + kHalfSecond, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(std::vector<uint8_t>(wav.begin() + 44 + kHalfSecond, wav.begin() + 44 + kHalfSecond + 8),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));

    AudioQueueFactory::setWavPath(silent);
    AudioQueueFactory::startWavClock();
    // 1500 ms are three half seconds, so 264600 bytes of silence and a file of 264644.
    clock.advanceMs(1500);
    EXPECT_TRUE(AudioQueueFactory::finishWav(kStereo16, error)) << error;
    wav = wavBytes(silent);
    EXPECT_EQ(wav.size(), 44u + 3 * kHalfSecond);
    EXPECT_EQ(dataLength(wav), 3 * kHalfSecond);
    EXPECT_TRUE(std::all_of(wav.begin() + 44, wav.end(), [](uint8_t b) { return b == 0; }));

    AudioQueueFactory::setWavPath("");
    EXPECT_TRUE(AudioQueueFactory::finishWav(kStereo16, error)) << "no file asked for, none written";
    std::remove(played.c_str());
    std::remove(silent.c_str());
}

// A client that mixes as a sound output does: one buffer of 1024 frames,
// silent when the queue opens, refilled as each is played out with what
// was started since, a sound's first frame marked.
struct MixingClient {
    static constexpr uint32_t kBytes = 4096;
    AudioQueue* queue = nullptr;
    AudioQueueBuffer* buffer = nullptr;
    // Set by the test's thread and taken by the callback's. The exchange reads and clears it in
    // one step, so one start marks one buffer only.
    std::atomic<bool> started{false};

    // Called by the test for the opening buffer and by the callback afterwards. Clearing the whole
    // buffer first removes the mark of the round before, which would otherwise be heard again.
    void fill(AudioQueueBuffer* into)
    {
        std::memset(into->audioData, 0, kBytes);
        if (started.exchange(false))
            into->audioData[0] = 0x7f;
        into->byteSize = kBytes;
        queue->enqueue(into, nullptr);
    }
    // Enqueues the buffer it was just handed, so a single buffer goes round for as long as the
    // queue plays.
    static void refill(void* client, AudioQueue*, AudioQueueBuffer* buffer)
    {
        static_cast<MixingClient*>(client)->fill(buffer);
    }
};

// Paced by a loop of 60 turns a second on the virtual clock, the file takes
// each buffer as it is mixed: the silence queued at the opening ends where
// the file has reached, so the first sound lies at the moment it started,
// and a later one within a turn of its own.
TEST(AudioQueueTest, APacedWavFilePutsEachSoundWithinATurnOfItsStart)
{
    const std::string path = ::testing::TempDir() + "WavPaced-" + std::to_string(getpid()) + ".wav";
    VirtualClock clock(0);
    clock.install();
    AudioQueueFactory::setWavPath(path, true);
    EXPECT_TRUE(AudioQueueFactory::wavIsPaced());
    AudioQueueFactory::startWavClock();
    std::string error;
    // Turn n of the loop at n / 60 s; the sounds start at the turns given,
    // the first one opening the output.
    const std::vector<int> soundTurns = {30, 47, 100, 161};
    MixingClient client;
    std::unique_ptr<AudioQueue> queue;
    for (int turn = 1; turn <= 200; ++turn) {
        // Multiplying before dividing keeps the turns from drifting: turn 200 falls at 3333 ms,
        // where 200 steps of a rounded 16 ms would reach only 3200.
        clock.setMs(uint64_t(turn) * 1000 / 60);
        if (std::find(soundTurns.begin(), soundTurns.end(), turn) != soundTurns.end()) {
            if (!queue) {
                ASSERT_EQ(AudioQueueFactory::current().newOutput(kStereo16, &MixingClient::refill, &client, &queue),
                          kAudioQueueOk);
                // Set before the queue starts, because fill enqueues through this pointer, on the
                // callback's thread too.
                client.queue = queue.get();
                ASSERT_EQ(queue->allocateBuffer(MixingClient::kBytes, &client.buffer), kAudioQueueOk);
                ASSERT_EQ(queue->start(), kAudioQueueOk);
                client.fill(client.buffer);
            }
            // Comes after the opening fill, so the opening buffer stays silent and the first sound
            // is marked in the next one mixed.
            client.started = true;
        }
        // Once a turn, after the clock has moved and the sounds have started, so the file catches
        // up with this turn's time.
        ASSERT_TRUE(AudioQueueFactory::pumpWav(error)) << error;
    }
    queue.reset();
    AudioQueueFactory::setWavPath("");
    const std::vector<uint8_t> wav = wavBytes(path);
    ASSERT_EQ(dataLength(wav), wav.size() - 44);
    EXPECT_NEAR(double(wav.size() - 44) / 4 / 44100, 200 / 60.0, 0.001) << "the file as long as the run";
    std::vector<double> marks;
    // Steps by whole frames from the end of the header and looks at the first byte of each, where
    // fill puts its mark. The frame number over 44100 is the moment in seconds.
    for (size_t at = 44; at + 4 <= wav.size(); at += 4) {
        if (wav[at] == 0x7f)
            marks.push_back(double(at - 44) / 4 / 44100);
    }
    // As many marks as sounds: none was lost, doubled or merged with another.
    ASSERT_EQ(marks.size(), soundTurns.size());
    // Turn 30 is exactly 500 ms, so one frame is all the first sound may be off. The later ones
    // wait for a buffer to be mixed and get a sixtieth of a second, about 16.7 ms.
    EXPECT_NEAR(marks[0], soundTurns[0] / 60.0, 1 / 44100.0) << "the first sound where it started";
    for (size_t k = 1; k < marks.size(); ++k)
        EXPECT_NEAR(marks[k], soundTurns[k] / 60.0, 1 / 60.0) << "sound " << k;
    std::remove(path.c_str());
}

TEST(AudioQueueTest, WavSinkThatCannotCreateItsFileRefusesToStart)
{
    WavFileSink sink("/nonexistent-folder/out.wav");
    CallbackLog log;
    // Has a sink of its own and is only the argument that start needs; the WAV sink under test is
    // started directly.
    AudioQueue queue(kStereo16, &CallbackLog::record, &log, std::make_unique<ManualAudioSink>(nullptr));
    EXPECT_EQ(sink.start(queue), kAudioQueueInvalidDevice);
    EXPECT_NE(sink.error().find("/nonexistent-folder/out.wav"), std::string::npos);
}

TEST(AudioQueueTest, ProcessFactoryWritesTheWavPathWhenOneIsSet)
{
    std::string path = ::testing::TempDir() + "ProcessFactoryWritesTheWavPath-" + std::to_string(getpid()) + ".wav";
    AudioQueueFactory::setWavPath(path);
    CallbackLog log;
    std::unique_ptr<AudioQueue> queue;
    ASSERT_EQ(AudioQueueFactory::current().newOutput(kStereo16, &CallbackLog::record, &log, &queue), kAudioQueueOk);
    ASSERT_EQ(queue->start(), kAudioQueueOk);
    // Nothing was enqueued, yet once the queue is gone a readable file has to stand at the path.
    queue.reset();
    AudioQueueFactory::setWavPath("");
    EXPECT_EQ(access(path.c_str(), R_OK), 0);
    std::remove(path.c_str());

    EXPECT_EQ(AudioQueueFactory::current().newOutput(AudioStreamFormat{}, &CallbackLog::record, &log, &queue),
              kAudioQueueInvalidParameter);
}

} // namespace
} // namespace host
